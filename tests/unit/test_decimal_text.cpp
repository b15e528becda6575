#include <QtTest>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "automation/decimal_text.h"

namespace {

using Limits = std::numeric_limits<double>;

// Precisions the conversions use (a Single's 7, a Double's 15, and every
// digit of an exact value), and the shortest that always reads back (17).
constexpr int kPrecisions[] = {0, 1, 7, 15, 17, 780};
constexpr std::chars_format kStyles[] = {std::chars_format::scientific, std::chars_format::general};

std::string ours(double value, std::chars_format style, int precision)
{
    char buffer[800];
    const char* end = automation::decimalText(value, style, precision, buffer);
    return {static_cast<const char*>(buffer), end};
}

std::string standard(double value, std::chars_format style, int precision)
{
    char buffer[800];
    return {buffer, std::to_chars(buffer, std::end(buffer), value, style, precision).ptr};
}

// The first value, style and precision whose texts differ, or nothing.
QString firstDifference(double value)
{
    for (const std::chars_format style : kStyles)
        for (const int precision : kPrecisions)
            if (const std::string mine = ours(value, style, precision); mine != standard(value, style, precision))
                return QStringLiteral("%1 at precision %2: %3, the standard library %4")
                    .arg(value, 0, 'g', 17)
                    .arg(precision)
                    .arg(QString::fromStdString(mine), QString::fromStdString(standard(value, style, precision)));
    return {};
}

}  // namespace

class TestDecimalText : public QObject {
    Q_OBJECT

private slots:
    void asTheStandardLibrary_data()
    {
        QTest::addColumn<double>("value");
        QTest::newRow("zero") << 0.0;
        QTest::newRow("negative zero") << -0.0;
        QTest::newRow("3.75") << 3.75;
        QTest::newRow("0.1") << 0.1;
        QTest::newRow("a third") << 1.0 / 3.0;
        QTest::newRow("halfway at 15 digits") << 100000000000000.5;
        QTest::newRow("halfway at 7 digits") << 12345685.0;
        QTest::newRow("halfway below one") << 0.125;
        QTest::newRow("1e15") << 1e15;
        QTest::newRow("1e-5") << 1e-5;
        QTest::newRow("negative") << -2.5;
        QTest::newRow("largest") << Limits::max();
        QTest::newRow("smallest normal") << Limits::min();
        QTest::newRow("smallest") << Limits::denorm_min();
        QTest::newRow("a Single's largest") << double{std::numeric_limits<float>::max()};
        QTest::newRow("2^53 + 1 away") << 9007199254740993.0;
        QTest::newRow("infinity") << Limits::infinity();
        QTest::newRow("-infinity") << -Limits::infinity();
    }
    void asTheStandardLibrary()
    {
        QFETCH(double, value);
        const QString difference = firstDifference(value);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // Doubles from random bits, of every exponent, both signs.
    void asTheStandardLibraryForRandomBits()
    {
        std::mt19937_64 bits(20270104);
        for (int i = 0; i < 20000; ++i) {
            const std::uint64_t pattern = bits();
            double value;
            std::memcpy(&value, &pattern, sizeof value);
            if (std::isnan(value))
                continue;
            const QString difference = firstDifference(value);
            QVERIFY2(difference.isEmpty(), qPrintable(difference));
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
        const std::string before = std::setlocale(LC_NUMERIC, nullptr);
        QVERIFY2(std::setlocale(LC_NUMERIC, locale.constData()), "the locale is not installed (locales-all)");
        const std::string general = ours(3.75, std::chars_format::general, 15);
        const std::string scientific = ours(-1234.5, std::chars_format::scientific, 3);
        std::setlocale(LC_NUMERIC, before.c_str());
        QCOMPARE(QByteArray::fromStdString(general), QByteArray("3.75"));
        QCOMPARE(QByteArray::fromStdString(scientific), QByteArray("-1.234e+03"));
    }
};

QTEST_GUILESS_MAIN(TestDecimalText)
#include "test_decimal_text.moc"
