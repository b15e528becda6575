// Our portable conversions against the platform's own, VariantChangeTypeEx
// in the user's locale (VARIANT_ALPHABOOL for text to Boolean), over the
// cases of the conversion table and a few hundred generated texts and
// numbers. Under Wine it is Wine's implementation that answers. Every
// difference must be one of the accepted ones below, each with its reason.
#include <clocale>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "automation/com/apartment.h"
#include "automation/com/com_error.h"
#include "automation/com/com_variant.h"
#include "automation/convert.h"
#include "automation/error.h"
#include "automation/number_parser.h"
#include "platform/user_number_format.h"
#include "platform/win32/text.h"
#include "tests/support/decimal_text_cases.h"
#include "tests/support/separator_cases.h"
#include "tests/windows/harness.h"

using automation::Variant;
using automation::com::unique_variant;

namespace {

// The three conversions compared. ours() maps them to toInt16, toText and toBoolean, and
// platform() to VT_I2, VT_BSTR and VT_BOOL, so a new one has to be added in both.
enum class Target { Int16, Text, Boolean };

const char* targetName(Target target)
{
    switch (target) {
    case Target::Int16: return "Int16";
    case Target::Text: return "Text";
    // Boolean is the default branch, so that the function returns on each path.
    default: return "Boolean";
    }
}

// An outcome either side gives: "= value" or "error N".
std::string ours(const Variant& value, Target target, const automation::NumberFormat& format)
{
    // A raised error becomes a text like any result, so a failure on one side can be compared with
    // a value on the other.
    try {
        switch (target) {
        case Target::Int16: return "= " + std::to_string(automation::toInt16(value, format));
        case Target::Text: return "= " + automation::toText(value, format);
        default: return automation::toBoolean(value, format) ? "= True" : "= False";
        }
    } catch (const automation::Error& e) {
        return "error " + std::to_string(e.number());
    }
}

// The user's currency symbol, which the API takes in numbers.
const std::string& currencySymbol()
{
    static const std::string symbol = [] {
        wchar_t buffer[16];
        // The length counts the closing NUL, so 1 means an empty symbol, and 0 means that the call
        // failed. Both fall back to "$", because an empty symbol would be found in any text and
        // the currency reason below would then excuse every "error 13".
        const int length = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SCURRENCY, buffer, 16);
        return length > 1 ? platform::win32::toUtf8({buffer, static_cast<std::size_t>(length - 1)}) : "$";
    }();
    return symbol;
}

// Translates the two failures that have a number on our side, so that equal outcomes give equal
// strings. Any other HRESULT is written out and can be read in the report.
std::string platformError(HRESULT result)
{
    if (result == DISP_E_OVERFLOW)
        return "error 6";
    if (result == DISP_E_TYPEMISMATCH)
        return "error 13";
    return "error " + automation::com::hresultText(result);
}

// ---------------------------------------------------------------- inputs

// A value to convert. Most are given as our Variant and reach the platform
// as the VARIANT we would pass; a few are given as the VARIANT a runtime
// sends, and ours is then what the backend makes of it.
struct Input {
    // The label for reports, with the kind of the value in front of it.
    std::string shown;
    Variant value;
    // Called anew for each conversion, which therefore gets a VARIANT of its own.
    std::function<unique_variant()> sent = {};
};

unique_variant sentVariant(const Input& input)
{
    return input.sent ? input.sent() : automation::com::toVariant(input.value);
}

// Converts through the API and writes the outcome in the same form as ours(), so that compare()
// needs no more than a string comparison.
std::string platform(const Input& input, Target target)
{
    unique_variant in = sentVariant(input);
    unique_variant out;
    // Needed for the API to read the words True and False. It is left off for a Boolean to text,
    // where the API then writes -1 or 0, one of the accepted differences.
    const bool textToBoolean = target == Target::Boolean && in.type() == VT_BSTR;
    const VARTYPE type = target == Target::Int16 ? VT_I2 : target == Target::Text ? VT_BSTR : VT_BOOL;
    const HRESULT result =
        VariantChangeTypeEx(out.put(), in.get(), LOCALE_USER_DEFAULT, textToBoolean ? VARIANT_ALPHABOOL : 0, type);
    if (FAILED(result))
        return platformError(result);
    if (type == VT_I2)
        return "= " + std::to_string(V_I2(out.get()));
    // VARIANT_TRUE is -1, so the test is against VARIANT_FALSE and takes any other value as True.
    if (type == VT_BOOL)
        return V_BOOL(out.get()) != VARIANT_FALSE ? "= True" : "= False";
    const BSTR text = V_BSTR(out.get());
    // The BSTR's own length is used, so a NUL inside would not cut the text, and a null BSTR
    // counts as empty.
    return "= " + platform::win32::toUtf8({text, SysStringLen(text)});
}

