/*
 * Checks the simulator's text handling and variable lookup: parsing of values, escaping of output,
 * parsing of arguments and variables files, and finding paths in a large set. Parse results are
 * turned into one line of text by the helpers below, with a UsageError turned into text as well,
 * so that accepted and refused input can share a table and a single comparison. The variables file
 * cases pass through the same argument parser, with a temporary file's name put in place of a
 * marker. The last test skips parsing and builds the runtime directly from options.
 */
#include <QtTest>
#include <string>
#include <vector>

#include "quendra_sim/command_line.h"
#include "quendra_sim/runtime.h"
#include "quendra_sim/shown_text.h"
#include "quendra_sim/usage_error.h"
#include "quendra_sim/value_syntax.h"

namespace {

// What a parse gives as output lines show it, or "usage error".
QString parsed(const QString& text)
{
    // Only UsageError becomes text. Another exception leaves the helper and fails the test, so a
    // row expecting a usage error cannot pass by some other failure.
    try {
        return QString::fromStdString(quendra_sim::describe(quendra_sim::parseValue(text.toStdString())));
    } catch (const quendra_sim::UsageError&) {
        return QStringLiteral("usage error");
    }
}

// Joins the options in a fixed order: class id, variables, read-only paths and the answer to a
// write, then the parts that appear only when set. Thus --read-only A A=1 gives the variable first
// and "ro A" after it, whatever the order of the arguments. The expected strings in the tables
// depend on this order and on the " | " between parts.
QString summary(const quendra_sim::Options& options)
{
    QStringList parts{QString::fromStdString(options.classId)};
    for (const auto& variable : options.variables)
        parts << QString::fromStdString(variable.path + "=" + quendra_sim::describe(variable.value));
    for (const auto& path : options.readOnly)
        parts << QString::fromStdString("ro " + path);
    parts << QString::fromStdString("answer " + quendra_sim::describe(options.setAnswer));
    if (options.holdFirstWriteMs > 0)
        parts << QStringLiteral("hold %1 ms").arg(options.holdFirstWriteMs);
    if (options.leaveAtWrite != 0)
        parts << QStringLiteral("leave at write %1").arg(options.leaveAtWrite);
    if (options.help)
        parts << QStringLiteral("help");
    return parts.join(QStringLiteral(" | "));
}

// The summary of a parse, or "usage error", with the reason when asked for.
QString parsedCommandLine(const QStringList& args, bool withReason = false)
{
    // The list starts with the first real argument; no program name is put in front of it.
    std::vector<std::string> list;
    for (const auto& arg : args)
        list.push_back(arg.toStdString());
    try {
        return summary(quendra_sim::parseCommandLine(list));
    } catch (const quendra_sim::UsageError& error) {
        return withReason ? "usage error: " + QString::fromUtf8(error.what()) : QStringLiteral("usage error");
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
    void variablesFile_data();
    void variablesFile();
    void runtimeFindsEveryPath();
};

// Many rows sit on both sides of a limit: 32767 is an Int16 and 32768 an Int32. Text that is no
// number at all falls back to Text, as "1e" does, but a number too large is refused: 1e999, or
// 9223372036854775808, one above the Int64 range, which becomes neither a Double nor a UInt64.
// After a known prefix there is no fallback to Text, so int16:1.5 is refused.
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
        // Null, Empty, Error and Object have no D-Bus form, so this
        // stand-in refuses them
        {"null:", bad},
        {"empty:", bad},
        {"error:", bad},
        {"object:", bad},
        {"null:x", bad},
        {"Null:", "Text \"Null:\""},
    };
    // The input doubles as the row's tag, so a failure names the text that caused it.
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
    // é takes two bytes in UTF-8, so this is 150 characters in 300 bytes.
    const QByteArray e300 = QByteArray("\xC3\xA9").repeated(150);
    QTest::newRow("path backslash raw") << QByteArray("ChildPrj\\VAR00001") << false
                                        << QByteArray("ChildPrj\\VAR00001");
    QTest::newRow("controls escaped") << QByteArray("a\nb\tc\r\x01\x7F") << false
                                      << QByteArray("a\\nb\\tc\\r\\x01\\x7F");
    // A quoted text has its backslashes doubled and its quotes escaped; the unquoted path above
    // keeps its backslash as it is.
    QTest::newRow("text quotes escaped") << QByteArray("a\"b\\c\n") << true << QByteArray("\"a\\\"b\\\\c\\n\"");
    QTest::newRow("200 bytes kept") << x200 << false << x200;
    // The limit is 200 bytes of input, and the marker gives the full length. One byte over
    // therefore yields a longer output than the input was.
    QTest::newRow("201 bytes cut") << x200 + 'y' << false << x200 + "...(201 bytes)";
    // The quotes do not count towards the 200 bytes, and the marker stands outside them, so it
    // cannot be taken for part of the text.
    QTest::newRow("text cut after quote") << x200 + "yy" << true << '"' + x200 + "\"...(202 bytes)";
    // After the "a" each é starts at an odd offset, so a cut at byte 200 would split the hundredth
    // one. The cut moves back to 199 bytes: the "a" and 99 characters of two bytes, which is
    // left(198).
    QTest::newRow("cut on a character") << 'a' + e300 << false << 'a' + e300.left(198) + "...(301 bytes)";
    // Line readers that honour Unicode end lines at NEL and at the line and
    // paragraph separators too; the C1 controls move terminals.
    QTest::newRow("C1 controls escaped") << QByteArray(
                                                "a\xC2\x80"
                                                "b\xC2\x85"
                                                "c\xC2\x9F")
                                         << false << QByteArray("a\\u0080b\\u0085c\\u009F");
    // The literals are split because a hex escape takes in every hex digit that follows it: \xA8
    // directly before b would be read as one escape.
    QTest::newRow("separators escaped") << QByteArray(
                                               "a\xE2\x80\xA8"
                                               "b\xE2\x80\xA9")
                                        << true << QByteArray("\"a\\u2028b\\u2029\"");
    // These have no short form here as \n, \t and \r do, so they appear as hex bytes.
    QTest::newRow("vertical controls escaped")
        << QByteArray("\v\f\x1C\x1D\x1E") << false << QByteArray("\\x0B\\x0C\\x1C\\x1D\\x1E");
    // Includes the neighbours of the escaped ranges: U+00A0 comes right after the C1 controls and
    // U+2027 right before the line separator U+2028. Characters of two, three and four bytes are
    // all represented.
    QTest::newRow("printable non-ASCII kept")
        << QByteArray("\xC2\xA0\xC3\xA9\xE2\x82\xAC\xE2\x80\xA7\xF0\x9F\x98\x80") << false
        << QByteArray("\xC2\xA0\xC3\xA9\xE2\x82\xAC\xE2\x80\xA7\xF0\x9F\x98\x80");
    // Bytes that are not UTF-8: a raw NEL byte is a line end to a Latin-1 reader.
    QTest::newRow("stray bytes escaped") << QByteArray(
                                                "a\x85"
                                                "b\xC2")
                                         << false << QByteArray("a\\x85b\\xC2");
    // C0 8A is a line feed spelled in two bytes, and ED A0 80 encodes the surrogate U+D800.
    // Neither is valid UTF-8, so each byte is escaped on its own.
    QTest::newRow("overlong and surrogate escaped")
        << QByteArray("\xC0\x8A\xED\xA0\x80") << false << QByteArray("\\xC0\\x8A\\xED\\xA0\\x80");
    // E0 9F BF would be U+07FF, the highest code point that three bytes encode needlessly, and ED
    // BF BF is U+DFFF. They mark the far ends of the two invalid ranges.
    QTest::newRow("three-byte overlong and the last surrogate escaped")
        << QByteArray("\xE0\x9F\xBF\xED\xBF\xBF") << false << QByteArray("\\xE0\\x9F\\xBF\\xED\\xBF\\xBF");
}

