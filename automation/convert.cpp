#include "automation/convert.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <concepts>
#include <iterator>
#include <limits>
#include <span>
#include <type_traits>

#include "automation/decimal_text.h"
#include "automation/error.h"
#include "automation/number_parser.h"
#include "automation/overloaded.h"

namespace automation {
namespace {

template <typename Integer>
std::int16_t checkedInt16(Integer value)
{
    if (value < std::numeric_limits<std::int16_t>::min() || value > std::numeric_limits<std::int16_t>::max())
        throw errors::overflow();
    return static_cast<std::int16_t>(value);
}

// Half to even, as the platform rounds. The range test comes first and is
// written so that NaN fails it too.
std::int16_t roundToInt16(double value)
{
    if (!(value >= -32768.5 && value < 32767.5))
        throw errors::overflow();
    const double floor = std::floor(value);
    const double fraction = value - floor;  // exact at this magnitude
    auto whole = static_cast<std::int64_t>(floor);
    if (fraction > 0.5 || (fraction == 0.5 && whole % 2 != 0))
        ++whole;
    return checkedInt16(whole);
}

int digitAt(const DecimalText& number, std::int64_t index)
{
    return index < static_cast<std::int64_t>(number.digits.size()) ? number.digits[index] - '0' : 0;
}

// The part after the decimal point against one half: negative below, zero
// exactly half, positive above. Trailing zeros are gone, so any digit after a
// leading 5 puts the fraction above the half.
int compareFractionWithHalf(const DecimalText& number)
{
    const auto first = number.pointPosition;
    if (first < 0 || first >= static_cast<std::int64_t>(number.digits.size()))
        return -1;
    const int digit = digitAt(number, first);
    if (digit != 5)
        return digit - 5;
    return first + 1 < static_cast<std::int64_t>(number.digits.size()) ? 1 : 0;
}

// Rounds the exact decimal value, never a binary approximation of it.
std::int16_t roundToInt16(const DecimalText& number)
{
    if (number.isZero())
        return 0;
    if (number.pointPosition > 5)  // at least 100000
        throw errors::overflow();
    std::int64_t whole = 0;
    for (std::int64_t i = 0; i < number.pointPosition; ++i)
        whole = whole * 10 + digitAt(number, i);
    const int fraction = compareFractionWithHalf(number);
    if (fraction > 0 || (fraction == 0 && whole % 2 != 0))
        ++whole;
    return checkedInt16(number.negative ? -whole : whole);
}

DecimalText numberOrMismatch(const std::string& text, const NumberFormat& format)
{
    auto number = parseNumberText(text, format);
    if (!number)
        throw errors::typeMismatch();
    return *number;
}

template <typename Integer>
std::string integerText(Integer value)
{
    char buffer[24];
    return {buffer, std::to_chars(buffer, std::end(buffer), value).ptr};
}

// The significant digits of a value's text in scientific form, rounded to
// `precision` digits after the first.
template <std::floating_point Floating>
std::string scientificDigits(Floating value, int precision, std::span<char> buffer)
{
    // A Single widens to a Double exactly, and so has the same text.
    const char* end = decimalText(double{value}, std::chars_format::scientific, precision, buffer);
    std::string digits;
    for (const char* c = buffer.data(); c != end && *c != 'e'; ++c)
        if (*c >= '0' && *c <= '9')
            digits += *c;
    return digits;
}

// True when the exact value lies halfway between two texts of `digits`
// significant digits. The short look rules out nearly every value; only a
// candidate is written out in full (767 digits hold any Double exactly).
template <std::floating_point Floating>
bool isHalfway(Floating value, int digits)
{
    char buffer[800];
    if (scientificDigits(value, digits, buffer).back() != '5')
        return false;
    const std::string exact = scientificDigits(value, 780, buffer);
    return exact[static_cast<std::size_t>(digits)] == '5' &&
           exact.find_first_not_of('0', static_cast<std::size_t>(digits) + 1) == std::string::npos;
}

// Fifteen significant digits for a Double and seven for a Single, the
// exponent form below 1E-04 and from one beyond those digits (1E+15 and
// 1E+07), the regional decimal separator and no grouping. Each is rounded
// from its own exact value, so a Single's 21.3 is "21.3", and a value
// exactly halfway goes away from zero, as the platform writes it
// (100000000000000.5 is "100000000000001"). to_chars would round that one to
// even; the next value away from zero rounds the platform's way, since it is
// far closer than the next halfway point.
template <std::floating_point Floating>
std::string floatingText(Floating value, const NumberFormat& format)
{
    constexpr int kDigits = std::is_same_v<Floating, float> ? 7 : 15;
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value < 0 ? "-Infinity" : "Infinity";
    if (value == 0)
        return "0";  // not "-0"
    if (isHalfway(value, kDigits))
        value = std::nextafter(
            value, value < 0 ? -std::numeric_limits<Floating>::infinity() : std::numeric_limits<Floating>::infinity());
    char buffer[32];
    const char* end = decimalText(double{value}, std::chars_format::general, kDigits, buffer);
    std::string text;
    for (const char* c = buffer; c != end; ++c) {
        if (*c == '.')
            text += decimalSeparatorOf(format);
        else
            text += *c == 'e' ? 'E' : *c;
    }
    return text;
}

bool equalsIgnoringCase(std::string_view text, std::string_view lowerWord)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return std::ranges::equal(text, lowerWord, {}, lower);
}

bool textToBoolean(const std::string& text, const NumberFormat& format)
{
    const auto word = trimBlanks(text);
    if (equalsIgnoringCase(word, "true"))
        return true;
    if (equalsIgnoringCase(word, "false"))
        return false;
    return !numberOrMismatch(text, format).isZero();
}

}  // namespace

