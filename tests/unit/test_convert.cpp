#include <QTest>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

#include "automation/convert.h"
#include "automation/error.h"
#include "automation/object.h"
#include "tests/support/separator_cases.h"

using automation::Variant;
namespace errors = automation::errors;

Q_DECLARE_METATYPE(automation::Variant)
Q_DECLARE_METATYPE(automation::NumberFormat)

namespace {

struct Region {
    const char* tag;
    automation::NumberFormat format;
};

const Region en{"en", {".", ","}};
const Region de{"de", {",", "."}};
const Region fr{"fr", {",", "\u202f"}};  // a narrow no-break space groups digits
const Region nbsp{"nbsp", {",", "\u00a0"}};
const Region ar{"ar", {"\u066b", "\u066c"}};  // multibyte decimal separator too
const Region ch{"ch", {".", "\u2019"}};       // a right single quotation mark groups digits
const Region posix{"posix", {".", ""}};       // no grouping at all
const Region mg{"mg", {",", ""}};             // a decimal comma, no grouping
const Region unset{"unset", {"", ","}};       // no decimal separator set

class StubObject : public automation::Object {
public:
    Variant call(std::string_view, const std::vector<automation::Argument>&) override { return {}; }
};

Variant text(std::string s) { return Variant{std::move(s)}; }

// A text written with "." and "," in the region's own separators.
std::string localised(std::string_view s, const Region& region)
{
    std::string out;
    for (char c : s)
        out += c == '.' ? region.format.decimalSeparator : c == ',' ? region.format.groupSeparator : std::string(1, c);
    return out;
}
Variant i16(int n) { return Variant{static_cast<std::int16_t>(n)}; }
Variant i32(std::int32_t n) { return Variant{n}; }
Variant i64(std::int64_t n) { return Variant{n}; }
Variant object() { return Variant{automation::ObjectRef{std::make_shared<StubObject>()}}; }
Variant nothing() { return Variant{automation::ObjectRef{}}; }

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// One table row: the value to convert, the format, and either the expected
// result or the expected error number.
template <typename T>
struct Rows {
    static void columns()
    {
        QTest::addColumn<Variant>("value");
        QTest::addColumn<automation::NumberFormat>("format");
        QTest::addColumn<T>("expected");
        QTest::addColumn<int>("error");
    }
    static void ok(const std::string& name, const Variant& value, const Region& region, T expected)
    {
        QTest::addRow("%s %s", region.tag, name.c_str()) << value << region.format << expected << 0;
    }
    static void fails(const std::string& name, const Variant& value, const Region& region, int error)
    {
        QTest::addRow("%s %s", region.tag, name.c_str()) << value << region.format << T{} << error;
    }
    static void okText(const Region& region, const std::string& s, T expected)
    {
        ok('"' + s + '"', text(s), region, expected);
    }
    static void failsText(const Region& region, const std::string& s, int error)
    {
        fails('"' + s + '"', text(s), region, error);
    }
};

using Int16Rows = Rows<int>;
using TextRows = Rows<QByteArray>;
using BoolRows = Rows<bool>;

// Runs the conversion of the current row and checks its result or error.
template <typename T, typename Convert>
void checkRow(Convert convert)
{
    QFETCH(Variant, value);
    QFETCH(automation::NumberFormat, format);
    QFETCH(T, expected);
    QFETCH(int, error);
    int raised = 0;
    T got{};
    try {
        got = convert(value, format);
    } catch (const automation::Error& e) {
        raised = e.number();
    }
    QCOMPARE(raised, error);
    if (error == 0)
        QCOMPARE(got, expected);
}

// The result of a conversion, or its error, as one comparable value.
template <typename Convert>
QString outcomeOf(Convert convert, const std::string& s, const automation::NumberFormat& format)
{
    try {
        return QString::number(convert(text(s), format));
    } catch (const automation::Error& e) {
        return QStringLiteral("error %1").arg(e.number());
    }
}

}  // namespace