// Control characters and every byte beyond ASCII as \xHH, so that a
// no-break space cannot pass for a space; long texts cut.
std::string escaped(const std::string& text)
{
    // Counted in bytes, so the cut may fall inside a character. The output is still plain ASCII,
    // since each byte beyond it is escaped by itself.
    constexpr std::size_t kShown = 60;
    std::string out = "\"";
    // As a signed char, a byte beyond ASCII would be negative, take the wrong branch and print
    // with leading FFs. Unsigned, a no-break space shows as \xC2\xA0.
    for (unsigned char c : text.substr(0, kShown)) {
        char buffer[8];
        std::snprintf(buffer, sizeof buffer, c < 0x20 || c >= 0x7F ? "\\x%02X" : "%c", c);
        out += buffer;
    }
    out += "\"";
    return text.size() > kShown ? out + "...(" + std::to_string(text.size()) + " bytes)" : out;
}

Input text(const std::string& s) { return {"text " + escaped(s), s}; }

Input number(double d)
{
    char buffer[40];
    // 17 significant digits tell any two Doubles apart, so the label names exactly the value that
    // was tested. For a Single, 9 digits do the same.
    std::snprintf(buffer, sizeof buffer, "double %.17g", d);
    return {buffer, d};
}

// A Single as a runtime sends it, VT_R4.
Input single(float f)
{
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "single %.9g", static_cast<double>(f));
    const auto sent = [f] {
        unique_variant v;
        V_VT(v.get()) = VT_R4;
        V_R4(v.get()) = f;
        return v;
    };
    // The filler is used twice: here once, to learn what the backend makes of the VARIANT, and
    // later by platform(), which converts the VARIANT itself.
    return {buffer, automation::com::fromVariant(*sent().get(), "GetVariableValue"), sent};
}

// The value kinds have no unsigned 64-bit one. Beyond 9223372036854775807 fromVariant gives a
// String, so ours converts text there while the platform converts a number, and both must still
// agree.
Input unsigned64(ULONGLONG n)
{
    const auto sent = [n] {
        unique_variant v;
        V_VT(v.get()) = VT_UI8;
        V_UI8(v.get()) = n;
        return v;
    };
    return {"ulonglong " + std::to_string(n), automation::com::fromVariant(*sent().get(), "GetVariableValue"), sent};
}

// The separators of the user's locale put into a text written with "." and ",".
std::string localised(const std::string& s, const automation::NumberFormat& format)
{
    // Done in one pass, character by character. Under de-DE "1,234.5" becomes "1.234,5"; replacing
    // one separator and then the other would change the first result again.
    std::string out;
    for (char c : s)
        out += c == '.' ? format.decimalSeparator : c == ',' ? format.groupSeparator : std::string(1, c);
    return out;
}

