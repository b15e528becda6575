// The watchdog's question to the bus, asked with plain system calls on the
// panel's open connection, against a bus daemon of the test's own that
// answers, or is frozen (SIGSTOP) once the question is out.
#include <QtTest>
#include <chrono>

#include "automation/dbus/bus_connection.h"
#include "automation/dbus/silent_bus_probe.h"
#include "tests/faults/panel_fixture.h"

using automation::dbus::BusConnection;
using automation::dbus::SilentBusProbe;
using tests::support::PrivateBus;
using tests::support::waitStopped;

namespace {

using Clock = std::chrono::steady_clock;

// Long enough for a running daemon to answer on this machine, loaded.
constexpr int kAnswerMs = 300;

}  // namespace

class TestSilentBusProbe : public QObject {
    Q_OBJECT

private slots:
    void verdicts_data();
    void verdicts();
};

void TestSilentBusProbe::verdicts_data()
{
    QTest::addColumn<int>("steps");
    QTest::addColumn<int>("freezeAfterStep");  // 0: never
    QTest::addColumn<bool>("lastVerdict");
    QTest::newRow("an answering bus, asked four times") << 4 << 0 << true;
    QTest::newRow("frozen once the first question is out") << 2 << 1 << false;
    QTest::newRow("frozen once the third question is out") << 4 << 3 << false;
}

// Each verdict is on what came since the question before. Once the bus has
// answered, the connection still works through libdbus: the answers to the
// probe's questions were left unread for it and are dropped, not taken for
// the answer to its own question.
void TestSilentBusProbe::verdicts()
{
    QFETCH(int, steps);
    QFETCH(int, freezeAfterStep);
    QFETCH(bool, lastVerdict);
    PrivateBus bus;
    QVERIFY(bus.running());
    BusConnection connection;
    QVERIFY(connection.connect(Clock::now() + std::chrono::seconds(5)));
    SilentBusProbe probe(connection);
    QVERIFY(probe.usable());
    for (int step = 1; step < steps; ++step) {
        QVERIFY2(probe.stillAnswers(), qPrintable(QString("step %1").arg(step)));
        if (step == freezeAfterStep) {
            bus.freeze();
            QVERIFY(waitStopped(bus.pid()));
        }
        QTest::qWait(kAnswerMs);
    }
    QCOMPARE(probe.stillAnswers(), lastVerdict);
    bus.thaw();
    QTest::qWait(kAnswerMs);
    QVERIFY(connection.answers(Clock::now() + std::chrono::seconds(5)));
}

QTEST_GUILESS_MAIN(TestSilentBusProbe)
#include "test_silent_bus_probe.moc"