class TestConvert : public QObject {
    Q_OBJECT

private slots:
    void toInt16_data();
    void toInt16();
    void toText_data();
    void toText();
    void toBoolean_data();
    void toBoolean();
    void everyInt16SurvivesText();
    void blanksAroundKeepTheValue_data();
    void blanksAroundKeepTheValue();
};

void TestConvert::toInt16_data()
{
    using R = Int16Rows;
    R::columns();

    // Doubles round half to even; the range is checked on the rounded value.
    R::ok("2.5", 2.5, en, 2);
    R::ok("3.5", 3.5, en, 4);
    R::ok("-2.5", -2.5, en, -2);
    R::ok("-3.5", -3.5, en, -4);
    R::ok("3.75", 3.75, en, 4);
    R::ok("-3.75", -3.75, en, -4);
    R::ok("0.5", 0.5, en, 0);
    R::ok("-0.5", -0.5, en, 0);
    R::ok("-0.0", -0.0, en, 0);
    R::ok("just below 2.5", 2.4999999999999996, en, 2);
    R::ok("32767.4", 32767.4, en, 32767);
    R::fails("32767.5", 32767.5, en, errors::kOverflow);
    R::ok("-32768.5", -32768.5, en, -32768);
    R::fails("-32768.51", -32768.51, en, errors::kOverflow);
    R::fails("1e300", 1e300, en, errors::kOverflow);
    R::fails("NaN", kNaN, en, errors::kOverflow);
    R::fails("+Inf", kInf, en, errors::kOverflow);
    R::fails("-Inf", -kInf, en, errors::kOverflow);

    // Wider integers overflow outside the range, never wrap or saturate.
    R::ok("int16 min", i16(-32768), en, -32768);
    R::ok("int32 32767", i32(32767), en, 32767);
    R::fails("int32 32768", i32(32768), en, errors::kOverflow);
    R::fails("int32 -32769", i32(-32769), en, errors::kOverflow);
    R::fails("int32 65536", i32(65536), en, errors::kOverflow);
    R::ok("int64 -32768", i64(-32768), en, -32768);
    R::fails("int64 min", i64(std::numeric_limits<std::int64_t>::min()), en, errors::kOverflow);

    R::ok("True", true, en, -1);
    R::ok("False", false, en, 0);
    R::ok("Empty", Variant{}, en, 0);
    R::fails("Null", automation::Null{}, en, errors::kInvalidUseOfNull);
    R::fails("object", object(), en, errors::kTypeMismatch);
    R::fails("Nothing", nothing(), en, errors::kTypeMismatch);

    // Text: blanks around, a sign, separators, an exponent.
    R::okText(en, "42", 42);
    R::okText(en, "  42  ", 42);
    R::okText(en, "\t-42\t", -42);
    R::okText(en, "+7", 7);
    R::okText(en, "007", 7);
    R::okText(en, "-0", 0);
    R::okText(en, "1,234", 1234);
    R::okText(en, "-1,234.5", -1234);
    R::okText(en, "1e2", 100);
    R::okText(en, "1E+2", 100);
    R::okText(en, "25e-1", 2);
    R::okText(en, "35e-1", 4);
    R::okText(en, "0.5e1", 5);
    R::okText(en, "1,234e-2", 12);
    R::okText(en, ".5", 0);
    R::okText(en, ".51", 1);
    R::okText(en, "5.", 5);
    R::okText(en, "3.75", 4);
    R::okText(en, "2.5", 2);

    // Rounded exactly in decimal: a double would make both of these 2.5 or 32767.5.
    R::okText(en, "2.5000000000000001", 3);
    R::okText(en, "32767.4999999999999999", 32767);
    R::fails("\"32767.5\"", text("32767.5"), en, errors::kOverflow);
    R::okText(en, "-32768.5", -32768);
    R::failsText(en, "-32768.5000000000000001", errors::kOverflow);
    R::failsText(en, "32768", errors::kOverflow);
    R::failsText(en, "-32769", errors::kOverflow);
    R::fails("400 digits", text(std::string(400, '9')), en, errors::kOverflow);
    R::ok("400 leading zeros", text(std::string(400, '0') + "12"), en, 12);
    R::ok("0.(400 zeros)6", text("0." + std::string(400, '0') + "6"), en, 0);
    R::ok("100000e-400000", text("100000e-400000"), en, 0);
    R::failsText(en, "1e999999999", errors::kOverflow);
    R::okText(en, "1e-999999999", 0);
    R::failsText(en, "1e99999999999999999999999999", errors::kOverflow);
    R::okText(en, "0e999999999", 0);
    R::okText(en, "3276.7e1", 32767);

    // Anything else is a mismatch.
    R::failsText(en, "", errors::kTypeMismatch);
    R::failsText(en, "   ", errors::kTypeMismatch);
    R::failsText(en, "12abc", errors::kTypeMismatch);
    R::failsText(en, "abc", errors::kTypeMismatch);
    R::failsText(en, "1 2", errors::kTypeMismatch);
    R::failsText(en, "- 5", errors::kTypeMismatch);
    R::failsText(en, "+", errors::kTypeMismatch);
    R::failsText(en, "-", errors::kTypeMismatch);
    R::failsText(en, ".", errors::kTypeMismatch);
    R::failsText(en, "--5", errors::kTypeMismatch);
    R::failsText(en, "+-5", errors::kTypeMismatch);
    R::failsText(en, "5-", errors::kTypeMismatch);
    R::failsText(en, ",5", errors::kTypeMismatch);     // grouping needs a digit before it
    R::failsText(en, "1.2,3", errors::kTypeMismatch);  // no grouping in the fraction
    R::failsText(en, "1.2.3", errors::kTypeMismatch);
    R::failsText(en, "e2", errors::kTypeMismatch);
    R::failsText(en, "1e", errors::kTypeMismatch);
    R::failsText(en, "1e+", errors::kTypeMismatch);
    R::failsText(en, "1e2.5", errors::kTypeMismatch);
    R::failsText(en, "1e2,5", errors::kTypeMismatch);
    R::failsText(en, "0x10", errors::kTypeMismatch);
    R::failsText(en, "&H10", errors::kTypeMismatch);
    R::failsText(en, "$5", errors::kTypeMismatch);
    R::failsText(en, "(5)", errors::kTypeMismatch);

    // Under de_DE "," is the decimal separator and "." groups digits.
    R::okText(de, "3,75", 4);
    R::okText(de, "2,5", 2);
    R::okText(de, "1.234", 1234);
    R::okText(de, "1.234,5", 1234);
    R::okText(de, "1,234", 1);
    R::okText(de, ",5", 0);
    R::okText(de, "5,", 5);
    R::okText(de, "1,5e1", 15);
    R::okText(de, "2,5000000000000001", 3);
    R::failsText(de, "1,2.3", errors::kTypeMismatch);
    R::failsText(de, ".5", errors::kTypeMismatch);

    // Multibyte separators match whole, never a part of one.
    R::okText(fr, "1\u202f234", 1234);
    R::okText(fr, "-1\u202f234,5", -1234);
    R::okText(fr, "1 234", 1234);  // a typed space stands for the no-break one
    R::okText(nbsp, "-1 234,5", -1234);
    R::failsText(en, "1 234", errors::kTypeMismatch);
    R::okText(fr, "3,75", 4);
    R::failsText(fr,
                 "1\xe2\x80"
                 "234",
                 errors::kTypeMismatch);
    R::okText(nbsp, "1\u00a0234", 1234);
    R::okText(ar, "3\u066b75", 4);
    R::okText(ar, "1\u066c234", 1234);

    // A group separator has exactly three digits after it, then another
    // separator, the decimal separator, the exponent or the end, and the
    // digits before the first one can start a grouped number. Anything else
    // is most likely another locale's decimal separator, and reading it as
    // grouping would multiply the value by 100 or 1000. Written for en_US
    // and put into each locale's separators.
    for (const Region& region : {en, de, fr, ch}) {
        for (const auto& [s, expected] : std::initializer_list<std::pair<const char*, int>>{{"1,234", 1234},
                                                                                            {"12,345", 12345},
                                                                                            {"-12,345", -12345},
                                                                                            {"+1,234", 1234},
                                                                                            {"1,234.5", 1234},
                                                                                            {"1,234.51", 1235},
                                                                                            {"1,234e1", 12340},
                                                                                            {"1,234.5e-1", 123},
                                                                                            {"1,000,000e-3", 1000},
                                                                                            {"999", 999},
                                                                                            {"0.375", 0},
                                                                                            {"3.75", 4}})
            R::okText(region, localised(s, region), expected);
        for (const char* s : {"1,234,567", "-1,234,567", "32,768"})
            R::failsText(region, localised(s, region), errors::kOverflow);
        for (const char* s : {"1,2", "3,75", "12,34", "1,23,456", "1,2345", "1,234,5", "1234,567", "0,375", "00,375",
                              "1,,234", "-1,2", "1,2.5", "1,2e2", "1,23e2"})
            R::failsText(region, localised(s, region), errors::kTypeMismatch);
    }
    for (const Region& region : {en, de})  // a trailing no-break space is a blank
        for (const char* s : {"1,234,", "1,"})
            R::failsText(region, localised(s, region), errors::kTypeMismatch);
    R::failsText(de, "3.75", errors::kTypeMismatch);
    R::failsText(de, "0.375", errors::kTypeMismatch);
    R::okText(en, "0.375", 0);
    // Where a no-break space groups digits a typed space does too, by the same rule.
    R::okText(fr, "12 345", 12345);
    R::okText(fr, "1 234\u202f567e-3", 1235);
    R::failsText(fr, "1 2", errors::kTypeMismatch);
    R::failsText(fr, "12 34", errors::kTypeMismatch);
    R::failsText(fr, "1 234 5", errors::kTypeMismatch);
    R::failsText(fr, "1 234 567", errors::kOverflow);
    // Where a right single quotation mark groups them, a typed apostrophe does.
    R::okText(ch, "12'345", 12345);
    R::okText(ch, "-1'234.5", -1234);
    R::okText(ch, "1'234\u2019567e-3", 1235);
    for (const char* s : {"1'2", "12'34", "1'234'5", "'123", "1''234"})
        R::failsText(ch, s, errors::kTypeMismatch);
    R::failsText(en, "1'234", errors::kTypeMismatch);
    R::failsText(fr, "1'234", errors::kTypeMismatch);
    // A locale without a group separator has no grouping: the comma that
    // groups elsewhere is no number, unless it is the decimal separator.
    for (const char* s : {"1,234", "12,345", "1,2", "1 234", "1\u00a0234", "1'234"})
        R::failsText(posix, s, errors::kTypeMismatch);
    R::okText(posix, "1234.5", 1234);
    R::okText(posix, "-32768", -32768);
    R::okText(mg, "2,5", 2);
    R::okText(mg, "1,234", 1);
    R::okText(mg, "1234,5", 1234);
    for (const char* s : {"1.234", "2.5", "1 234"})
        R::failsText(mg, s, errors::kTypeMismatch);
    // Formats set by hand: one separator for both, or none for the fraction.
    for (const tests::support::SeparatorCase& row : tests::support::separatorCases())
        QTest::addRow("%s \"%s\"", row.name, row.text) << text(row.text) << row.format << row.expected << row.error;

    // Blanks are the ASCII spaces and controls and the two no-break spaces,
    // before or after the number; no other space is one.
    for (const char* s : {"\u00a042", "42\u00a0", "\u202f42\u202f", " \u00a0\t42\u202f\r\n"})
        R::okText(en, s, 42);
    R::okText(fr, "\u202f1\u202f234\u202f", 1234);
    R::okText(nbsp, "1\u00a0234\u00a0", 1234);
    // A lone no-break space, the figure and ideographic spaces, one inside
    // the number, and half of a no-break space.
    for (const char* s : {"\u00a0", "42\u2007", "\u300042", "4\u00a02", "42\xc2"})
        R::failsText(en, s, errors::kTypeMismatch);

    // A Single converts by its exact value, never by its shorter text: the
    // nearest Single to 1235.4999 is 1235.49987..., "1235.5" as text.
    R::ok("Single 2.5", 2.5f, en, 2);
    R::ok("Single 3.5", 3.5f, en, 4);
    R::ok("Single 21.3", 21.3f, de, 21);
    R::ok("Single -3.75", -3.75f, en, -4);
    R::ok("Single 1235.4999", 1235.4999f, en, 1235);
    R::ok("Single 32767.49", 32767.49f, en, 32767);
    R::fails("Single 32767.5", 32767.5f, en, errors::kOverflow);
    R::ok("Single -32768.5", -32768.5f, en, -32768);
    R::fails("Single 1e10", 1e10f, en, errors::kOverflow);
    R::fails("Single NaN", std::numeric_limits<float>::quiet_NaN(), en, errors::kOverflow);

    // An unsigned 64-bit value beyond LongLong arrives as the text of its
    // digits, and overflows in every locale.
    for (const Region& region : {en, de, fr})
        for (const char* s : {"9223372036854775808", "18446744073709551615"})
            R::failsText(region, s, errors::kOverflow);
}