// The texts of the conversion table, written for "." and "," and put into
// the user's locale, plus the values of its other rows.
std::vector<Input> tableInputs(const automation::NumberFormat& format)
{
    std::vector<Input> inputs;
    // Many texts sit right at a rounding or range limit. "32767.4999999999999999" lies below one
    // half and must give 32767, although the nearest Double is 32767.5, which would round up and
    // overflow. Others are malformed in one single way, so that a difference points at one rule.
    for (const char* s : {"42",
                          "  42  ",
                          "\t-42\t",
                          "+7",
                          "007",
                          "-0",
                          "1,234",
                          "1,2",
                          "-1,234.5",
                          "1e2",
                          "1E+2",
                          "25e-1",
                          "35e-1",
                          "0.5e1",
                          "1,5e2",
                          ".5",
                          ".51",
                          "5.",
                          "3.75",
                          "2.5",
                          "2.5000000000000001",
                          "32767.4999999999999999",
                          "32767.5",
                          "-32768.5",
                          "-32768.5000000000000001",
                          "32768",
                          "-32769",
                          "1e999999999",
                          "1e-999999999",
                          "0e999999999",
                          "3276.7e1",
                          "",
                          "   ",
                          "12abc",
                          "abc",
                          "1 2",
                          "- 5",
                          "+",
                          "-",
                          ".",
                          "--5",
                          "+-5",
                          "5-",
                          ",5",
                          "1.2,3",
                          "1.2.3",
                          "e2",
                          "1e",
                          "1e+",
                          "1e2.5",
                          "1e2,5",
                          "0x10",
                          "&H10",
                          "$5",
                          "(5)",
                          "True",
                          "tRUE",
                          " \tTRUE ",
                          "False",
                          "  false\t",
                          "Tru",
                          "True1",
                          "T rue",
                          "yes",
                          "0",
                          "-0.000",
                          "0.4",
                          "-1",
                          "1,000",
                          "\r\n7\r\n",
                          "100000e-400000",
                          "0.066",
                          "66E-3",
                          "12,345",
                          "-12,345",
                          "1,234,567",
                          "1,234.51",
                          "1,234e1",
                          "1,000,000e-3",
                          "32,768",
                          "3,75",
                          "12,34",
                          "1,23,456",
                          "1,2345",
                          "1,234,5",
                          "1234,567",
                          "0,375",
                          "1,,234",
                          "-1,2",
                          "1,2.5",
                          "1,2e2",
                          "0.375",
                          "42 ",
                          "42\t",
                          "1.05",
                          "-0.066",
                          "-3.04",
                          "32767.05",
                          "2e-324",
                          "4.9e-324",
                          "5e-324",
                          "1e-400"})
        inputs.push_back(text(localised(s, format)));
    // Typed as a user types them: a plain space, though the locale may group
    // digits with a no-break space.
    for (const char* s : {"1 234", "-1 234.5", "12 345", "1 2", "12 34", "1 234 5"})
        inputs.push_back(text(localised(s, {format.decimalSeparator, ","})));
    // No-break spaces as blanks, on either side.
    for (const char* s : {"\u00a042", "42\u00a0", "\u202f42\u202f", "\u00a0 -7 \u00a0", "\u00a0True"})
        inputs.push_back(text(s));
    // Three lengths no user types: a number beyond the Double range, 12 behind 400 zeros, and a
    // fraction that is not zero but lies below the smallest Double.
    inputs.push_back(text(std::string(400, '9')));
    inputs.push_back(text(std::string(400, '0') + "12"));
    inputs.push_back(text(localised("0.", format) + std::string(400, '0') + "6"));
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. So -32768.5 still fits as
    // -32768, while 32767.5 becomes 32768 and overflows. 2.4999999999999996 is the Double next
    // below 2.5 and must give 2.
    for (double d : {2.5,
                     3.5,
                     -2.5,
                     -3.5,
                     3.75,
                     -3.75,
                     0.5,
                     -0.5,
                     -0.0,
                     2.4999999999999996,
                     32767.4,
                     32767.5,
                     -32768.5,
                     -32768.51,
                     1e300,
                     0.1 + 0.2,
                     1.0 / 3.0,
                     2.0 / 3.0,
                     1234567.5,
                     123456789012345.6,
                     1e14,
                     1e15,
                     1e20,
                     -1.5e20,
                     123456789012345678.0,
                     1e308,
                     0.0001,
                     0.00001,
                     -0.0000123,
                     std::numeric_limits<double>::denorm_min(),
                     std::numeric_limits<double>::quiet_NaN(),
                     std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity(),
                     100000000000000.5,
                     -100000000000000.5,
                     100000000000001.5,
                     1234567890123456.0,
                     1234567890123445.0})
        inputs.push_back(number(d));
    for (std::int32_t n : {32767, 32768, -32768, -32769, 65536, 0, -1})
        inputs.push_back({"long " + std::to_string(n), n});
    // The first fits an Integer exactly; the other two are far outside and must overflow and not
    // be cut to 16 bits.
    for (std::int64_t n : {std::int64_t{-32768}, std::numeric_limits<std::int64_t>::min(), std::int64_t{1} << 40})
        inputs.push_back({"longlong " + std::to_string(n), n});
    // 0.5f + 0x1p-23f is a little above one half, so it must round to 1 where 0.5f itself gives 0.
    // The values around 16777215 are near the limit up to which a Single holds each whole number.
    for (float f : {21.3f,
                    -21.3f,
                    0.1f,
                    2.5f,
                    3.5f,
                    -2.5f,
                    0.5f,
                    1235.4999f,
                    32767.49f,
                    32767.5f,
                    -32768.5f,
                    1.0f / 3.0f,
                    1234567.0f,
                    12345678.0f,
                    16777215.0f,
                    12345685.0f,
                    -12345685.0f,
                    1234568.5f,
                    0.5f + 0x1p-23f,
                    0.0001f,
                    0.00001f,
                    1e10f,
                    std::numeric_limits<float>::max(),
                    std::numeric_limits<float>::denorm_min(),
                    0.0f,
                    -0.0f})
        inputs.push_back(single(f));
    // The numbers lie on both sides of two limits: the top of the Integer range, and the point
    // where the backend changes from LongLong to String.
    for (ULONGLONG n :
         {0ull, 32767ull, 32768ull, 9223372036854775807ull, 9223372036854775808ull, 18446744073709551615ull})
        inputs.push_back(unsigned64(n));
    inputs.push_back({"integer -32768", std::int16_t{-32768}});
    inputs.push_back({"integer 7", std::int16_t{7}});
    inputs.push_back({"True", true});
    inputs.push_back({"False", false});
    inputs.push_back({"Empty", Variant{}});
    inputs.push_back({"Null", automation::Null{}});
    return inputs;
}

