// The window in-process when the session bus itself stops answering
// (SIGSTOP on a bus daemon of the test's own): at start-up, once connected,
// and while a write waits; and when the bus goes away under the window. Each case runs in a process of its own (see
// CMakeLists.txt), so that nothing connected before can stand in for the frozen bus.
#include <QtTest>
#include <chrono>
#include <string>
#include <thread>

#include "automation/dbus/bus_error.h"
#include "automation/dbus/bus_owners.h"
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

namespace {

// A monitor on the test's bus that sees each call of a member as the daemon
// routes it, so that the test can act once a call has gone out.
class CallWatch {
public:
    explicit CallWatch(const std::string& member)
    {
        // The bus of the moment, not the one libdbus took its session
        // bus's address from first.
        automation::dbus::BusError error;
        connection_.reset(dbus_connection_open_private(qgetenv("DBUS_SESSION_BUS_ADDRESS").constData(), error.get()));
        if (!connection_ || !dbus_bus_register(connection_.get(), error.get()))
            return;
        dbus_connection_set_exit_on_disconnect(connection_.get(), FALSE);
        const std::string rule = "type='method_call',member='" + member + "'";
        const char* rules[] = {rule.c_str()};
        const char** list = rules;
        const dbus_uint32_t flags = 0;
        automation::dbus::unique_message become(dbus_message_new_method_call(
            "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus.Monitoring", "BecomeMonitor"));
        dbus_message_append_args(become.get(), DBUS_TYPE_ARRAY, DBUS_TYPE_STRING, &list, 1, DBUS_TYPE_UINT32, &flags,
                                 DBUS_TYPE_INVALID);
        automation::dbus::unique_message reply(
            dbus_connection_send_with_reply_and_block(connection_.get(), become.get(), kBoundMs, error.get()));
        watching_ = reply != nullptr;
    }

    bool watching() const { return watching_; }

    // Whether a call came through within `within`.
    bool seen(std::chrono::milliseconds within)
    {
        const auto deadline = std::chrono::steady_clock::now() + within;
        while (std::chrono::steady_clock::now() < deadline) {
            while (DBusMessage* raw = dbus_connection_pop_message(connection_.get())) {
                const automation::dbus::unique_message message(raw);
                if (dbus_message_get_type(raw) == DBUS_MESSAGE_TYPE_METHOD_CALL)
                    return true;
            }
            if (!dbus_connection_read_write(connection_.get(), 10))
                return false;
        }
        return false;
    }

private:
    automation::dbus::unique_private_connection connection_;
    bool watching_ = false;
};

}  // namespace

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
    CallWatch writes("SetVariableValue");
    QVERIFY(writes.watching());
    std::thread ending;
    // Once the first write has reached the bus; at the end of its bound
    // if it never does, and the report then says so.
    if (duringTheWrite)
        ending = std::thread([&writes, pid = bus.pid()] {
            writes.seen(automation::kCallBound);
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