void TestConvert::toInt16()
{
    checkRow<int>([](const Variant& v, const automation::NumberFormat& f) { return int{automation::toInt16(v, f)}; });
}

void TestConvert::toText_data()
{
    using R = TextRows;
    R::columns();

    R::ok("int16 min", i16(-32768), en, "-32768");
    R::ok("int16 7", i16(7), en, "7");
    R::ok("int32 min", i32(std::numeric_limits<std::int32_t>::min()), en, "-2147483648");
    R::ok("int64 min", i64(std::numeric_limits<std::int64_t>::min()), en, "-9223372036854775808");
    R::ok("int64 1234567", i64(1234567), de, "1234567");

    // Doubles: 15 significant digits, no grouping, trailing zeros dropped.
    R::ok("3.75", 3.75, en, "3.75");
    R::ok("3.75", 3.75, unset, "3.75");  // the invariant point where none is set
    R::ok("3.75", 3.75, de, "3,75");
    R::ok("3.75", 3.75, fr, "3,75");
    R::ok("3.75", 3.75, ar, "3\u066b75");
    R::ok("-2.5", -2.5, en, "-2.5");
    R::ok("1.0", 1.0, en, "1");
    R::ok("0.1+0.2", 0.1 + 0.2, en, "0.3");
    R::ok("1/3", 1.0 / 3.0, en, "0.333333333333333");
    R::ok("2/3", 2.0 / 3.0, de, "0,666666666666667");
    R::ok("1234567.5", 1234567.5, de, "1234567,5");
    R::ok("123456789012345.6", 123456789012345.6, en, "123456789012346");
    R::ok("1e14", 1e14, en, "100000000000000");
    R::ok("1e15", 1e15, en, "1E+15");
    R::ok("1e20", 1e20, en, "1E+20");
    R::ok("-1.5e20", -1.5e20, de, "-1,5E+20");
    R::ok("123456789012345678", 123456789012345678.0, en, "1.23456789012346E+17");
    R::ok("1e308", 1e308, en, "1E+308");
    R::ok("0.0001", 0.0001, en, "0.0001");
    R::ok("0.00001", 0.00001, en, "1E-05");
    R::ok("-0.0000123", -0.0000123, de, "-1,23E-05");
    R::ok("denormal min", std::numeric_limits<double>::denorm_min(), en, "4.94065645841247E-324");
    R::ok("-0.0", -0.0, en, "0");
    // Not produced by a real runtime; spelled out so that they cannot pass as numbers.
    R::ok("NaN", kNaN, en, "NaN");
    R::ok("+Inf", kInf, en, "Infinity");
    R::ok("-Inf", -kInf, en, "-Infinity");

    // Singles: seven significant digits, each from the Single's own value.
    R::ok("Single 21.3", 21.3f, en, "21.3");
    R::ok("Single 21.3", 21.3f, de, "21,3");
    R::ok("Single 21.3", 21.3f, fr, "21,3");
    R::ok("Single 0.1", 0.1f, en, "0.1");
    R::ok("Single 1/3", 1.0f / 3.0f, en, "0.3333333");
    R::ok("Single -2.5", -2.5f, de, "-2,5");
    R::ok("Single 1235.4999", 1235.4999f, en, "1235.5");
    R::ok("Single 1234567", 1234567.0f, en, "1234567");
    R::ok("Single 12345678", 12345678.0f, en, "1.234568E+07");
    R::ok("Single 16777216", 16777216.0f, de, "1,677722E+07");
    R::ok("Single 0.0001", 0.0001f, en, "0.0001");
    R::ok("Single 0.00001", 0.00001f, en, "1E-05");
    R::ok("Single max", std::numeric_limits<float>::max(), en, "3.402823E+38");
    R::ok("Single denormal min", std::numeric_limits<float>::denorm_min(), en, "1.401298E-45");
    R::ok("Single -0", -0.0f, en, "0");
    // Exactly halfway between two texts: away from zero, never to even.
    R::ok("Single 12345685", 12345685.0f, en, "1.234569E+07");
    R::ok("Single -12345685", -12345685.0f, en, "-1.234569E+07");
    R::ok("Single 1234568.5", 1234568.5f, de, "1234569");
    R::ok("Single 1234567.5", 1234567.5f, en, "1234568");
    R::ok("Single just above 0.5", 0.5f + 0x1p-23f, en, "0.5000001");
    R::ok("100000000000000.5", 100000000000000.5, en, "100000000000001");
    R::ok("-100000000000000.5", -100000000000000.5, de, "-100000000000001");
    R::ok("1234567890123445", 1234567890123445.0, en, "1.23456789012345E+15");
    R::ok("just below 100000000000000.5", std::nextafter(100000000000000.5, 0.0), en, "100000000000000");
    R::ok("Single NaN", std::numeric_limits<float>::quiet_NaN(), en, "NaN");

    R::ok("text", text("abc"), en, "abc");
    R::ok("numeric text unchanged", text(" 1,5 "), en, " 1,5 ");
    R::ok("True", true, de, "True");
    R::ok("False", false, de, "False");
    R::ok("Empty", Variant{}, en, "");
    R::fails("Null", automation::Null{}, en, errors::kInvalidUseOfNull);
    R::fails("object", object(), en, errors::kTypeMismatch);
}