// Texts a user might type: numbers with signs, grouping, fractions that
// are often exactly one half, exponents, blanks around, and now and then a
// stray character.
std::string generatedText(std::mt19937& random, const automation::NumberFormat& format)
{
    // Gives 0 to n - 1, so pick(6) == 0 is true about once in six times. Each call moves the
    // generator on, and adding or removing one changes the texts that follow.
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    std::string s;
    if (pick(6) == 0)
        s += " ";
    if (pick(4) == 0)
        s += pick(2) ? "-" : "+";
    // One time in three the number goes up to 39999 and can pass the Integer limit of 32767;
    // otherwise it stays below 1000.
    const int whole = pick(3) == 0 ? pick(40000) : pick(1000);
    std::string digits = std::to_string(whole);
    // Shorter numbers have nothing to group. There are at most five digits, so one separator is
    // enough: 12345 becomes 12,345.
    if (pick(4) == 0 && digits.size() > 3)
        digits.insert(digits.size() - 3, format.groupSeparator);
    s += digits;
    // Two fractions in three are exactly "5", to test the rounding of halves often; the others are
    // any number from 0 to 999.
    if (pick(2) == 0)
        s += format.decimalSeparator + std::string(pick(3) ? "5" : std::to_string(pick(1000)));
    if (pick(6) == 0) {
        s += pick(2) ? "e" : "E";
        if (pick(2))
            s += "-";
        s += std::to_string(pick(4));
    }
    if (pick(6) == 0)
        s += " ";
    // The position may also be the end of the text, hence the size plus one. "." and "," are put
    // in as they are, so their meaning depends on the locale.
    if (pick(25) == 0)
        s.insert(static_cast<std::size_t>(pick(static_cast<int>(s.size()) + 1)), 1, "x.,+- "[pick(6)]);
    return s;
}

// Numbers for every conversion: halves, the Integer range's edges, and
// magnitudes from tiny to huge for the text form.
double generatedNumber(std::mt19937& random)
{
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    switch (random() % 4) {
    // floor(0.1 * 40000) + 0.5 is 4000.5. The halves run to about 40000 on either side and so pass
    // both ends of the Integer range.
    case 0: return std::floor(unit(random) * 40000) + 0.5;
    case 1: return unit(random) * 33000;
    // The remainder is unsigned and becomes a double before 30 is taken off, since it would wrap
    // around below zero. The powers run from -30 to 29.
    case 2: return unit(random) * std::pow(10.0, static_cast<double>(random() % 60) - 30);
    // Rounds to whole thousandths, which gives numbers up to 1000 in size with at most three
    // decimals, like those a person enters.
    default: return std::round(unit(random) * 1e6) / 1000;
    }
}

std::vector<Input> generatedInputs(const automation::NumberFormat& format)
{
    // A fixed seed, so that a difference found in one run comes back in the next.
    std::mt19937 random(20240611);
    std::vector<Input> inputs;
    for (int i = 0; i < 300; ++i)
        inputs.push_back(text(generatedText(random, format)));
    for (int i = 0; i < 200; ++i)
        inputs.push_back(number(generatedNumber(random)));
    for (int i = 0; i < 100; ++i)
        inputs.push_back(single(static_cast<float>(generatedNumber(random))));
    for (int i = 0; i < 30; ++i) {
        // The cast comes before the subtraction, which would wrap around in unsigned arithmetic.
        // The range is -40000 to 39999.
        const auto n = static_cast<std::int32_t>(random() % 80000) - 40000;
        inputs.push_back({"long " + std::to_string(n), n});
    }
    return inputs;
}

// ---------------------------------------------------- accepted differences

struct Difference {
    // One disagreement as the reasons see it, with both outcomes in the form "= value" or "error
    // N". The other members are references, so the input and the two strings must outlive it; both
    // callers hold them in variables.
    Target target;
    const Input& input;
    const std::string& ours;
    const std::string& platform;
};

// Goes by the value on our side, so an unsigned 64-bit number that the backend turned into a
// String counts as text too.
bool isText(const Difference& d) { return std::holds_alternative<std::string>(d.input.value); }

// A view into the input's own string, valid while the input lives. For a value that is no text it
// is empty, so has() finds nothing in it and the reasons about typed characters do not apply.
std::string_view trimmedText(const Difference& d)
{
    return isText(d) ? automation::trimBlanks(std::get<std::string>(d.input.value)) : std::string_view{};
}

bool has(const Difference& d, std::string_view part) { return trimmedText(d).find(part) != std::string::npos; }

bool isSign(char c) { return c == '+' || c == '-'; }

// Parses to decimal digits instead of a Double, so nothing is rounded. In the result pointPosition
// tells how many digits stand before the decimal point: "1.05" is the digits 105 with 1. Nothing
// is returned for a text that is no number.
std::optional<automation::DecimalText> exactValue(const Difference& d)
{
    return automation::parseNumberText(trimmedText(d), platform::userNumberFormat());
}

bool isNaN(const Difference& d)
{
    // get_if gives null for any other kind of value, a Single included.
    const double* number = std::get_if<double>(&d.input.value);
    return number && std::isnan(*number);
}