void TestSimValues::shownInOutput()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, quoted);
    QFETCH(QByteArray, expected);
    const std::string input = text.toStdString();
    QCOMPARE(QByteArray::fromStdString(quoted ? quendra_sim::shownText(input) : quendra_sim::shownName(input)),
             expected);
}

void TestSimValues::commandLine_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("expected");
    const QString bad = QStringLiteral("usage error");
    // What the demo set holds is the stand-in's to say (the tests that run it
    // read its values); these rows are about when it is served.
    QStringList demoParts;
    for (const auto& variable : quendra_sim::demoVariables())
        demoParts << QString::fromStdString(variable.path + "=" + quendra_sim::describe(variable.value));
    const QString demo = demoParts.join(QStringLiteral(" | "));
    const QString dflt = QStringLiteral("Quendra.Document.10.1");
    const QString yes = QStringLiteral("answer Boolean true");
    QTest::newRow("demo set") << QStringList{} << dflt + " | " + demo + " | " + yes;
    QTest::newRow("split at first =") << QStringList{"A=b=c"} << dflt + " | A=Text \"b=c\" | " + yes;
    // The later value also takes the later place: A was given first, yet it is listed after B.
    QTest::newRow("later value wins") << QStringList{"A=1", "B=2", "A=x"}
                                      << dflt + " | B=Int16 2 | A=Text \"x\" | " + yes;
    QTest::newRow("class id") << QStringList{"--class-id", "X.Y", "A=1"} << "X.Y | A=Int16 1 | " + yes;
    QTest::newRow("class id =") << QStringList{"--class-id=X.Y", "A=1"} << "X.Y | A=Int16 1 | " + yes;
    // The path is checked against the variables only once all arguments are read, so the option
    // may come first. A path that is still unknown then is refused, as the row with B and A=1
    // shows.
    QTest::newRow("read-only before its variable")
        << QStringList{"--read-only", "A", "A=1"} << dflt + " | A=Int16 1 | ro A | " + yes;
    // An option alone does not count as giving variables, so the demo set is still served, and the
    // read-only path is looked up in it.
    QTest::newRow("read-only in demo set") << QStringList{"--read-only", "ChildPrj\\VAR00001"}
                                           << dflt + " | " + demo + " | ro ChildPrj\\VAR00001 | " + yes;
    QTest::newRow("set answer") << QStringList{"--set-answer", "text:maybe", "A=1"}
                                << dflt + " | A=Int16 1 | answer Text \"maybe\"";
    // Without the "--" an argument that starts with dashes is taken as an option; after it, the
    // same text is a path and a value.
    QTest::newRow("after --") << QStringList{"--", "--x=1"} << dflt + " | --x=Int16 1 | " + yes;
    QTest::newRow("hold first write") << QStringList{"--hold-first-write=2500", "A=1"}
                                      << dflt + " | A=Int16 1 | " + yes + " | hold 2500 ms";
    QTest::newRow("hold of no time") << QStringList{"--hold-first-write", "0"} << bad;
    QTest::newRow("help") << QStringList{"--help"} << dflt + " | " + demo + " | " + yes + " | help";
    QTest::newRow("read-only unknown") << QStringList{"--read-only", "B", "A=1"} << bad;
    QTest::newRow("bad set answer") << QStringList{"--set-answer", "int16:x"} << bad;
    QTest::newRow("null set answer") << QStringList{"--set-answer", "null:"} << bad;
    // This table compares without the reason, so a refused row pins only that a usage error is
    // raised, not which one.
    QTest::newRow("freeze after writes") << QStringList{"--freeze-after-writes", "1"} << bad;
    QTest::newRow("reject calls") << QStringList{"--reject-calls"} << bad;
    QTest::newRow("renew after reads") << QStringList{"--renew-after-reads", "1"} << bad;
    QTest::newRow("deferred errors") << QStringList{"--deferred-errors"} << bad;
    QTest::newRow("no real-time db") << QStringList{"--no-real-time-db"} << bad;
    QTest::newRow("leave at write") << QStringList{"--leave-at-write=3"}
                                    << dflt + " | " + demo + " | " + yes + " | leave at write 3";
    // Writes are counted from 1. Zero is what the summary takes for "not set", so as an argument
    // it is refused.
    QTest::newRow("leave at write 0") << QStringList{"--leave-at-write", "0"} << bad;
    QTest::newRow("bad value") << QStringList{"A=byte:300"} << bad;
    QTest::newRow("no =") << QStringList{"A"} << bad;
    QTest::newRow("empty path") << QStringList{"=1"} << bad;
    QTest::newRow("missing option value") << QStringList{"--class-id"} << bad;
    QTest::newRow("unknown option") << QStringList{"--nope"} << bad;
    // A class id needs at least two elements between dots, none of them empty: X.Y passes, Quendra
    // and Quendra..1 do not.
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

