/*
 * Compares automation::decimalText with the standard library over a table of cases and over 20000
 * random doubles, then with fixed strings under foreign numeric locales. In the comparisons
 * firstDecimalTextDifference gives an empty string for agreement, and otherwise text that becomes
 * the failure message. The locale test changes state of the whole process, so it puts the old
 * locale back before it checks anything.
 */
#include <QtTest>
#include <clocale>
#include <string>

#include "automation/decimal_text.h"
#include "tests/support/decimal_text_cases.h"

namespace {

std::string ours(double value, std::chars_format style, int precision)
{
    char buffer[800];
    // The returned end bounds the string, so nothing here relies on a terminating NUL in the
    // buffer.
    const char* end = automation::decimalText(value, style, precision, buffer);
    return {static_cast<const char*>(buffer), end};
}

}  // namespace

class TestDecimalText : public QObject {
    Q_OBJECT

private slots:
    void asTheStandardLibrary_data()
    {
        QTest::addColumn<double>("value");
        for (const tests::support::DecimalTextCase& row : tests::support::decimalTextCases())
            QTest::newRow(row.name) << row.value;
    }
    void asTheStandardLibrary()
    {
        QFETCH(double, value);
        const std::string difference = tests::support::firstDecimalTextDifference(value);
        QVERIFY2(difference.empty(), difference.c_str());
    }

    // Doubles from random bits, of every exponent, both signs.
    void asTheStandardLibraryForRandomBits()
    {
        for (const double value : tests::support::randomDoubles(20000, 20270104)) {
            const std::string difference = tests::support::firstDecimalTextDifference(value);
            QVERIFY2(difference.empty(), difference.c_str());
        }
    }

    // The user's locale decides the program's printf, not this text: a comma
    // and a two-byte separator alike stay a point.
    void aPointInAnyLocale_data()
    {
        QTest::addColumn<QByteArray>("locale");
        QTest::newRow("de_DE") << QByteArray("de_DE.UTF-8");
        QTest::newRow("ps_AF") << QByteArray("ps_AF.UTF-8");
    }
    void aPointInAnyLocale()
    {
        QFETCH(QByteArray, locale);
        // Copied into a string because the next setlocale call may overwrite what the returned
        // pointer refers to.
        const std::string before = std::setlocale(LC_NUMERIC, nullptr);
        QVERIFY2(std::setlocale(LC_NUMERIC, locale.constData()), "the locale is not installed (locales-all)");
        const std::string general = ours(3.75, std::chars_format::general, 15);
        const std::string scientific = ours(-1234.5, std::chars_format::scientific, 3);
        // Restored ahead of the comparisons: a failing QCOMPARE returns at once and would leave
        // the locale to later tests.
        std::setlocale(LC_NUMERIC, before.c_str());
        QCOMPARE(QByteArray::fromStdString(general), QByteArray("3.75"));
        // 1234.5 is exact in binary, so three decimals are a true tie, and it goes to the even
        // digit: 1.234, not 1.235.
        QCOMPARE(QByteArray::fromStdString(scientific), QByteArray("-1.234e+03"));
    }
};

QTEST_GUILESS_MAIN(TestDecimalText)
#include "test_decimal_text.moc"