// A group separator where no digits are grouped: after the decimal
// separator or in the exponent.
bool groupsOutsideTheWholePart(const Difference& d)
{
    const automation::NumberFormat format = platform::userNumberFormat();
    const std::string_view text = trimmedText(d);
    const auto group = text.rfind(format.groupSeparator);
    // npos is the largest size, so min() ignores whichever of the two is absent. In "1e2,5" the
    // "e" is at 1 and the separator at 3, so the function answers true.
    const auto fractionOrExponent = std::min(text.find(format.decimalSeparator), text.find_first_of("eE"));
    // Both must be present. Without the first test a missing separator, being npos, would count as
    // lying behind everything.
    return group != std::string_view::npos && fractionOrExponent != std::string_view::npos &&
           group > fractionOrExponent;
}

// The exact value has a fraction above zero and below one tenth.
bool fractionBelowOneTenth(const Difference& d)
{
    const auto value = exactValue(d);
    if (!value || value->isZero())
        return false;
    // The index of the first digit after the point. A negative position is kept out of the cast,
    // where it would turn into a huge index; it means that zeros follow the point, so the fraction
    // is below one tenth anyway.
    const auto afterPoint = value->pointPosition < 0 ? std::size_t{0} : static_cast<std::size_t>(value->pointPosition);
    return value->pointPosition < 0 || (afterPoint < value->digits.size() && value->digits[afterPoint] == '0');
}

// Writes a whole number as either side would after conversion to Integer: 32767 gives "= 32767",
// 32768 gives "error 6".
std::string integerAnswer(long n) { return n < -32768 || n > 32767 ? "error 6" : "= " + std::to_string(n); }

// The whole part of the exact value, with its sign; nothing when it is
// far beyond any Integer.
std::optional<long> wholePart(const automation::DecimalText& value)
{
    // This also bounds the loop below: a text such as 1e999999999 would otherwise run it a billion
    // times and overflow the long.
    if (value.pointPosition > 5)
        return std::nullopt;
    long whole = 0;
    // Where the digits end before the point, zeros are added: the digits 12 with pointPosition 4
    // give 1200.
    for (std::int64_t i = 0; i < value.pointPosition; ++i)
        whole = whole * 10 + (i < static_cast<std::int64_t>(value.digits.size()) ? value.digits[i] - '0' : 0);
    return value.negative ? -whole : whole;
}

// For a fraction below one tenth ours must be the exact answer, the whole
// part, and Wine's is one further from zero.
bool fractionBelowOneTenthRoundedAway(const Difference& d)
{
    // fractionBelowOneTenth is true for nothing but a parsed number, so the value read below is
    // there.
    if (d.target != Target::Int16 || !fractionBelowOneTenth(d))
        return false;
    const auto value = exactValue(d);
    const auto whole = wholePart(*value);
    // Both answers are pinned, so that a wrong one of ours is not excused. For -3.04 ours must be
    // -3 and the platform's -4. For 32767.05 the platform's next number is 32768, which
    // integerAnswer() turns into "error 6".
    return whole && d.ours == integerAnswer(*whole) && d.platform == integerAnswer(*whole + (value->negative ? -1 : 1));
}

// The significant digits of the smallest Double, 2^-1074 = 5^1074 / 10^1074:
// the 751 digits of 5^1074, so its value is 0.(these digits) x 10^-323.
const std::string& smallestDoubleDigits()
{
    // Worked out once, at the first use, and kept.
    static const std::string digits = [] {
        std::string reversed = "1";  // least significant digit first
        for (int i = 0; i < 1074; ++i) {
            int carry = 0;
            // Multiplies the whole number by 5 as on paper. The largest product is 9 * 5 + 4 = 49,
            // so the carry is a single digit and is appended at the end, where the most
            // significant digit belongs.
            for (char& c : reversed) {
                const int product = (c - '0') * 5 + carry;
                c = static_cast<char>('0' + product % 10);
                carry = product / 10;
            }
            if (carry > 0)
                reversed += static_cast<char>('0' + carry);
        }
        return std::string(reversed.rbegin(), reversed.rend());
    }();
    return digits;
}

// The exact value is not zero and lies below the smallest Double.
bool belowTheSmallestDouble(const automation::DecimalText& value)
{
    // At pointPosition -322 the value is at least 1e-323, which is already above the smallest
    // Double, about 4.94e-324.
    if (value.isZero() || value.pointPosition > -323)
        return false;
    // At the same position both numbers are fractions, so comparing the digit strings as text
    // orders them by value: "2" for 2e-324 comes before "494...", while "5" for 5e-324 does not.
    return value.pointPosition < -323 || value.digits < smallestDoubleDigits();
}