void TestSimValues::variablesFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("args");  // "FILE" stands for the file's name
    QTest::addColumn<QString>("expected");  // "FILE" again stands for it
    const QString head = QStringLiteral("Quendra.Document.10.1 | ");
    const QString tail = QStringLiteral(" | answer Boolean true");
    const QStringList file{"--variables", "FILE"};
    // The arguments come last here, but the columns are content, args, expected; the lambda puts
    // them in that order.
    const auto row = [&](const char* tag, const QByteArray& content, const QString& expected, const QStringList& args) {
        QTest::newRow(tag) << content << args << expected;
    };
    // For files that are accepted and hold at least one variable: head and tail each bring a
    // separator, so an empty list between them would leave two in a row.
    const auto served = [&](const char* tag, const QByteArray& content, const QString& variables) {
        row(tag, content, head + variables + tail, file);
    };
    served("one a line", "A=1\nB=text:x\nChildPrj\\C=3.75\n", "A=Int16 1 | B=Text \"x\" | ChildPrj\\C=Double 3.75");
    // Spaces and tabs before a # are ignored, and a line of nothing but blanks is skipped.
    served("comments and blank lines", "# values\n\n  # indented\n \t \nA=1\n", "A=Int16 1");
    served("no line end at the end", "A=1\nB=2", "A=Int16 1 | B=Int16 2");
    // The carriage return goes with the line end; left in place, it would turn the 1 into a text.
    served("CRLF line ends", "A=1\r\nB=x\r\n", "A=Int16 1 | B=Text \"x\"");
    // The mark is dropped from the start of the file, or it would become part of the first path.
    // The literal is split because A is a hex digit.
    served("byte order mark",
           "\xEF\xBB\xBF"
           "A=1\n",
           "A=Int16 1");
    // The blank before A stays in the path, and the blanks around 1 make the value a text instead
    // of an Int16.
    served("nothing else trimmed", " A= 1 \n", " A=Text \" 1 \"");
    served("a # inside a value", "A=text:#x\nB=#\n", "A=Text \"#x\" | B=Text \"#\"");
    // Lines of the file are not options, so no "--" is needed ahead of such a path.
    served("a dash starts a path", "--x=1\n", "--x=Int16 1");
    served("later line wins", "A=1\nB=2\nA=3\n", "B=Int16 2 | A=Int16 3");
    served("not UTF-8 is replaced", "A=\xFF\n", "A=Text \"\xEF\xBF\xBD\"");
    // An empty file is a runtime with no variables, not the demo set.
    row("empty file", "", "Quendra.Document.10.1" + tail, file);
    row("only comments", "# nothing\n", "Quendra.Document.10.1" + tail, file);
    // The file's lines count as if they stood where the option stands: they override the A=0
    // before it, and B=9 after it overrides theirs.
    row("in the order of the arguments", "A=1\nB=2\n", head + "A=Int16 1 | B=Int16 9" + tail,
        {"A=0", "--variables", "FILE", "B=9"});
    row("option=value form", "A=1\n", head + "A=Int16 1" + tail, {"--variables=FILE"});
    row("read-only names a file variable", "A=1\n", head + "A=Int16 1 | ro A" + tail,
        {"--read-only", "A", "--variables", "FILE"});
    // A bad line names the file and its line.
    const auto refused = [&](const char* tag, const QByteArray& content, const QString& reason) {
        row(tag, content, "usage error: " + reason, file);
    };
    refused("no =", "A=1\nA\n", "FILE:2: expected PATH=VALUE or an option, got \"A\"");
    refused("empty path", "# x\n=2\n", "FILE:2: empty variable path in \"=2\"");
    refused("bad value", "A=int16:x\n", "FILE:1: not a valid int16 value: \"x\"");
    refused("line number after CRLF", "A=1\r\n\r\nB\r\n", "FILE:3: expected PATH=VALUE or an option, got \"B\"");
    // The size is given because the array would otherwise end at its NUL byte; the six bytes are
    // A, =, a, NUL, b and the line break.
    refused("NUL byte", QByteArray("A=a\0b\n", 6), "FILE:1: a NUL byte, which no bus text can hold, in \"A=a\\x00b\"");
    // A line, or a file, beyond its bound is refused before it fills the
    // memory: an endless input ends on its first line.
    QByteArray longLine(1 << 20, 'x');
    refused("a line of exactly 1 MiB is read", "A=1\n" + longLine.replace(0, 2, "B=") + "\nC\n",
            "FILE:3: expected PATH=VALUE or an option, got \"C\"");
    refused("a line beyond 1 MiB", "A=1\n" + longLine + "y\n",
            "FILE:2: a line longer than 1 MiB, the most a --variables line may hold");
    // The content goes unused, since the arguments do not name FILE. The device yields NUL bytes
    // without a line end, and the length is what gets reported, not the NUL.
    row("an endless file", {},
        "usage error: /dev/zero:1: a line longer than 1 MiB, the most a --variables line may hold",
        {"--variables", "/dev/zero"});
    row("missing file", {}, "usage error: cannot open the --variables file \"/nonexistent/v\"",
        {"--variables", "/nonexistent/v"});
    // On Linux a folder can be opened for reading and fail only at the first read, yet the
    // expected words are those of a file that cannot be opened.
    row("a folder", {}, "usage error: cannot open the --variables file \"/\"", {"--variables", "/"});
    row("no file name", {}, "usage error: --variables needs a value", {"--variables"});
}

