// The window in-process against a real quendra-sim on the test's private
// bus, when the runtime fails after the window has opened: killed, frozen or
// restarted before "Set Values" is pressed. The message boxes are answered by
// the test. Each fault must end the program with its report, in bounded time,
// and never write into a runtime the panel did not attach to.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <QtTest>
#include <memory>

#include "app/qt/form1.h"
#include "automation/dbus/dbus_lookup.h"
#include "tests/support/sim_process.h"

using testsupport::SimProcess;

namespace {

class ScriptedDialogs : public app::Dialogs {
public:
    void information(const QString&, const QString& text) override { shown << "information: " + text; }
    void error(const QString&, const QString& text) override { shown << "error: " + text; }
    QStringList shown;
};

// The window attached to the runtime, shown, with its boxes filled.
struct Panel {
    Panel()
    {
        try {
            form.Load();
            form.show();
        } catch (const app::ProgramEnd&) {
            loaded = false;
        }
    }

    // Presses "Set Values"; the milliseconds until the click was handled.
    qint64 pressSetValues()
    {
        QElapsedTimer timer;
        timer.start();
        QTest::mouseClick(form.findChild<QPushButton*>("Command1"), Qt::LeftButton);
        return timer.elapsed();
    }
    int exitCode() const { return ended.isEmpty() ? -1 : ended.first().first().toInt(); }

    automation::dbus::DBusObjectLookup lookup;
    ScriptedDialogs dialogs;
    app::Form1 form{lookup, dialogs, automation::NumberFormat{".", ","}};
    QSignalSpy ended{&form, &app::Form1::ended};
    bool loaded = true;
};

// SIGSTOP stops each of a process's threads a moment after kill() returns;
// waits until all of them have stopped, so that no call slips through first.
bool waitStopped(qint64 pid)
{
    const QDeadlineTimer deadline(5000);
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    while (!deadline.hasExpired()) {
        bool all = true;
        for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile stat(tasks.filePath(task + "/stat"));
            const QByteArray text = stat.open(QIODevice::ReadOnly) ? stat.readAll() : QByteArray();
            const qsizetype end = text.lastIndexOf(')');
            all = all && end > 0 && (text.mid(end + 2, 1) == "T" || text.mid(end + 2, 1) == "t");
        }
        if (all)
            return true;
        QThread::msleep(1);
    }
    return false;
}

const QString kGone =
    QStringLiteral("error: Run-time error '462':\n\nThe remote server machine does not exist or is unavailable");

}  // namespace

class TestPanelFaults : public QObject {
    Q_OBJECT

private slots:
    void runtimeGoneBeforeSetValues_data();
    void runtimeGoneBeforeSetValues();
    void frozenRuntimeFailsAfterTheCallTimeout();
};

void TestPanelFaults::runtimeGoneBeforeSetValues_data()
{
    QTest::addColumn<bool>("restart");
    QTest::newRow("killed") << false;
    QTest::newRow("restarted under the same class identifier") << true;
}

// A reference binds to the process that was attached; once that is gone the
// write fails with 462 at once, and a runtime started since is never written.
void TestPanelFaults::runtimeGoneBeforeSetValues()
{
    QFETCH(bool, restart);
    auto first = std::make_unique<SimProcess>();
    QVERIFY(first->waitReady());
    Panel panel;
    QVERIFY(panel.loaded);
    QCOMPARE(panel.form.findChild<QLineEdit*>("Text1")->text(), "12");
    first->kill();
    std::unique_ptr<SimProcess> second;
    if (restart) {
        second = std::make_unique<SimProcess>();
        QVERIFY(second->waitReady());
    }
    const qint64 spent = panel.pressSetValues();
    QCOMPARE(panel.exitCode(), 2);
    QCOMPARE(panel.dialogs.shown, QStringList{kGone});
    QVERIFY2(spent < 1000, qPrintable(QString("took %1 ms").arg(spent)));
    if (second) {
        QCOMPARE(second->count("call "), 0);  // not a single call reached it
        QCOMPARE(testsupport::busValue("Quendra.Document.10.1", "VAR00001"), QVariant::fromValue(qint16(12)));
    }
}

// A runtime that stops answering holds the panel no longer than the call
// timeout; the write is reported, not retried, and nothing is written.
void TestPanelFaults::frozenRuntimeFailsAfterTheCallTimeout()
{
    SimProcess sim;
    QVERIFY(sim.waitReady());
    Panel panel;
    QVERIFY(panel.loaded);
    panel.form.findChild<QLineEdit*>("Text1")->setText("99");
    sim.freeze();
    QVERIFY(waitStopped(sim.pid()));
    const qint64 spent = panel.pressSetValues();
    sim.thaw();
    QCOMPARE(panel.exitCode(), 2);
    QCOMPARE(panel.dialogs.shown.size(), 1);
    QCOMPARE(panel.dialogs.shown.first(),
             "error: Run-time error '440':\n\nAutomation error: the runtime did not answer "
             "'GetRealTimeDB' within 5 seconds");
    QVERIFY2(spent >= 4500 && spent <= 8000, qPrintable(QString("took %1 ms").arg(spent)));
    // Thawed, the runtime answers the call nobody waits for any more, and
    // holds what it held: the panel gave up before its first write.
    QCOMPARE(testsupport::busValue("Quendra.Document.10.1", "VAR00001"), QVariant::fromValue(qint16(12)));
    QCOMPARE(sim.count("call SetVariableValue"), 0);
}

QTEST_MAIN(TestPanelFaults)
#include "test_panel_faults.moc"