// The text with the locale's separators spelled "." and ",", a typed space
// counted as grouping where a no-break space groups digits.
std::string inEnglishSeparators(std::string_view text)
{
    const automation::NumberFormat format = platform::userNumberFormat();
    const bool spaceGroups = format.groupSeparator == "\u00a0" || format.groupSeparator == "\u202f";
    std::string out;
    while (!text.empty()) {
        // Counted in bytes: in UTF-8 a separator may take more than one, as a no-break space does,
        // and it has to be removed whole.
        std::size_t taken = 1;
        if (text.starts_with(format.decimalSeparator)) {
            out += '.';
            taken = format.decimalSeparator.size();
        } else if (text.starts_with(format.groupSeparator)) {
            out += ',';
            taken = format.groupSeparator.size();
        } else {
            // Under a locale that groups with a no-break space and has a decimal comma, "1 234,5"
            // becomes "1,234.5".
            out += spaceGroups && text[0] == ' ' ? ',' : text[0];
        }
        text.remove_prefix(taken);
    }
    return out;
}

// A group separator in the whole part that does not split it into groups of
// three after a first group of one to three digits that is no zero.
bool misplacedGroupSeparator(std::string_view english)
{
    if (!english.empty() && isSign(english[0]))
        english.remove_prefix(1);
    // Stops at the decimal point or the exponent. Separators after that are the concern of
    // groupsOutsideTheWholePart.
    const std::string_view whole = english.substr(0, english.find_first_of(".eE"));
    const auto first = whole.find(',');
    if (first == std::string_view::npos)
        return false;
    // Fails for ",5" with no digit in front, for "1234,567" with four, and for "0,375", which
    // starts with a zero.
    bool grouped = first >= 1 && first <= 3 && whole[0] != '0';
    // Exactly three characters must follow each separator, up to the next one or the end.
    // "1,234,567" passes at both; "3,75" is too short. The size test comes first, so that the
    // index is never beyond the text.
    for (auto at = first; at != std::string_view::npos && grouped; at = whole.find(',', at + 1))
        grouped = whole.size() >= at + 4 && (whole.size() == at + 4 || whole[at + 4] == ',');
    return !grouped;
}

// We refuse a misplaced group separator, and the platform answers as if it
// were not there at all: what we give for the text without it.
bool misplacedGroupingIgnored(const Difference& d)
{
    const std::string english = inEnglishSeparators(trimmedText(d));
    if (d.ours != "error 13" || !misplacedGroupSeparator(english))
        return false;
    std::string ungrouped = english;
    std::erase(ungrouped, ',');
    // The text now has English separators, so it is converted with these and not with the user's.
    // "3,75" must give what "375" gives, "= 375"; an answer of "= 4" from the platform stays
    // unexplained.
    return ours(ungrouped, d.target, {".", ","}) == d.platform;
}

bool exponentFormKeepsThePoint(const Difference& d)
{
    const std::string& separator = platform::userNumberFormat().decimalSeparator;
    const std::string& ours = d.ours;
    const auto at = ours.find(separator);
    // Without a separator or an exponent there is nothing to exchange. compare() has skipped equal
    // outcomes, so for a real difference the result is false.
    if (at == std::string::npos || ours.find('E') == std::string::npos)
        return ours == d.platform;
    // Appended piece by piece: replace() here trips GCC 12's -Wrestrict at -O3.
    std::string withPoint = ours.substr(0, at);
    // "= -1,5E+20" becomes "= -1.5E+20". The rest must match the platform character for character,
    // so a wrong digit is not excused.
    withPoint += '.';
    withPoint.append(ours, at + separator.size());
    return withPoint == d.platform;
}

// Covers one direction alone: a False of ours where the platform says True is not excused by the
// reasons that use this.
bool trueVersus(const Difference& d, std::string_view platform)
{
    return d.target == Target::Boolean && d.ours == "= True" && d.platform == platform;
}

struct Accepted {
    // Printed in the final report, next to the count and an example.
    const char* reason;
    std::function<bool(const Difference&)> covers;
};

