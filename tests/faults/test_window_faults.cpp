// The window in-process against an in-memory runtime that sends what the
// contract allows but no friendly runtime would: values far longer than a
// box, error messages of any length and with any characters. And standard
// error on a pipe that nobody reads any more. Nothing may be cut before it
// is converted, the report must stay readable, and the report must reach
// the operator whatever happens to standard error.
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest>
#include <csignal>
#include <unistd.h>

#include "app/failure_text.h"
#include "app/qt/form1.h"
#include "automation/error.h"
#include "tests/support/memory_runtime.h"
#include "tests/support/qt_dialogs.h"
#include "tests/support/standard_error_capture.h"

using tests::support::MemoryRuntime;

namespace {

constexpr int kMiB = 1 << 20;
const QString kCutMark = QStringLiteral(" [... cut here; the whole text is on standard error]");

// A loaded window, shown, whose boxes would all be written as they are.
struct Panel {
    explicit Panel(MemoryRuntime& runtime, app::qt::Dialogs* boxes = nullptr)
        : lookup(&runtime), form(lookup, boxes ? *boxes : dialogs, {".", ","})
    {
        form.Load();
        form.show();
        if (!QTest::qWaitForWindowActive(&form))
            qWarning("the window did not become active");
        box("Text4")->setText("7");
    }
    QLineEdit* box(const char* name) { return form.findChild<QLineEdit*>(name); }
    void pressSetValues() { QTest::mouseClick(form.findChild<QPushButton*>("Command1"), Qt::LeftButton); }
    int exitCode() const { return ended.isEmpty() ? -1 : ended.first().first().toInt(); }

    tests::support::MemoryLookup lookup;
    tests::support::ScriptedDialogs dialogs;
    app::qt::Form1 form;
    QSignalSpy ended{&form, &app::qt::Form1::ended};
};

// A runtime whose first write fails with a message of its own.
MemoryRuntime refusingWith(const std::string& message)
{
    MemoryRuntime runtime;
    runtime.failures.emplace("SetVariableValue VAR00001",
                             automation::errors::automationError("Quendra.Error.Busy: " + message));
    return runtime;
}

QString descriptionOf(const QString& report) { return report.split('\n').value(2); }

}  // namespace

class TestWindowFaults : public QObject {
    Q_OBJECT

private slots:
    void longValuesAreNeverCut_data();
    void longValuesAreNeverCut();
    void longMessagesAreCutInTheBoxOnly_data();
    void longMessagesAreCutInTheBoxOnly();
    void messagesAreCutByCharactersNotBytes_data();
    void messagesAreCutByCharactersNotBytes();
    void longMessageKeepsTheButtonOnScreen();
    void controlCharactersAreShownEscaped_data();
    void controlCharactersAreShownEscaped();
    void closedStandardErrorStillShowsTheReport();
};

void TestWindowFaults::longValuesAreNeverCut_data()
{
    QTest::addColumn<bool>("pasted");
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint16>("written");
    QTest::newRow("read: 40,000 zeros, then 5") << false << QString(40000, '0') + "5" << qint16(5);
    QTest::newRow("read: 1 MiB of zeros, then 5") << false << QString(kMiB - 1, '0') + "5" << qint16(5);
    QTest::newRow("pasted: 40,000 blanks, then 12") << true << QString(40000, ' ') + "12" << qint16(12);
    QTest::newRow("pasted: 1 MiB of blanks, then 12") << true << QString(kMiB - 2, ' ') + "12" << qint16(12);
}

// Row 3 holds the whole text, from the runtime or from the clipboard, and
// "Set Values" writes the number it spells.
void TestWindowFaults::longValuesAreNeverCut()
{
    QFETCH(bool, pasted);
    QFETCH(QString, text);
    QFETCH(qint16, written);
    MemoryRuntime runtime;
    if (!pasted)
        runtime.values["ChildPrj\\VAR00001"] = text.toStdString();
    Panel panel(runtime);
    QLineEdit* row3 = panel.box("Text3");
    if (pasted) {
        QApplication::clipboard()->setText(text);
        row3->setFocus();
        row3->selectAll();
        QTest::keyClick(row3, Qt::Key_V, Qt::ControlModifier);
    }
    QCOMPARE(row3->text().size(), text.size());
    QVERIFY(row3->text() == text);
    panel.pressSetValues();
    QCOMPARE(panel.exitCode(), -1);
    QVERIFY(panel.dialogs.shown.empty());
    QCOMPARE(std::get<std::int16_t>(runtime.values["ChildPrj\\VAR00001"]), written);
}

