#include <QtTest>
#include <string>
#include <vector>

#include "quendra_sim/command_line.h"
#include "quendra_sim/display.h"
#include "quendra_sim/usage_error.h"
#include "quendra_sim/value_syntax.h"

namespace {

// What a parse gives as output lines show it, or "usage error".
QString parsed(const QString& text)
{
    try {
        return QString::fromStdString(sim::describe(sim::parseValue(text.toStdString())));
    } catch (const sim::UsageError&) {
        return QStringLiteral("usage error");
    }
}

QString summary(const sim::Options& options)
{
    QStringList parts{QString::fromStdString(options.classId)};
    for (const auto& variable : options.variables)
        parts << QString::fromStdString(variable.path + "=" + sim::describe(variable.value));
    for (const auto& path : options.readOnly)
        parts << QString::fromStdString("ro " + path);
    parts << QString::fromStdString("answer " + sim::describe(options.setAnswer));
    if (options.help)
        parts << QStringLiteral("help");
    return parts.join(QStringLiteral(" | "));
}

QString parsedCommandLine(const QStringList& args)
{
    std::vector<std::string> list;
    for (const auto& arg : args)
        list.push_back(arg.toStdString());
    try {
        return summary(sim::parseCommandLine(list));
    } catch (const sim::UsageError&) {
        return QStringLiteral("usage error");
    }
}

}  // namespace

class TestSimValues : public QObject {
    Q_OBJECT
private slots:
    void valueSyntax_data();
    void valueSyntax();
    void shownInOutput_data();
    void shownInOutput();
    void commandLine_data();
    void commandLine();
};

void TestSimValues::valueSyntax_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    const QString bad = QStringLiteral("usage error");
    const struct {
        const char* text;
        QString expected;
    } rows[] = {
        // integers take the narrowest kind that holds them
        {"12", "Int16 12"},
        {"-32768", "Int16 -32768"},
        {"32767", "Int16 32767"},
        {"32768", "Int32 32768"},
        {"-32769", "Int32 -32769"},
        {"2147483648", "Int64 2147483648"},
        {"-9223372036854775808", "Int64 -9223372036854775808"},
        {"9223372036854775808", bad},
        {"+7", "Int16 7"},
        {"007", "Int16 7"},
        // a point or an exponent makes a Double, shown shortest round-trip
        {"3.75", "Double 3.75"},
        {"0.1", "Double 0.1"},
        {"1e3", "Double 1000"},
        {".5", "Double 0.5"},
        {"-2.5E-3", "Double -0.0025"},
        {"1e999", bad},
        // not numbers: the regional comma, half forms
        {"3,75", "Text \"3,75\""},
        {"1e", "Text \"1e\""},
        {"1.2.3", "Text \"1.2.3\""},
        {"-", "Text \"-\""},
        {"true", "Boolean true"},
        {"FALSE", "Boolean false"},
        {"yes", "Text \"yes\""},
        {"", "Text \"\""},
        {" 12", "Text \" 12\""},
        {"a\"b\\c", "Text \"a\\\"b\\\\c\""},
        // unknown or upper-case prefixes are just text
        {"http://x", "Text \"http://x\""},
        {"Text:1", "Text \"Text:1\""},
        // prefixes force the kind
        {"text:12", "Text \"12\""},
        {"text:", "Text \"\""},
        {"text:int16:5", "Text \"int16:5\""},
        {"int16:-5", "Int16 -5"},
        {"int32:5", "Int32 5"},
        {"int64:9223372036854775807", "Int64 9223372036854775807"},
        {"double:2", "Double 2"},
        {"double:inf", "Double inf"},
        {"bool:TRUE", "Boolean true"},
        {"byte:255", "Byte 255"},
        {"uint16:65535", "UInt16 65535"},
        {"uint32:4294967295", "UInt32 4294967295"},
        {"uint64:18446744073709551615", "UInt64 18446744073709551615"},
        {"array:x", "Array [\"x\"]"},
        {"array:", "Array [\"\"]"},
        // a prefixed value that does not parse or fit
        {"int16:40000", bad},
        {"int16:", bad},
        {"int16:1.5", bad},
        {"int16: 5", bad},
        {"int32:2147483648", bad},
        {"int64:9223372036854775808", bad},
        {"double:abc", bad},
        {"bool:1", bad},
        {"byte:256", bad},
        {"byte:-1", bad},
        {"uint16:65536", bad},
        {"uint64:-1", bad},
        // Null and Empty have no D-Bus form, so this stand-in refuses them
        {"null:", bad},
        {"empty:", bad},
        {"null:x", bad},
        {"Null:", "Text \"Null:\""},
    };
    for (const auto& row : rows)
        QTest::newRow(row.text) << QString::fromUtf8(row.text) << row.expected;
}