// Each difference that we keep on purpose, and each where Wine is known to
// answer otherwise than Windows, with the reason.
const std::vector<Accepted>& acceptedDifferences()
{
    // The first reason that fits is taken, so the order decides where a difference is counted. The
    // list is static and not changed, which lets `seen` use the addresses of its entries as keys.
    static const std::vector<Accepted> accepted = {
        {"Null raises Invalid use of Null (94), as the panel's language does; the API knows only type mismatch",
         [](const Difference& d) {
             return std::holds_alternative<automation::Null>(d.input.value) && d.ours == "error 94" &&
                    d.platform == "error 13";
         }},
        {"a Boolean's text is True/False, where the API without VARIANT_ALPHABOOL writes -1/0",
         [](const Difference& d) { return d.target == Target::Text && std::holds_alternative<bool>(d.input.value); }},
        {"NaN and infinities are spelled out (no runtime sends them); Wine's API writes NAN/INF",
         [](const Difference& d) {
             const double* number = std::get_if<double>(&d.input.value);
             return d.target == Target::Text && number && !std::isfinite(*number);
         }},
        {"Wine keeps \".\" in the exponent form under another decimal separator (-1.5E+20 under de-DE); "
         "Windows writes the locale's separator, as we do",
         [](const Difference& d) { return d.target == Target::Text && exponentFormKeepsThePoint(d); }},
        {"Wine converts NaN to -1; Windows overflows, as we do",
         [](const Difference& d) { return d.target == Target::Int16 && isNaN(d) && d.platform == "= -1"; }},
        {"a typed number has no &H/&O radix prefix: the panel takes decimal numbers",
         [](const Difference& d) { return d.ours == "error 13" && has(d, "&"); }},
        {"a typed number has no currency symbol and no parentheses for a negative",
         [](const Difference& d) { return d.ours == "error 13" && (has(d, "(") || has(d, currencySymbol())); }},
        {"a sign goes before the number, once and right before it: no \"5-\", \"- 5\" or \"+-5\"",
         [](const Difference& d) {
             const std::string_view text = trimmedText(d);
             // The size is tested first, so text[1] exists, and a lone "+" or "-" is not covered.
             // "5-" is found by its last character, "- 5" and "+-5" by their second.
             return d.ours == "error 13" && text.size() > 1 &&
                    (isSign(text.back()) || (isSign(text[0]) && (isSign(text[1]) || text[1] == ' ')));
         }},
        {"a group separator must have exactly three digits after it, and the digits before the first one "
         "must start a grouped number; the platform takes it anywhere, so \"3,75\" under en-US or \"3.75\" "
         "under de-DE gives 375. We refuse it with Type mismatch, before anything is written",
         misplacedGroupingIgnored},
        {"Wine reads a group separator after the decimal separator or in the exponent (1e2,5 gives 1500)",
         [](const Difference& d) { return d.ours == "error 13" && groupsOutsideTheWholePart(d); }},
        {"Wine rounds a fraction below 0.1 by its first non-zero digit (0.066 gives 1); Windows gives 0, as we do",
         fractionBelowOneTenthRoundedAway},
        {"numeric text is True when its exact value is not zero, even below the smallest Double; the API rounds it to "
         "0",
         [](const Difference& d) {
             const auto value = exactValue(d);
             // A small number inside the Double range, such as 1e-300, is not covered: there a
             // False from the platform must be looked into.
             return trueVersus(d, "= False") && value && belowTheSmallestDouble(*value);
         }},
        {"numeric text is True when not zero, even beyond the Double range, where the API overflows",
         [](const Difference& d) { return trueVersus(d, "error 6") && exactValue(d); }},
        {"blanks around True/False are ignored, as around a number; Wine's VARIANT_ALPHABOOL takes the bare word",
         [](const Difference& d) {
             return d.target == Target::Boolean && d.platform == "error 13" &&
                    trimmedText(d).size() != std::get<std::string>(d.input.value).size();
         }},
    };
    return accepted;
}

// Gives null when no reason fits, and compare() then reports the difference as unexplained.
const Accepted* acceptedFor(const Difference& difference)
{
    for (const Accepted& accepted : acceptedDifferences())
        if (accepted.covers(difference))
            return &accepted;
    return nullptr;
}

// How often each accepted difference was seen, with one example.
std::map<const Accepted*, std::pair<int, std::string>> seen;

// Runs both sides on each input and sorts the differences into accepted ones, which are counted,
// and unexplained ones, which fail the case.
void compare(const std::vector<Input>& inputs, Target target)
{
    const automation::NumberFormat format = platform::userNumberFormat();
    std::string unexplained;
    int unexplainedCount = 0;
    for (const Input& input : inputs) {
        const std::string a = ours(input.value, target, format);
        const std::string b = platform(input, target);
        if (a == b)
            continue;
        const std::string line = input.shown + ": ours " + a + ", platform " + b;
        if (const Accepted* accepted = acceptedFor({target, input, a, b})) {
            auto& entry = seen[accepted];
            // Counts each time but keeps the text of the first occurrence alone.
            if (entry.first++ == 0)
                entry.second = std::string(targetName(target)) + " of " + line;
            continue;
        }
        // The list stops at 40 lines while the count goes on, so the message stays readable and
        // still gives the true total.
        if (++unexplainedCount <= 40)
            unexplained += "\n    " + line;
    }
    // Checked once after the loop, so that one failure shows the differences of all inputs and not
    // just the first.
    tests::windows::check(unexplainedCount == 0,
                          std::to_string(unexplainedCount) + " unexplained differences:" + unexplained);
}

