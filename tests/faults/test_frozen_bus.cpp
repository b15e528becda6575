// The window in-process when the session bus itself stops answering
// (SIGSTOP on a bus daemon of the test's own): at start-up, once connected,
// and while a write waits; and when the bus goes away under the window. Each case runs in a process of its own (see
// CMakeLists.txt), so that nothing connected before can stand in for the frozen bus.
#include <QtTest>
#include <chrono>
#include <thread>

#include "automation/error.h"

#include "tests/faults/panel_fixture.h"
#include "tests/support/rows.h"
#include "tests/support/sim_process.h"

using tests::support::adviceText;
using tests::support::kAbsence;
using tests::support::kBoundMs;
using tests::support::kLoadMarginMs;
using tests::support::kNoAnswer;
using tests::support::Panel;
using tests::support::PrivateBus;
using tests::support::SimProcess;
using tests::support::waitStopped;

class TestFrozenBus : public QObject {
    Q_OBJECT

private slots:
    void frozenBusAtStartIsNoRuntime();
    void busFrozenAfterConnectingCostsOneBound();
    void frozenBusDuringAWriteIsNoAnswer();
    void busGoneUnderTheWindow_data();
    void busGoneUnderTheWindow();
};

// A bus that does not answer at start-up is no bus to find a runtime on:
// the absence message comes within the call bound, not when the bus wakes.
void TestFrozenBus::frozenBusAtStartIsNoRuntime()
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
    QCOMPARE(panel.dialogs.summary(), QStringList{kAbsence});
    QVERIFY2(spent <= kBoundMs + kLoadMarginMs, qPrintable(QString("took %1 ms").arg(spent)));
}

// With the bus frozen, the runtime cannot be asked and the bus cannot say
// whether it is still there: that is no answer (440), within the bound of
// the call and of the short question after it, and not the runtime gone.
void TestFrozenBus::frozenBusDuringAWriteIsNoAnswer()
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
    QCOMPARE(panel.dialogs.summary(), QStringList{kNoAnswer});
    QVERIFY2(spent >= kBoundMs && spent <= kBoundMs + kLoadMarginMs, qPrintable(QString("took %1 ms").arg(spent)));
    QCOMPARE(sim.count("call SetVariableValue"), 0);
}

// The connection is open when the bus stops answering: the first lookup
// waits out its bound, and a bus that has failed one call of its own is not
// asked again, so the three class identifiers cost one bound, not three.
void TestFrozenBus::busFrozenAfterConnectingCostsOneBound()
{
    PrivateBus bus;
    QVERIFY(bus.running());
    Panel panel(false);
    try {
        panel.lookup.getActiveObject("Quendra.Document.10.1");  // opens the connection; no runtime yet
    } catch (const automation::Error&) {
    }
    bus.freeze();
    QVERIFY(waitStopped(bus.pid()));
    QElapsedTimer timer;
    timer.start();
    panel.load();
    const qint64 spent = timer.elapsed();
    bus.thaw();
    QCOMPARE(panel.loadEnd, 1);
    QCOMPARE(panel.dialogs.summary(), QStringList{kAbsence});
    QVERIFY2(spent >= kBoundMs && spent <= kBoundMs + kLoadMarginMs, qPrintable(QString("took %1 ms").arg(spent)));
}

void TestFrozenBus::busGoneUnderTheWindow_data()
{
    QTest::addColumn<bool>("duringTheWrite");
    QTest::addColumn<QString>("written");
    QTest::newRow("before Set Values") << false << "Nothing was written.";
    QTest::newRow("while the first write waits")
        << true
        << "Not confirmed: VAR00001 (Quendra did not answer, so it may or may not hold the new value).\n"
           "Not written: " +
               QString::fromStdString(tests::support::pathsOf(1)) + ".";
}

// The bus daemon ends (the session is going): the runtime may well still
// run, so the advice names the bus, not Quendra. A write that had gone out
// when the bus went is not confirmed; none that had not is written.
void TestFrozenBus::busGoneUnderTheWindow()
{
    QFETCH(bool, duringTheWrite);
    QFETCH(QString, written);
    PrivateBus bus;
    QVERIFY(bus.running());
    SimProcess runtime(
        duringTheWrite ? QStringList{"--on", "SetVariableValue=silent", "VAR00001=12"} : QStringList{},
        duringTheWrite ? QStringLiteral(KESMIRA_HOSTILE_RUNTIME_PATH) : QStringLiteral(KESMIRA_SIM_PATH));
    QVERIFY(runtime.waitReady());
    Panel panel;
    QVERIFY(panel.loaded);
    std::thread ending;
    if (duringTheWrite)
        ending = std::thread([pid = bus.pid()] {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            ::kill(pid_t(pid), SIGTERM);
        });
    else
        QVERIFY(bus.end());
    const qint64 spent = panel.pressSetValues();
    if (ending.joinable()) {
        ending.join();
        QVERIFY(bus.end());
    }
    QCOMPARE(panel.exitCode(), 2);
    QCOMPARE(panel.dialogs.summary(),
             QStringList{"error: Run-time error '462':\n\nThe remote server machine does not exist or is "
                         "unavailable\n\nSet Values stopped while writing VAR00001.\n" +
                         written + "\n\n" + adviceText(automation::Error::Finding::BusGone)});
    QVERIFY2(spent < 4000, qPrintable(QString("took %1 ms").arg(spent)));
    // The runtime ends with its bus. Killed while it ends, a sanitized build
    // would report that its leak check could not stop it.
    QVERIFY(runtime.waitEnded());
}

QTEST_MAIN(TestFrozenBus)
#include "test_frozen_bus.moc"
