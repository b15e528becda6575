#include "automation/convert.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <limits>

#include "automation/error.h"
#include "automation/number_text.h"

namespace automation {
namespace {

template <class... Fs>
struct Overloaded : Fs... {
    using Fs::operator()...;
};
// Spelled out for compilers without aggregate deduction (clang before 17).
template <class... Fs>
Overloaded(Fs...) -> Overloaded<Fs...>;

template <typename Integer>
std::int16_t checkedInt16(Integer value)
{
    if (value < std::numeric_limits<std::int16_t>::min()
        || value > std::numeric_limits<std::int16_t>::max())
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

// Fifteen significant digits, the exponent form below 1E-04 and from 1E+15,
// the regional decimal separator and no grouping.
std::string doubleText(double value, const NumberFormat& format)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value < 0 ? "-Infinity" : "Infinity";
    if (value == 0)
        return "0";  // not "-0"
    char buffer[32];
    const char* end =
        std::to_chars(buffer, std::end(buffer), value, std::chars_format::general, 15).ptr;
    std::string text;
    for (const char* c = buffer; c != end; ++c) {
        if (*c == '.')
            text += format.decimalSeparator;
        else
            text += *c == 'e' ? 'E' : *c;
    }
    return text;
}

bool equalsIgnoringCase(std::string_view text, std::string_view lowerWord)
{
    const auto lower = [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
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
    return std::visit(
        Overloaded{
            [](Empty) -> std::int16_t { return 0; },
            [](Null) -> std::int16_t { throw errors::invalidUseOfNull(); },
            [](bool b) -> std::int16_t { return b ? std::int16_t{-1} : std::int16_t{0}; },
            [](std::int16_t n) { return n; },
            [](std::int32_t n) { return checkedInt16(n); },
            [](std::int64_t n) { return checkedInt16(n); },
            [](double d) { return roundToInt16(d); },
            [&](const std::string& s) { return roundToInt16(numberOrMismatch(s, format)); },
            [](const ObjectRef&) -> std::int16_t { throw errors::typeMismatch(); },
        },
        value);
}

std::string toText(const Variant& value, const NumberFormat& format)
{
    return std::visit(
        Overloaded{
            [](Empty) -> std::string { return {}; },
            [](Null) -> std::string { throw errors::invalidUseOfNull(); },
            [](bool b) -> std::string { return b ? "True" : "False"; },
            [](std::int16_t n) { return integerText(n); },
            [](std::int32_t n) { return integerText(n); },
            [](std::int64_t n) { return integerText(n); },
            [&](double d) { return doubleText(d, format); },
            [](const std::string& s) { return s; },
            [](const ObjectRef&) -> std::string { throw errors::typeMismatch(); },
        },
        value);
}

bool toBoolean(const Variant& value, const NumberFormat& format)
{
    return std::visit(
        Overloaded{
            [](Empty) { return false; },
            [](Null) -> bool { throw errors::invalidUseOfNull(); },
            [](bool b) { return b; },
            [](std::int16_t n) { return n != 0; },
            [](std::int32_t n) { return n != 0; },
            [](std::int64_t n) { return n != 0; },
            [](double d) { return d != 0; },  // NaN too is not zero
            [&](const std::string& s) { return textToBoolean(s, format); },
            [](const ObjectRef&) -> bool { throw errors::typeMismatch(); },
        },
        value);
}

}  // namespace automation
