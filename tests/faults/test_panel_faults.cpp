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
#include <QProcess>
#include <QThread>
#include <QtTest>
#include <csignal>
#include <cstring>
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
    explicit Panel(bool loadNow = true)
    {
        if (loadNow)
            load();
    }

    void load()
    {
        try {
            form.Load();
            form.show();
        } catch (const app::ProgramEnd& end) {
            loaded = false;
            loadEnd = runtime_link::exitStatus(end.exitCode);
        }
    }
    QString text(const char* box) const { return form.findChild<QLineEdit*>(box)->text(); }
    void setText(const char* box, const QString& text) { form.findChild<QLineEdit*>(box)->setText(text); }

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
    int loadEnd = -1;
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

// A session bus of the test's own that it can freeze: a dbus-daemon whose
// address is the session bus address while it lives, for the panel and for
// every runtime started meanwhile.
class PrivateBus {
public:
    PrivateBus() : previous_(qgetenv("DBUS_SESSION_BUS_ADDRESS"))
    {
        daemon_.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address=1"});
        if (daemon_.waitForStarted() && daemon_.waitForReadyRead(5000))
            address_ = daemon_.readLine().trimmed();
        if (!address_.isEmpty())
            qputenv("DBUS_SESSION_BUS_ADDRESS", address_);
    }
    ~PrivateBus()
    {
        thaw();
        qputenv("DBUS_SESSION_BUS_ADDRESS", previous_);
        daemon_.kill();
        daemon_.waitForFinished();
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool running() const { return !address_.isEmpty(); }
    qint64 pid() const { return daemon_.processId(); }
    void freeze() const { ::kill(pid_t(pid()), SIGSTOP); }
    void thaw() const { ::kill(pid_t(pid()), SIGCONT); }

private:
    QByteArray previous_;
    QByteArray address_;
    QProcess daemon_;
};

// The process's resident memory now, and its peak since resetPeak(), in KiB.
qint64 statusKiB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').first().toLongLong();
    return 0;
}
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

const QString kNoAnswer = QStringLiteral(
    "error: Run-time error '440':\n\nAutomation error: the runtime did not answer 'GetRealTimeDB' within 5 seconds");
const QString kAbsence = QStringLiteral("information: Unable to find Quendra! Check if it's running.");

const QString kGone =
    QStringLiteral("error: Run-time error '462':\n\nThe remote server machine does not exist or is unavailable");

}  // namespace

class TestPanelFaults : public QObject {
    Q_OBJECT

private slots:
    void runtimeGoneBeforeSetValues_data();
    void runtimeGoneBeforeSetValues();
    void frozenRuntimeFailsAfterTheCallTimeout();
    void frozenBusAtStartIsNoRuntime();
    void frozenBusDuringAWriteIsNoAnswer();
    void unaskedMessagesChangeNothing_data();
    void unaskedMessagesChangeNothing();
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
    QCOMPARE(panel.dialogs.shown.first(), kNoAnswer);
    QVERIFY2(spent >= 4500 && spent <= 8000, qPrintable(QString("took %1 ms").arg(spent)));
    // Thawed, the runtime answers the call nobody waits for any more, and
    // holds what it held: the panel gave up before its first write.
    QCOMPARE(testsupport::busValue("Quendra.Document.10.1", "VAR00001"), QVariant::fromValue(qint16(12)));
    QCOMPARE(sim.count("call SetVariableValue"), 0);
}

// A bus that does not answer at start-up is no bus to find a runtime on:
// the absence message comes within the call bound, not when the bus wakes.
void TestPanelFaults::frozenBusAtStartIsNoRuntime()
{
    PrivateBus bus;
    QVERIFY(bus.running());
    bus.freeze();
    QVERIFY(waitStopped(bus.pid()));
    QElapsedTimer timer;
    timer.start();
    Panel panel;
    const qint64 spent = timer.elapsed();
    bus.thaw();
    QVERIFY(!panel.loaded);
    QCOMPARE(panel.loadEnd, 1);
    QCOMPARE(panel.dialogs.shown, QStringList{kAbsence});
    QVERIFY2(spent <= 6000, qPrintable(QString("took %1 ms").arg(spent)));
}