void TestSimValues::valueSyntax()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(parsed(text), expected);
}

void TestSimValues::shownInOutput_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("quoted");
    QTest::addColumn<QByteArray>("expected");
    const QByteArray x200(200, 'x');
    const QByteArray e300 = QByteArray("\xC3\xA9").repeated(150);
    QTest::newRow("path backslash raw")
        << QByteArray("ChildPrj\\VAR00001") << false << QByteArray("ChildPrj\\VAR00001");
    QTest::newRow("controls escaped")
        << QByteArray("a\nb\tc\r\x01\x7F") << false << QByteArray("a\\nb\\tc\\r\\x01\\x7F");
    QTest::newRow("text quotes escaped")
        << QByteArray("a\"b\\c\n") << true << QByteArray("\"a\\\"b\\\\c\\n\"");
    QTest::newRow("200 bytes kept") << x200 << false << x200;
    QTest::newRow("201 bytes cut") << x200 + 'y' << false << x200 + "...(201 bytes)";
    QTest::newRow("text cut after quote") << x200 + "yy" << true << '"' + x200 + "\"...(202 bytes)";
    QTest::newRow("cut on a character")
        << 'a' + e300 << false << 'a' + e300.left(198) + "...(301 bytes)";
}

void TestSimValues::shownInOutput()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, quoted);
    QFETCH(QByteArray, expected);
    const std::string input = text.toStdString();
    QCOMPARE(QByteArray::fromStdString(quoted ? sim::shownText(input) : sim::shownName(input)),
             expected);
}

void TestSimValues::commandLine_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("expected");
    const QString bad = QStringLiteral("usage error");
    const QString demo = QStringLiteral(
        "VAR00001=Int16 12 | VAR00002=Int16 -5 | ChildPrj\\VAR00001=Double 3.75 | "
        "ChildPrj\\VAR00002=Int16 7");
    const QString dflt = QStringLiteral("Quendra.Document.10.1");
    const QString yes = QStringLiteral("answer Boolean true");
    QTest::newRow("demo set") << QStringList{} << dflt + " | " + demo + " | " + yes;
    QTest::newRow("split at first =")
        << QStringList{"A=b=c"} << dflt + " | A=Text \"b=c\" | " + yes;
    QTest::newRow("later value wins")
        << QStringList{"A=1", "B=2", "A=x"} << dflt + " | B=Int16 2 | A=Text \"x\" | " + yes;
    QTest::newRow("class id") << QStringList{"--class-id", "X.Y", "A=1"}
                              << "X.Y | A=Int16 1 | " + yes;
    QTest::newRow("class id =") << QStringList{"--class-id=X.Y", "A=1"}
                                << "X.Y | A=Int16 1 | " + yes;
    QTest::newRow("read-only before its variable")
        << QStringList{"--read-only", "A", "A=1"} << dflt + " | A=Int16 1 | ro A | " + yes;
    QTest::newRow("read-only in demo set")
        << QStringList{"--read-only", "ChildPrj\\VAR00001"}
        << dflt + " | " + demo + " | ro ChildPrj\\VAR00001 | " + yes;
    QTest::newRow("set answer") << QStringList{"--set-answer", "text:maybe", "A=1"}
                                << dflt + " | A=Int16 1 | answer Text \"maybe\"";
    QTest::newRow("after --") << QStringList{"--", "--x=1"} << dflt + " | --x=Int16 1 | " + yes;
    QTest::newRow("help") << QStringList{"--help"} << dflt + " | " + demo + " | " + yes + " | help";
    QTest::newRow("read-only unknown") << QStringList{"--read-only", "B", "A=1"} << bad;
    QTest::newRow("bad set answer") << QStringList{"--set-answer", "int16:x"} << bad;
    QTest::newRow("null set answer") << QStringList{"--set-answer", "null:"} << bad;
    QTest::newRow("bad value") << QStringList{"A=byte:300"} << bad;
    QTest::newRow("no =") << QStringList{"A"} << bad;
    QTest::newRow("empty path") << QStringList{"=1"} << bad;
    QTest::newRow("missing option value") << QStringList{"--class-id"} << bad;
    QTest::newRow("unknown option") << QStringList{"--nope"} << bad;
    QTest::newRow("empty class id") << QStringList{"--class-id", ""} << bad;
    QTest::newRow("one-element class id") << QStringList{"--class-id", "Quendra"} << bad;
    QTest::newRow("empty class id element") << QStringList{"--class-id", "Quendra..1"} << bad;
}

void TestSimValues::commandLine()
{
    QFETCH(QStringList, args);
    QFETCH(QString, expected);
    QCOMPARE(parsedCommandLine(args), expected);
}

QTEST_MAIN(TestSimValues)
#include "test_sim_values.moc"