void TestWindowFaults::longMessagesAreCutInTheBoxOnly_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("cut");
    // The description starts with "Automation error: Quendra.Error.Busy: "
    // (38 characters) before the runtime's own message.
    QTest::newRow("just fits") << 500 - 38 << false;
    QTest::newRow("one over") << 501 - 38 << true;
    QTest::newRow("2 KB") << 2048 << true;
    QTest::newRow("1 MiB") << kMiB << true;
}

void TestWindowFaults::longMessagesAreCutInTheBoxOnly()
{
    QFETCH(int, length);
    QFETCH(bool, cut);
    std::string message;
    for (int i = 0; i < length; ++i)
        message += char('a' + i % 26);
    MemoryRuntime runtime = refusingWith(message);
    Panel panel(runtime);
    tests::support::StandardErrorCapture standardError;
    panel.pressSetValues();
    QCOMPARE(panel.exitCode(), 2);
    QCOMPARE(panel.dialogs.shown.size(), 1u);
    const QString whole = "Automation error: Quendra.Error.Busy: " + QString::fromStdString(message);
    const QString inBox = descriptionOf(panel.dialogs.shown.front().text);
    QCOMPARE(inBox, cut ? whole.left(500) + kCutMark : whole);
    QVERIFY(panel.dialogs.shown.front().text.startsWith("Run-time error '440':\n\n"));
    QVERIFY(
        panel.dialogs.shown.front().text.endsWith("Set Values stopped while writing VAR00001.\nNothing was written."));
    const QString logged = standardError.text();
    QCOMPARE(descriptionOf(logged), whole);
    QVERIFY(logged.endsWith("Nothing was written.\n"));
}

void TestWindowFaults::messagesAreCutByCharactersNotBytes_data()
{
    QTest::addColumn<QByteArray>("character");  // one character, or one byte that is not UTF-8
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("shown");  // how the report shows it
    QTest::addColumn<bool>("cut");
    // The description starts with 38 characters before the runtime's message.
    const int room = 500 - 38;
    QTest::newRow("two-byte letters that just fit") << QByteArray("\u00E9") << room << "\u00E9" << false;
    QTest::newRow("two-byte letters, one over") << QByteArray("\u00E9") << room + 1 << "\u00E9" << true;
    QTest::newRow("three-byte characters") << QByteArray("\u4F60") << 2048 << "\u4F60" << true;
    QTest::newRow("four-byte characters") << QByteArray("\U0001D11E") << 2048 << "\U0001D11E" << true;
    QTest::newRow("an escape counts once") << QByteArray("\n") << 2048 << "\\n" << true;
    QTest::newRow("a stray byte counts once") << QByteArray("\xFF") << 2048 << "\\xFF" << true;
}

// The box cuts after 500 characters, whatever their length in bytes or as
// shown; standard error has them all.
void TestWindowFaults::messagesAreCutByCharactersNotBytes()
{
    QFETCH(QByteArray, character);
    QFETCH(int, count);
    QFETCH(QString, shown);
    QFETCH(bool, cut);
    MemoryRuntime runtime = refusingWith(character.repeated(count).toStdString());
    Panel panel(runtime);
    tests::support::StandardErrorCapture standardError;
    panel.pressSetValues();
    QCOMPARE(panel.dialogs.shown.size(), 1u);
    const QString prefix = QStringLiteral("Automation error: Quendra.Error.Busy: ");
    const QString inBox = cut ? prefix + shown.repeated(500 - 38) + kCutMark : prefix + shown.repeated(count);
    QCOMPARE(descriptionOf(panel.dialogs.shown.front().text), inBox);
    QCOMPARE(descriptionOf(standardError.text()), prefix + shown.repeated(count));
}

