// The window in-process when the session bus itself stops answering
// (SIGSTOP on a bus daemon of the test's own): at start-up, once connected,
// and while a write waits. Each case runs in a process of its own (see CMakeLists.txt),
// so that nothing connected before can stand in for the frozen bus.
#include <QtTest>

#include "automation/error.h"

#include "tests/faults/panel_fixture.h"
#include "tests/support/sim_process.h"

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

QTEST_MAIN(TestFrozenBus)
#include "test_frozen_bus.moc"