void TestConvert::toText()
{
    checkRow<QByteArray>([](const Variant& v, const automation::NumberFormat& f) {
        return QByteArray::fromStdString(automation::toText(v, f));
    });
}

void TestConvert::toBoolean_data()
{
    using R = BoolRows;
    R::columns();

    R::ok("int16 0", i16(0), en, false);
    R::ok("int16 -1", i16(-1), en, true);
    R::ok("int32 5", i32(5), en, true);
    R::ok("int64 2^40", i64(std::int64_t{1} << 40), en, true);
    R::ok("double 0", 0.0, en, false);
    R::ok("double -0", -0.0, en, false);
    R::ok("double 0.1", 0.1, en, true);
    R::ok("double 1e300", 1e300, en, true);
    R::ok("NaN", kNaN, en, true);
    R::ok("-Inf", -kInf, en, true);
    R::ok("Single 0", 0.0f, en, false);
    R::ok("Single 1e-45", 1e-45f, en, true);
    R::ok("True", true, en, true);
    R::ok("False", false, en, false);
    R::ok("Empty", Variant{}, en, false);
    R::fails("Null", automation::Null{}, en, errors::kInvalidUseOfNull);
    R::fails("object", object(), en, errors::kTypeMismatch);

    R::okText(en, "True", true);
    R::okText(en, "tRUE", true);
    R::okText(en, " \tTRUE ", true);
    R::okText(en, "False", false);
    R::okText(en, "fAlSe", false);
    R::okText(en, "  false\t", false);
    R::failsText(en, "Tru", errors::kTypeMismatch);
    R::failsText(en, "True1", errors::kTypeMismatch);
    R::failsText(en, "T rue", errors::kTypeMismatch);
    R::failsText(en, "yes", errors::kTypeMismatch);
    R::failsText(en, "", errors::kTypeMismatch);
    R::failsText(en, "  ", errors::kTypeMismatch);
    R::failsText(en, "12abc", errors::kTypeMismatch);

    // Numeric text: not zero means True, with no rounding and no range.
    R::okText(en, "0", false);
    R::okText(en, "-0.000", false);
    R::okText(en, "0e999999999", false);
    R::okText(en, "0.4", true);
    R::okText(en, "-1", true);
    R::okText(en, "1,000", true);
    R::okText(en, "1e999999999", true);
    R::ok("400 digits", text(std::string(400, '9')), en, true);
    // The exact value is not zero, however far it lies below a double's range.
    R::okText(en, "1e-999999999", true);
    R::okText(de, "0,0", false);
    R::okText(de, "0,5", true);
    R::failsText(de, "0.0", errors::kTypeMismatch);  // "." groups digits, not one zero
    R::okText(fr, "1\u202f000", true);
    R::failsText(en, "1,2", errors::kTypeMismatch);
    R::okText(en, "\u00a0True\u202f", true);
}