// The real box, on a screen of 640 x 480: all of it, its button too, fits.
void TestWindowFaults::longMessageKeepsTheButtonOnScreen()
{
    MemoryRuntime runtime = refusingWith(std::string(kMiB, 'w'));
    app::qt::MessageBoxDialogs realBoxes;
    Panel panel(runtime, &realBoxes);
    QRect box;
    QRect button;
    QTimer answer;
    connect(&answer, &QTimer::timeout, this, [&] {
        auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!shown)
            return;
        answer.stop();
        box = shown->frameGeometry();
        QAbstractButton* ok = shown->button(QMessageBox::Ok);
        button = QRect(ok->mapTo(shown, QPoint(0, 0)), ok->size());
        ok->click();
    });
    answer.start(10);
    panel.pressSetValues();
    QCOMPARE(panel.exitCode(), 2);
    QVERIFY(!box.isEmpty());
    QVERIFY2(box.width() <= 640 && box.height() <= 480,
             qPrintable(QString("the box is %1 x %2").arg(box.width()).arg(box.height())));
    QVERIFY(QRect(QPoint(0, 0), box.size()).contains(button));
}

void TestWindowFaults::controlCharactersAreShownEscaped_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("line breaks") << QByteArray("one\ntwo\r\nthree") << "one\\ntwo\\r\\nthree";
    QTest::newRow("tab, escape, delete") << QByteArray("a\tb\x1B[31mc\x7F") << "a\\tb\\x1B[31mc\\x7F";
    QTest::newRow("right-to-left override") << QByteArray("evil\u202Etxt.exe") << "evil\\u202Etxt.exe";
    QTest::newRow("isolates and marks") << QByteArray("\u2067x\u2069\u200F\u061C") << "\\u2067x\\u2069\\u200F\\u061C";
    QTest::newRow("other line separators") << QByteArray("a\u0085b\u2028c\u2029d") << "a\\u0085b\\u2028c\\u2029d";
    QTest::newRow("C1 controls") << QByteArray("\u0080\u009F") << "\\u0080\\u009F";
    QTest::newRow("bytes that are not UTF-8") << QByteArray("a\xFF\xC0\x80z") << "a\\xFF\\xC0\\x80z";
    QTest::newRow("text in any script is kept") << QByteArray("Grüße, שלום, 你好") << "Grüße, שלום, 你好";
}

// The same escapes in the box and on standard error, where the message is
// one line.
void TestWindowFaults::controlCharactersAreShownEscaped()
{
    QFETCH(QByteArray, message);
    QFETCH(QString, shown);
    MemoryRuntime runtime = refusingWith(message.toStdString());
    Panel panel(runtime);
    tests::support::StandardErrorCapture standardError;
    panel.pressSetValues();
    QCOMPARE(panel.dialogs.shown.size(), 1u);
    const QString expected = "Automation error: Quendra.Error.Busy: " + shown;
    QCOMPARE(descriptionOf(panel.dialogs.shown.front().text), expected);
    QCOMPARE(descriptionOf(standardError.text()), expected);
}

// With the default action of SIGPIPE, which ends a process that writes to a
// pipe without a reader: the report is written, fails, and the box is shown.
void TestWindowFaults::closedStandardErrorStillShowsTheReport()
{
    int ends[2];
    QCOMPARE(::pipe(ends), 0);
    ::close(ends[0]);
    const auto previousAction = std::signal(SIGPIPE, SIG_DFL);
    std::fflush(stderr);
    const int saved = ::dup(2);
    ::dup2(ends[1], 2);
    ::close(ends[1]);
    MemoryRuntime runtime = refusingWith(std::string(100000, 'x'));
    Panel panel(runtime);
    panel.pressSetValues();
    ::dup2(saved, 2);
    ::close(saved);
    std::signal(SIGPIPE, previousAction);
    QCOMPARE(panel.exitCode(), 2);
    QCOMPARE(panel.dialogs.shown.size(), 1u);
    QVERIFY(panel.dialogs.shown.front().text.startsWith("Run-time error '440':\n\n"));
}

QTEST_MAIN(TestWindowFaults)
#include "test_window_faults.moc"
