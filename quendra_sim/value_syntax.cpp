/*
 * Parses command-line text into a Value. parseValue first tries the part before the first colon as
 * a prefix that fixes the kind; if it is not a known one, byForm judges the whole text, as a
 * number, then a boolean, then plain text. Numbers are read by parseNumber, which gives nothing on
 * failure, and its callers turn that into a UsageError that quotes the text.
 */
#include "quendra_sim/value_syntax.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "quendra_sim/com_only.h"
#include "quendra_sim/shown_text.h"
#include "quendra_sim/usage_error.h"

namespace quendra_sim {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// from_chars accepts no leading plus, so one is dropped here. In "+-5" it stays, so that the text
// is refused instead of being read as -5; a lone "+" stays and is refused too.
std::string_view withoutPlus(std::string_view text)
{
    if (text.size() > 1 && text[0] == '+' && text[1] != '-')
        text.remove_prefix(1);
    return text;
}

template <typename T>
std::optional<T> parseNumber(std::string_view text)
{
    text = withoutPlus(text);
    T value{};
    const auto* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    // The number must reach the end of the text: "12x" stops at the x and gives nothing, as does
    // an empty text.
    if (result.ec != std::errc{} || result.ptr != end)
        return std::nullopt;
    return value;
}

template <typename T>
std::optional<T> parseInteger(std::string_view text)
{
    using Wide = std::conditional_t<std::is_signed_v<T>, std::int64_t, std::uint64_t>;
    // Read at 64 bits, then checked against the narrower type: "300" for a Byte parses as 300 and
    // is turned down by in_range. For unsigned types "-1" already fails in from_chars.
    const auto wide = parseNumber<Wide>(text);
    if (!wide || !std::in_range<T>(*wide))
        return std::nullopt;
    return static_cast<T>(*wide);
}

std::optional<bool> parseBoolean(std::string_view text)
{
    std::string lower(text);
    // tolower is undefined for negative values other than EOF, and bytes above 0x7F are negative
    // where char is signed, hence the unsigned char.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == "true")
        return true;
    if (lower == "false")
        return false;
    return std::nullopt;
}

std::size_t skipDigits(std::string_view text, std::size_t at)
{
    while (at < text.size() && isDigit(text[at]))
        ++at;
    return at;
}

// [+-] digits [. digits] [e [+-] digits], with digits on at least one side
// of the point. Returns whether the whole text has that form, and in
// `decimal` whether it has a point or an exponent.
bool hasNumberForm(std::string_view text, bool& decimal)
{
    std::size_t at = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
    const std::size_t intStart = at;
    at = skipDigits(text, at);
    bool digits = at > intStart;
    decimal = false;
    if (at < text.size() && text[at] == '.') {
        const std::size_t fracStart = ++at;
        at = skipDigits(text, at);
        digits = digits || at > fracStart;
        decimal = true;
    }
    // An exponent counts only after digits, so "e5" and ".e5" are not numbers.
    if (digits && at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        // Steps over the e and a sign if there is one: in "1e+3" from 1 to 3, in "1e3" from 1 to
        // 2.
        at += (at + 1 < text.size() && (text[at + 1] == '+' || text[at + 1] == '-')) ? 2 : 1;
        const std::size_t expStart = at;
        at = skipDigits(text, at);
        if (at == expStart)
            return false;
        decimal = true;
    }
    // Anything left over spoils the form: "1.2.3" stops at index 3 of 5.
    return digits && at == text.size();
}

[[noreturn]] void fail(std::string_view what, std::string_view text)
{
    throw UsageError(std::string(what) + ": " + shownText(text));
}

template <typename T>
Value required(std::optional<T> value, std::string_view kind, std::string_view text)
{
    // For "int16:40000" the message is: not a valid int16 value: "40000".
    if (!value)
        fail("not a valid " + std::string(kind) + " value", text);
    return *value;
}

Value integerByRange(std::string_view text)
{
    // byForm has already found an integer form, so only overflow can fail here. The narrowest fit
    // is then taken: 12 becomes Int16, 40000 Int32 and 3000000000 Int64.
    const auto wide = parseNumber<std::int64_t>(text);
    if (!wide)
        fail("integer out of the Int64 range", text);
    if (const auto narrow = parseInteger<std::int16_t>(text))
        return *narrow;
    if (const auto middle = parseInteger<std::int32_t>(text))
        return *middle;
    return *wide;
}

Value doubleInRange(std::string_view text)
{
    const auto value = parseNumber<double>(text);
    if (!value)
        fail("number out of the Double range", text);
    return *value;
}

Value byForm(std::string_view text)
{
    bool decimal = false;
    // Checking the form before parsing keeps "inf" and "nan" as texts, and makes a number that is
    // too large an error instead of a text.
    if (hasNumberForm(text, decimal))
        return decimal ? doubleInRange(text) : integerByRange(text);
    if (const auto boolean = parseBoolean(text))
        return *boolean;
    return std::string(text);
}

Value contentless(std::string_view prefix, std::string_view rest, Value value)
{
    requireComStandIn(std::string(prefix) + ":");
    if (!rest.empty())
        fail(std::string(prefix) + ": takes nothing after the colon", rest);
    return value;
}

std::optional<Value> byPrefix(std::string_view prefix, std::string_view rest)
{
    if (prefix == "null")
        return contentless(prefix, rest, NullValue{});
    if (prefix == "empty")
        return contentless(prefix, rest, EmptyValue{});
    if (prefix == "error")
        return contentless(prefix, rest, ErrorValue{});
    if (prefix == "object")
        return contentless(prefix, rest, ObjectValue{});
    // Cannot fail, and keeps what would otherwise be read as another kind: "text:12" is the text
    // 12, not an Int16.
    if (prefix == "text")
        return std::string(rest);
    if (prefix == "array")
        return TextList{std::string(rest)};
    if (prefix == "bool")
        return required(parseBoolean(rest), prefix, rest);
    if (prefix == "double")
        return required(parseNumber<double>(rest), prefix, rest);
    if (prefix == "int16")
        return required(parseInteger<std::int16_t>(rest), prefix, rest);
    if (prefix == "int32")
        return required(parseInteger<std::int32_t>(rest), prefix, rest);
    if (prefix == "int64")
        return required(parseInteger<std::int64_t>(rest), prefix, rest);
    if (prefix == "byte")
        return required(parseInteger<std::uint8_t>(rest), prefix, rest);
    if (prefix == "uint16")
        return required(parseInteger<std::uint16_t>(rest), prefix, rest);
    if (prefix == "uint32")
        return required(parseInteger<std::uint32_t>(rest), prefix, rest);
    if (prefix == "uint64")
        return required(parseInteger<std::uint64_t>(rest), prefix, rest);
    return std::nullopt;
}

}  // namespace

Value parseValue(std::string_view text)
{
    // Only the first colon splits, so "text:a:b" gives the text a:b. With an unknown prefix, as in
    // "abc:1", the whole text goes on to byForm, colon included, and ends up as Text.
    if (const auto colon = text.find(':'); colon != std::string_view::npos) {
        if (auto value = byPrefix(text.substr(0, colon), text.substr(colon + 1)))
            return *value;
    }
    return byForm(text);
}

}  // namespace quendra_sim
