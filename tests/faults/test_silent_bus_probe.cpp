// The watchdog's question to the bus, asked with plain system calls on the
// panel's open connection, against a bus daemon of the test's own that
// answers, or is frozen (SIGSTOP) once the question is out, or has filled
// the connection's socket with another client's signals first.
#include <sys/ioctl.h>

#include <QtTest>
#include <chrono>
#include <string>
#include <vector>

#include "automation/call_bound.h"
#include "automation/dbus/bus_connection.h"
#include "automation/dbus/bus_error.h"
#include "automation/dbus/silent_bus_probe.h"
#include "tests/faults/panel_fixture.h"

using automation::dbus::BusConnection;
using automation::dbus::SilentBusProbe;
using tests::support::PrivateBus;
using tests::support::waitStopped;

namespace {

using Clock = std::chrono::steady_clock;

// Long enough for an answer that should not come from a frozen daemon.
constexpr int kAnswerMs = 300;

int unread(const BusConnection& connection)
{
    int bytes = 0;
    return ::ioctl(connection.socket(), FIONREAD, &bytes) == 0 ? bytes : -1;
}

// Until more than `before` bytes wait on the socket: the daemon's answer to
// the question just sent has come. A call bound at most.
bool answerArrived(const BusConnection& connection, int before)
{
    const QDeadlineTimer deadline(automation::kCallBound);
    while (unread(connection) <= before) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(1);
    }
    return true;
}

// The only other connection on the test's bus than `self`.
std::string otherConnection(DBusConnection* self)
{
    automation::dbus::unique_message ask(dbus_message_new_method_call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                                      "org.freedesktop.DBus", "ListNames"));
    automation::dbus::unique_message reply(
        dbus_connection_send_with_reply_and_block(self, ask.get(), int(automation::kCallBound.count()), nullptr));
    char** names = nullptr;
    int count = 0;
    std::string other;
    if (reply && dbus_message_get_args(reply.get(), nullptr, DBUS_TYPE_ARRAY, DBUS_TYPE_STRING, &names, &count,
                                       DBUS_TYPE_INVALID)) {
        for (int i = 0; i < count; ++i)
            if (names[i][0] == ':' && std::string(names[i]) != dbus_bus_get_unique_name(self))
                other = names[i];
        dbus_free_string_array(names);
    }
    return other;
}

// Another client sends `connection` signals that nobody reads, until its
// socket holds at least `bytes`.
bool fillWithSignals(const BusConnection& connection, int bytes)
{
    automation::dbus::BusError error;
    DBusConnection* flooder = dbus_bus_get_private(DBUS_BUS_SESSION, error.get());
    if (!flooder)
        return false;
    const std::string target = otherConnection(flooder);
    const std::string payload(4096, 'x');
    const char* text = payload.c_str();
    int waiting = 0;
    const QDeadlineTimer deadline(automation::kCallBound);
    while (!target.empty() && waiting < bytes && !deadline.hasExpired()) {
        automation::dbus::unique_message signal(dbus_message_new_signal("/flood", "test.Flood", "Unasked"));
        dbus_message_set_destination(signal.get(), target.c_str());
        dbus_message_append_args(signal.get(), DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID);
        dbus_connection_send(flooder, signal.get(), nullptr);
        dbus_connection_flush(flooder);
        ::ioctl(connection.socket(), FIONREAD, &waiting);
    }
    dbus_connection_close(flooder);
    dbus_connection_unref(flooder);
    return waiting >= bytes;
}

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
    QTest::addColumn<int>("frozenAtStep");  // -1: never; the bus stops before that step's question
    QTest::addColumn<bool>("flooded");
    QTest::addColumn<bool>("lastVerdict");
    QTest::newRow("an answering bus, asked four times") << 4 << -1 << false << true;
    QTest::newRow("frozen as the first question goes out") << 2 << 1 << false << false;
    QTest::newRow("frozen as the third question goes out") << 4 << 3 << false << false;
    // A flood can fill the socket so that no answer comes through, however
    // well the bus answers: that says nothing of the bus, and is not taken
    // for its silence, even when the bus has in fact stopped as well.
    QTest::newRow("a socket filled by a flood, then frozen") << 2 << 0 << true << true;
}

// Each verdict is on what came since the question before. Once the bus has
// answered, the connection still works through libdbus: the answers to the
// probe's questions, and whatever else came, were left unread for it, and
// none is taken for the answer to its own question.
void TestSilentBusProbe::verdicts()
{
    QFETCH(int, steps);
    QFETCH(int, frozenAtStep);
    QFETCH(bool, flooded);
    QFETCH(bool, lastVerdict);
    PrivateBus bus;
    QVERIFY(bus.running());
    BusConnection connection;
    QVERIFY(connection.connect(Clock::now() + automation::kCallBound));
    SilentBusProbe probe(connection);
    QVERIFY(probe.usable());
    if (flooded)
        QVERIFY(fillWithSignals(connection, 64 * 1024));
    // The bus is stopped before the step's question goes out, not after:
    // a daemon stopped just after it may already have answered. A running
    // daemon's answer is waited for; a frozen one's is given time to show
    // that it does not come.
    for (int step = 0; step < steps; ++step) {
        if (step == frozenAtStep) {
            bus.freeze();
            QVERIFY(waitStopped(bus.pid()));
        }
        if (step == 0)
            continue;  // the first question goes out at step 1
        const int before = unread(connection);
        QVERIFY2(probe.stillAnswers(), qPrintable(QString("step %1").arg(step)));
        if (frozenAtStep >= 0 && step >= frozenAtStep)
            QTest::qWait(kAnswerMs);
        else
            QVERIFY2(answerArrived(connection, before), qPrintable(QString("no answer at step %1").arg(step)));
    }
    QCOMPARE(probe.stillAnswers(), lastVerdict);
    bus.thaw();
    QVERIFY(connection.answers(Clock::now() + automation::kCallBound));
}

QTEST_GUILESS_MAIN(TestSilentBusProbe)
#include "test_silent_bus_probe.moc"