// With the bus frozen, the runtime cannot be asked and the bus cannot say
// whether it is still there: that is no answer (440), within the bound of
// the call and of the short question after it, and not the runtime gone.
void TestPanelFaults::frozenBusDuringAWriteIsNoAnswer()
{
    PrivateBus bus;
    QVERIFY(bus.running());
    SimProcess sim;
    QVERIFY(sim.waitReady());
    Panel panel;
    QVERIFY(panel.loaded);
    panel.setText("Text1", "99");
    bus.freeze();
    QVERIFY(waitStopped(bus.pid()));
    const qint64 spent = panel.pressSetValues();
    bus.thaw();
    QCOMPARE(panel.exitCode(), 2);
    QCOMPARE(panel.dialogs.shown, QStringList{kNoAnswer});
    QVERIFY2(spent >= 5000 && spent <= 6000, qPrintable(QString("took %1 ms").arg(spent)));
    QCOMPARE(sim.count("call SetVariableValue"), 0);
}

void TestPanelFaults::unaskedMessagesChangeNothing_data()
{
    QTest::addColumn<QString>("flood");
    QTest::addColumn<QString>("during");
    QTest::newRow("signals during Load") << "signals" << "GetRealTimeDB";
    QTest::newRow("method calls during Load") << "calls" << "GetRealTimeDB";
    QTest::newRow("signals during Set Values") << "signals" << "SetVariableValue";
    QTest::newRow("method calls during Set Values") << "calls" << "SetVariableValue";
}

// Another client floods the panel's own connection while it waits 3 s for
// a good answer. The answer is taken, every row is read or written, and the
// flood costs no memory that stays.
void TestPanelFaults::unaskedMessagesChangeNothing()
{
    QFETCH(QString, flood);
    QFETCH(QString, during);
    SimProcess runtime({"--first", during + "=delay:3000", "--flood", flood + ":3500:" + during},
                       QStringLiteral(KESMIRA_HOSTILE_RUNTIME_PATH));
    QVERIFY(runtime.waitReady());
    Panel panel(false);
    const bool writing = during == "SetVariableValue";
    if (writing)
        panel.load();
    const qint64 residentBefore = statusKiB("VmRSS:");
    resetPeak();
    if (writing) {
        for (const char* box : {"Text1", "Text2", "Text3", "Text4"})
            panel.setText(box, QString::number(box[4] - '0'));
        panel.pressSetValues();
    } else {
        panel.load();
    }
    const qint64 peakGrowthKiB = statusKiB("VmHWM:") - residentBefore;
    QVERIFY(panel.loaded);
    QCOMPARE(panel.dialogs.shown, QStringList{});
    QCOMPARE(panel.exitCode(), -1);
    const QStringList expected = writing ? QStringList{"1", "2", "3", "4"} : QStringList{"12", "-5", "4", "7"};
    QCOMPARE((QStringList{panel.text("Text1"), panel.text("Text2"), panel.text("Text3"), panel.text("Text4")}),
             expected);
    if (writing) {
        const QStringList written = runtime.lines().filter(QRegularExpression("^set "));
        QCOMPARE(written, (QStringList{"set VAR00001 1", "set VAR00002 2", "set ChildPrj\\VAR00001 3",
                                       "set ChildPrj\\VAR00002 4"}));
    }
    QVERIFY(runtime.waitForLine("flooded ", 5000));
    const QString floodLine = runtime.lines().filter(QRegularExpression("^flooded ")).first();
    QVERIFY2(floodLine.section(' ', 1).toLongLong() >= 1000, qPrintable(floodLine));
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer's quarantine holds what was freed, so memory says nothing here.
    Q_UNUSED(peakGrowthKiB);
#else
    QVERIFY2(peakGrowthKiB < 32 * 1024, qPrintable(QString("peak grew by %1 KiB").arg(peakGrowthKiB)));
#endif
}

QTEST_MAIN(TestPanelFaults)
#include "test_panel_faults.moc"