void TestSimValues::variablesFile()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, args);
    QFETCH(QString, expected);
    QTemporaryFile file;
    QVERIFY(file.open());
    QCOMPARE(file.write(content), content.size());
    // Closing flushes the content so that the parser can read it by name. The file stays on disk
    // until the object is destroyed at the end of the test.
    file.close();
    // Changes the fetched copy of the arguments, and replaces inside them as well, which the
    // --variables=FILE form needs.
    for (QString& arg : args)
        arg.replace(QStringLiteral("FILE"), file.fileName());
    // The reason is asked for here, so the refused rows pin the exact words along with the file
    // name and line number.
    QCOMPARE(parsedCommandLine(args, true), QString(expected).replace("FILE", file.fileName()));
}

// Enough paths that many share a first slot of the index, every path given
// twice with the later value to win, and paths that differ only at the end.
void TestSimValues::runtimeFindsEveryPath()
{
    constexpr int kCount = 20000;
    quendra_sim::Options options;
    for (int pass = 0; pass < 2; ++pass) {
        // The first pass stores -1 for each path and the second its own number, so a lookup that
        // finds the earlier entry gives -1 and fails. The cast fixes the kind as Int32, which
        // std::get below requires exactly.
        for (int i = 0; i < kCount; ++i)
            options.variables.push_back({"Prj\\V" + std::to_string(i), static_cast<std::int32_t>(pass == 0 ? -1 : i)});
    }
    // This path is the common beginning of all the others, so a comparison that stops at the
    // shorter length would confuse them.
    options.variables.push_back({"Prj\\V", std::string("short")});
    QStringList lines;
    // The callback refers to lines, which is declared first so that it outlives the runtime.
    quendra_sim::Runtime runtime(options, [&](const std::string& line) { lines << QString::fromStdString(line); });
    for (int i = 0; i < kCount; ++i) {
        const quendra_sim::Value value = runtime.getVariableValue("Prj\\V" + std::to_string(i));
        QCOMPARE(std::get<std::int32_t>(value), i);
    }
    QCOMPARE(std::get<std::string>(runtime.getVariableValue("Prj\\V")), std::string("short"));
    // Near misses: an empty path, the number just past the last one, a leading zero, a different
    // case and a trailing blank. Each must raise a Fault, so paths match byte for byte.
    for (const char* absent : {"", "Prj\\V20000", "Prj\\V01", "prj\\V1", "Prj\\V1 "})
        QVERIFY_THROWS_EXCEPTION(quendra_sim::Fault, runtime.getVariableValue(absent));
    runtime.setVariableValue("Prj\\V7", 70);
    // The write replaces the kind together with the value: V7 held an Int32 and now holds an
    // Int16. Its neighbour V8 must be unchanged.
    QCOMPARE(std::get<std::int16_t>(runtime.getVariableValue("Prj\\V7")), std::int16_t{70});
    QCOMPARE(std::get<std::int32_t>(runtime.getVariableValue("Prj\\V8")), 8);
}

QTEST_MAIN(TestSimValues)
#include "test_sim_values.moc"
