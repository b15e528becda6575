#include "automation/number_parser.h"

#include <algorithm>

namespace automation {
namespace {

// Far beyond any digit count a text can hold, and far from int64 overflow, so
// that "1e999999999999999999" still reads as an enormous number.
constexpr std::int64_t kExponentLimit = 1'000'000'000'000;

bool isAsciiBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// A no-break space counts as a blank on either side of a number, as a plain
// one does: text copied from a document or a locale's own output carries them.
// U+00A0 is C2 A0 and U+202F is E2 80 AF in UTF-8; compared byte by byte, as
// this runs for every conversion.
std::size_t noBreakSpaceAt(std::string_view text, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    if (text.size() - at >= 2 && byte(0) == 0xC2 && byte(1) == 0xA0)
        return 2;
    if (text.size() - at >= 3 && byte(0) == 0xE2 && byte(1) == 0x80 && byte(2) == 0xAF)
        return 3;
    return 0;
}

std::size_t leadingBlank(std::string_view text)
{
    if (text.empty())
        return 0;
    return isAsciiBlank(text.front()) ? 1 : noBreakSpaceAt(text, 0);
}

std::size_t trailingBlank(std::string_view text)
{
    const std::size_t size = text.size();
    if (size == 0)
        return 0;
    if (isAsciiBlank(text.back()))
        return 1;
    if (size >= 2 && noBreakSpaceAt(text, size - 2) == 2)
        return 2;
    return size >= 3 && noBreakSpaceAt(text, size - 3) == 3 ? 3 : 0;
}

bool isDigit(std::string_view rest) { return !rest.empty() && rest.front() >= '0' && rest.front() <= '9'; }

// An empty separator never matches, so that a blank format cannot loop.
bool startsWith(std::string_view rest, std::string_view token) { return !token.empty() && rest.starts_with(token); }

bool take(std::string_view& rest, std::string_view token)
{
    if (!startsWith(rest, token))
        return false;
    rest.remove_prefix(token.size());
    return true;
}

// True for a minus sign; a plus sign is taken and changes nothing.
bool takeMinus(std::string_view& rest)
{
    if (take(rest, "-"))
        return true;
    take(rest, "+");
    return false;
}

// What people type for a group separator that no keyboard has: a plain
// space where a no-break space groups digits (fr_FR), as the platform's
// conversions take it, and an apostrophe where a right single quotation mark
// does (de_CH). Empty where the separator is typed as it is.
std::string_view typedGroupSeparator(const NumberFormat& format)
{
    if (format.groupSeparator == "\u00a0" || format.groupSeparator == "\u202f")
        return " ";
    return format.groupSeparator == "\u2019" ? "'" : "";
}

bool takeGroupSeparator(std::string_view& rest, const NumberFormat& format)
{
    return take(rest, format.groupSeparator) || take(rest, typedGroupSeparator(format));
}

// Takes the digits the text starts with, adds them to `digits`, and gives
// their count.
std::size_t takeDigits(std::string_view& rest, std::string& digits)
{
    std::size_t count = 0;
    while (count < rest.size() && rest[count] >= '0' && rest[count] <= '9')
        ++count;
    digits.append(rest.substr(0, count));
    rest.remove_prefix(count);
    return count;
}

bool takeGroupSeparatorBeforeDigits(std::string_view& rest, const NumberFormat& format)
{
    return !startsWith(rest, format.decimalSeparator) && takeGroupSeparator(rest, format);
}

// The whole part, with its digits grouped by threes or not at all. A group
// separator anywhere else is most often a decimal separator of another
// locale ("3.75" under de_DE, "3,75" under en_US); reading it as grouping
// would make the number a hundred or a thousand times too large, so such a
// text is no number. A grouped number starts with one to three digits, not
// with a zero, and every separator has exactly three digits after it.
bool readIntegerPart(std::string_view& rest, const NumberFormat& format, std::string& digits)
{
    const std::size_t leading = takeDigits(rest, digits);
    if (leading == 0 || !takeGroupSeparatorBeforeDigits(rest, format))
        return true;
    if (leading > 3 || digits.front() == '0')
        return false;
    do {
        if (takeDigits(rest, digits) != 3)
            return false;
    } while (takeGroupSeparatorBeforeDigits(rest, format));
    return true;
}

// Zero when there is no exponent; nothing when an "e" has no digits.
std::optional<std::int64_t> readExponent(std::string_view& rest)
{
    if (!take(rest, "e") && !take(rest, "E"))
        return 0;
    const bool negative = takeMinus(rest);
    if (!isDigit(rest))
        return std::nullopt;
    std::int64_t exponent = 0;
    for (; isDigit(rest); rest.remove_prefix(1))
        exponent = std::min(exponent * 10 + (rest.front() - '0'), kExponentLimit);
    return negative ? -exponent : exponent;
}

DecimalText normalised(bool negative, const std::string& digits, std::int64_t pointPosition)
{
    const auto first = digits.find_first_not_of('0');
    if (first == std::string::npos)
        return {};
    const auto last = digits.find_last_not_of('0');
    return {negative, digits.substr(first, last - first + 1), pointPosition - static_cast<std::int64_t>(first)};
}

// The text read under a format whose two separators differ.
std::optional<DecimalText> parseWithDistinctSeparators(std::string_view text, const NumberFormat& format)
{
    std::string_view rest = trimBlanks(text);
    const bool negative = takeMinus(rest);
    std::string digits;
    if (!readIntegerPart(rest, format, digits))
        return std::nullopt;
    const auto integerDigits = static_cast<std::int64_t>(digits.size());
    if (take(rest, format.decimalSeparator))
        takeDigits(rest, digits);
    if (digits.empty())
        return std::nullopt;
    const auto exponent = readExponent(rest);
    if (!exponent || !rest.empty())
        return std::nullopt;
    return normalised(negative, digits, integerDigits + *exponent);
}

bool sameNumber(const DecimalText& a, const DecimalText& b)
{
    return a.isZero() ? b.isZero()
                      : a.negative == b.negative && a.digits == b.digits && a.pointPosition == b.pointPosition;
}

}  // namespace

std::string_view trimBlanks(std::string_view text)
{
    while (const std::size_t size = leadingBlank(text))
        text.remove_prefix(size);
    while (const std::size_t size = trailingBlank(text))
        text.remove_suffix(size);
    return text;
}

std::optional<DecimalText> parseNumberText(std::string_view text, const NumberFormat& format)
{
    const NumberFormat usable{std::string(decimalSeparatorOf(format)), format.groupSeparator};
    if (usable.decimalSeparator != usable.groupSeparator)
        return parseWithDistinctSeparators(text, usable);
    // One separator for both (a format set so by hand): the text is read
    // once as having no grouping and once as having no fraction. One that
    // reads both ways as different numbers ("1,234") is no number, since
    // nobody can tell which one the user meant.
    const auto asFraction = parseWithDistinctSeparators(text, {usable.decimalSeparator, ""});
    const auto asGrouping = parseWithDistinctSeparators(text, {"", usable.groupSeparator});
    if (asFraction && asGrouping && !sameNumber(*asFraction, *asGrouping))
        return std::nullopt;
    return asFraction ? asFraction : asGrouping;
}

}  // namespace automation
