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
#include <QtTest>
#include <csignal>
#include <unistd.h>

#include "app/failure_text.h"
#include "app/qt/form1.h"
#include "automation/error.h"
#include "tests/support/long_value_cases.h"
#include "tests/support/memory_runtime.h"
#include "tests/support/message_cases.h"
#include "tests/support/qt_dialogs.h"
#include "tests/support/standard_error_capture.h"

using tests::support::LongValueCase;
using tests::support::longValueCases;
using tests::support::MemoryRuntime;
using tests::support::MessageCase;
using tests::support::messageCases;

namespace {

constexpr int kMiB = 1 << 20;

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
    void runtimeMessagesInTheReport_data();
    void runtimeMessagesInTheReport();
    void longMessageKeepsTheButtonOnScreen();
    void closedStandardErrorStillShowsTheReport();
};

void TestWindowFaults::longValuesAreNeverCut_data()
{
    QTest::addColumn<int>("index");
    for (std::size_t i = 0; i < longValueCases().size(); ++i)
        QTest::newRow(longValueCases()[i].name) << int(i);
}

// Row 3 holds the whole text, from the runtime or from the clipboard, and
// "Set Values" writes the number it spells.
void TestWindowFaults::longValuesAreNeverCut()
{
    QFETCH(int, index);
    const LongValueCase& row = longValueCases()[std::size_t(index)];
    const QString text = QString::fromStdString(row.text());
    MemoryRuntime runtime;
    if (!row.pasted)
        runtime.values["ChildPrj\\VAR00001"] = row.text();
    Panel panel(runtime);
    QLineEdit* row3 = panel.box("Text3");
    if (row.pasted) {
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
    QCOMPARE(std::get<std::int16_t>(runtime.values["ChildPrj\\VAR00001"]), row.written);
}

void TestWindowFaults::runtimeMessagesInTheReport_data()
{
    QTest::addColumn<int>("index");
    for (std::size_t i = 0; i < messageCases().size(); ++i)
        QTest::newRow(messageCases()[i].name.c_str()) << int(i);
}

// The same escapes in the box and on standard error, where the message is
// one line; the box cuts it, standard error has it all.
void TestWindowFaults::runtimeMessagesInTheReport()
{
    QFETCH(int, index);
    const MessageCase& row = messageCases()[std::size_t(index)];
    MemoryRuntime runtime = refusingWith(row.message);
    Panel panel(runtime);
    tests::support::StandardErrorCapture standardError;
    panel.pressSetValues();
    QCOMPARE(panel.exitCode(), 2);
    QCOMPARE(panel.dialogs.shown.size(), 1u);
    const QString& inBox = panel.dialogs.shown.front().text;
    QCOMPARE(descriptionOf(inBox), QString::fromStdString(row.inBox));
    QVERIFY(inBox.startsWith("Run-time error '440':\n\n"));
    QVERIFY(inBox.endsWith("Set Values stopped while writing VAR00001.\nNothing was written."));
    const QString logged = standardError.text();
    QCOMPARE(descriptionOf(logged), QString::fromStdString(row.logged));
    QVERIFY(logged.endsWith("Nothing was written.\n"));
}

// The real box, on a screen of 640 x 480: all of it, its button too, fits.
void TestWindowFaults::longMessageKeepsTheButtonOnScreen()
{
    MemoryRuntime runtime = refusingWith(std::string(kMiB, 'w'));
    app::qt::MessageBoxDialogs realBoxes;
    Panel panel(runtime, &realBoxes);
    QRect box;
    QRect button;
    const bool answered =
        tests::support::answerMessageBox([&] { panel.pressSetValues(); },
                                         [&](QMessageBox& shown) {
                                             box = shown.frameGeometry();
                                             if (QAbstractButton* ok = shown.button(QMessageBox::Ok))
                                                 button = QRect(ok->mapTo(&shown, QPoint(0, 0)), ok->size());
                                         });
    QVERIFY2(answered, "no message box came");
    QCOMPARE(panel.exitCode(), 2);
    QVERIFY(!box.isEmpty());
    QVERIFY2(box.width() <= 640 && box.height() <= 480,
             qPrintable(QString("the box is %1 x %2").arg(box.width()).arg(box.height())));
    QVERIFY(QRect(QPoint(0, 0), box.size()).contains(button));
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