void TestConvert::toBoolean() { checkRow<bool>(automation::toBoolean); }

// Every Integer, and every whole Double and Single in its range, reads back from its own text.
void TestConvert::everyInt16SurvivesText()
{
    for (const Region& region : {en, de}) {
        for (int n = -32768; n <= 32767; ++n) {
            const auto asInt16 = automation::toText(i16(n), region.format);
            const auto asDouble = automation::toText(static_cast<double>(n), region.format);
            const auto asSingle = automation::toText(static_cast<float>(n), region.format);
            if (automation::toInt16(text(asInt16), region.format) != n ||
                automation::toInt16(text(asDouble), region.format) != n ||
                automation::toInt16(text(asSingle), region.format) != n)
                QFAIL(qPrintable(QStringLiteral("%1 under %2").arg(n).arg(region.tag)));
        }
    }
}

void TestConvert::blanksAroundKeepTheValue_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<automation::NumberFormat>("format");
    const auto add = [](const Region& region, const char* s) {
        QTest::addRow("%s \"%s\"", region.tag, s) << QByteArray(s) << region.format;
    };
    for (const char* s :
         {"0",    "7",     "-7",    "+7",  "007",  "32767",    "-32768", "1,234",  "-1,234.5",           "2.5",
          "3.5",  "3.75",  ".5",    "5.",  "1e2",  "1E+2",     "25e-1",  "-2.5e0", "2.5000000000000001", "1e-999999999",
          "True", "false", "12abc", "1,2", "3,75", "1,234,567"})
        add(en, s);
    for (const char* s : {"3,75", "1.234", "1.234,5", "3.75", ",5", "5,", "-1,5e1", "TRUE"})
        add(de, s);
    for (const char* s : {"1\u202f234,5", "1 234", "1 2", "12\u202f34"})
        add(fr, s);
}

// Texts of every kind, mismatches included, give the same outcome with
// blanks around them.
void TestConvert::blanksAroundKeepTheValue()
{
    QFETCH(QByteArray, text);
    QFETCH(automation::NumberFormat, format);
    const std::string bare = text.toStdString();
    const QString asInt16 = outcomeOf(automation::toInt16, bare, format);
    const QString asBoolean = outcomeOf(automation::toBoolean, bare, format);
    for (const std::string blank : {" ", "\t", "  \t ", "\r\n", "\u00a0", "\u202f", " \u00a0\t\u202f"}) {
        for (const std::string& padded : {blank + bare, bare + blank, blank + bare + blank}) {
            QCOMPARE(outcomeOf(automation::toInt16, padded, format), asInt16);
            QCOMPARE(outcomeOf(automation::toBoolean, padded, format), asBoolean);
        }
    }
}

QTEST_MAIN(TestConvert)
#include "test_convert.moc"