std::int16_t toInt16(const Variant& value, const NumberFormat& format)
{
    return std::visit(Overloaded{
                          [](Empty) -> std::int16_t { return 0; },
                          [](Null) -> std::int16_t { throw errors::invalidUseOfNull(); },
                          [](bool b) -> std::int16_t { return b ? std::int16_t{-1} : std::int16_t{0}; },
                          [](std::int16_t n) { return n; },
                          [](std::int32_t n) { return checkedInt16(n); },
                          [](std::int64_t n) { return checkedInt16(n); },
                          [](float f) { return roundToInt16(double{f}); },  // widening is exact
                          [](double d) { return roundToInt16(d); },
                          [&](const std::string& s) { return roundToInt16(numberOrMismatch(s, format)); },
                          [](const ObjectRef&) -> std::int16_t { throw errors::typeMismatch(); },
                      },
                      value);
}

std::string toText(const Variant& value, const NumberFormat& format)
{
    return std::visit(Overloaded{
                          [](Empty) -> std::string { return {}; },
                          [](Null) -> std::string { throw errors::invalidUseOfNull(); },
                          [](bool b) -> std::string { return b ? "True" : "False"; },
                          [](std::int16_t n) { return integerText(n); },
                          [](std::int32_t n) { return integerText(n); },
                          [](std::int64_t n) { return integerText(n); },
                          [&](float f) { return floatingText(f, format); },
                          [&](double d) { return floatingText(d, format); },
                          [](const std::string& s) { return s; },
                          [](const ObjectRef&) -> std::string { throw errors::typeMismatch(); },
                      },
                      value);
}

bool toBoolean(const Variant& value, const NumberFormat& format)
{
    return std::visit(Overloaded{
                          [](Empty) { return false; },
                          [](Null) -> bool { throw errors::invalidUseOfNull(); },
                          [](bool b) { return b; },
                          [](std::int16_t n) { return n != 0; },
                          [](std::int32_t n) { return n != 0; },
                          [](std::int64_t n) { return n != 0; },
                          [](float f) { return f != 0; },
                          [](double d) { return d != 0; },  // NaN too is not zero
                          [&](const std::string& s) { return textToBoolean(s, format); },
                          [](const ObjectRef&) -> bool { throw errors::typeMismatch(); },
                      },
                      value);
}

}  // namespace automation