// Differences that would be faults of ours, each next to an accepted one:
// no reason may cover them. Texts use "." and ",", put into the locale.
void acceptedDifferencesCoverNoFault()
{
    struct Row {
        Target target;
        const char* text;
        const char* ours;
        const char* platform;
    };
    // The outcomes are made up and handed straight to the reasons. For "1.05" the exact whole part
    // is 1, so ours "= 2" must not pass as the platform's rounding. "5e-324" is just above
    // 4.94e-324, so it must not count as below the smallest Double.
    const Row faults[] = {
        {Target::Int16, "1.05", "= 2", "= 1"},  // ours mis-rounded
        {Target::Int16, "1.05", "= 0", "= 1"},
        {Target::Int16, "-0.066", "= 1", "= -1"},
        {Target::Int16, "0.066", "= 1", "= 0"},
        {Target::Boolean, "1e-300", "= True", "= False"},  // within the Double range
        {Target::Boolean, "5e-324", "= True", "= False"},  // above the smallest Double
        {Target::Int16, "1,234", "error 13", "= 1234"},    // grouped by threes
        {Target::Int16, "12,345.5", "error 13", "= 12346"},
        {Target::Int16, "3,75", "error 13", "= 4"},  // not what the ungrouped text gives
    };
    const automation::NumberFormat format = platform::userNumberFormat();
    for (const Row& row : faults) {
        const Input input = text(localised(row.text, format));
        // Named strings and not temporaries, as a Difference keeps references to them.
        const std::string ours = row.ours, platform = row.platform;
        const Accepted* accepted = acceptedFor({row.target, input, ours, platform});
        tests::windows::check(!accepted, input.shown + " " + targetName(row.target) + ": ours " + ours + ", platform " +
                                             platform + " passes as: " + (accepted ? accepted->reason : ""));
    }
}

// Formats that a user can set by hand in the Region settings, and which the
// platform's API reads by a guess of its own: ours against the table.
void separatorsSetByHand(const tests::support::SeparatorCase& row)
{
    const std::string expected =
        row.error != 0 ? "error " + std::to_string(row.error) : "= " + std::to_string(row.expected);
    tests::windows::checkEqual(ours(Variant{std::string(row.text)}, Target::Int16, row.format), expected, row.text);
}

// A Double's digits as the standard library writes them, whatever the C
// locale's decimal point: at the precisions the conversions use (a Single's
// 7, a Double's 15, every digit of an exact value), over values whose texts
// round halfway, the ends of the range and random bit patterns.
struct CLocaleRow {
    std::string name;
    const char* locale;  // null: the C locale the program starts in
};

void decimalTextAsTheStandardLibrary(const CLocaleRow& row)
{
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    if (row.locale)
        tests::windows::check(std::setlocale(LC_NUMERIC, row.locale) != nullptr, "no C locale " + row.name);
    std::vector<double> values = tests::support::randomDoubles(20000, 7);
    for (const tests::support::DecimalTextCase& named : tests::support::decimalTextCases())
        values.push_back(named.value);
    std::string difference;
    for (const double value : values)
        if (difference.empty())
            difference = tests::support::firstDecimalTextDifference(value);
    std::setlocale(LC_NUMERIC, previous.c_str());
    tests::windows::check(difference.empty(), difference);
}

std::vector<tests::windows::Case> cases()
{
    const automation::NumberFormat format = platform::userNumberFormat();
    static const std::vector<Input> table = tableInputs(format);
    static const std::vector<Input> generated = generatedInputs(format);
    std::vector<tests::windows::Case> all;
    for (Target target : {Target::Int16, Target::Text, Target::Boolean}) {
        const std::string name = std::string("to ") + targetName(target);
        all.push_back({name + " over the table", [target] { compare(table, target); }});
        all.push_back({name + " over generated values", [target] { compare(generated, target); }});
    }
    all.push_back({"accepted differences cover no fault", acceptedDifferencesCoverNoFault});
    tests::windows::addRows(all, "separators set by hand", tests::support::separatorCases(), separatorsSetByHand);
    tests::windows::addRows(all, "a Double's digits",
                            std::vector<CLocaleRow>{{"in the C locale", nullptr},
                                                    {"in a C locale with a decimal comma", "German_Germany.1252"}},
                            decimalTextAsTheStandardLibrary);
    return all;
}

void printAccepted()
{
    // Printed through escaped(), since a no-break space as separator would look like a plain one.
    // The counts depend on the locale, so the report starts with it.
    const automation::NumberFormat format = platform::userNumberFormat();
    std::printf("user locale: decimal separator %s, group separator %s\n", escaped(format.decimalSeparator).c_str(),
                escaped(format.groupSeparator).c_str());
    for (const auto& [accepted, entry] : seen)
        std::printf("accepted (%d): %s; e.g. %s\n", entry.first, accepted->reason, entry.second.c_str());
    std::fflush(stdout);
}

}  // namespace

int main()
{
    // Comes before cases(), which already converts VARIANTs while it builds the inputs.
    automation::com::Apartment apartment(automation::com::Apartment::Kind::Caller);
    return tests::windows::runCases("conversions", cases(), printAccepted);
}
