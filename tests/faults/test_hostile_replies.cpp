// The bus backend and RuntimeLink against a runtime that answers late,
// never, with the wrong shape, with forged errors, or by leaving
// (hostile_runtime), on the test's private session bus.
#include <QElapsedTimer>
#include <QtTest>
#include <functional>
#include <future>
#include <vector>

#include "automation/call_bound.h"
#include "automation/dbus/dbus_lookup.h"
#include "automation/error.h"
#include "runtime_link/runtime_link.h"
#include "tests/support/doubles.h"
#include "tests/support/sim_process.h"

using automation::Variant;
using tests::support::SimProcess;

namespace {

const QString kHostile = QStringLiteral(KESMIRA_HOSTILE_RUNTIME_PATH);

struct Link {
    automation::dbus::DBusObjectLookup lookup;
    tests::support::RecordingHost host;
    runtime_link::RuntimeLink link{lookup, host, automation::NumberFormat{".", ","}};
};

struct Outcome {
    int number = 0;  // 0: no error
    QString description;
    automation::Error::Finding finding = automation::Error::Finding::None;
    Variant value;
    qint64 ms = 0;
};

Outcome run(const std::function<Variant()>& action)
{
    Outcome outcome;
    QElapsedTimer timer;
    timer.start();
    try {
        outcome.value = action();
    } catch (const automation::Error& e) {
        outcome.number = e.number();
        outcome.description = QString::fromStdString(e.description());
        outcome.finding = e.finding();
    }
    outcome.ms = timer.elapsed();
    return outcome;
}

// The operation a row names, through the link as the window makes it.
Outcome operate(runtime_link::RuntimeLink& link, const QString& operation)
{
    if (operation == "write")
        return run([&] {
            link.WriteVariable("VAR00001", 5);
            return Variant{};
        });
    return run([&] { return link.ReadVariable("VAR00001"); });
}

constexpr int kCallers = 4;

const QString kNoAnswer =
    QStringLiteral("Automation error: the runtime did not answer 'GetVariableValue' within %1 seconds")
        .arg(automation::kCallBoundSeconds);

}  // namespace

class TestHostileReplies : public QObject {
    Q_OBJECT

private slots:
    void callBound_data();
    void callBound();
    void errorReplies_data();
    void errorReplies();
    void replyShapes_data();
    void replyShapes();
    void runtimeLeavesWhileACallWaits();
    void noCallAllowsBusActivation();
};

void TestHostileReplies::callBound_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("atLeastMs");
    QTest::addColumn<int>("atMostMs");
    // A second on top of the bound, for a loaded machine.
    const int bound = int(automation::kCallBound.count());
    const int late = bound + 1000;
    QTest::newRow("answer 0.3 s inside the bound is taken")
        << QString("delay:%1").arg(bound - 300) << 0 << bound - 300 << late;
    QTest::newRow("no answer fails from the bound on") << "silent" << 440 << bound << late;
}

// The bound is measured around the one call that waits, so that its lower
// edge is exact: no call fails before the bound. Several callers wait at once,
// each on a connection of its own, so that a bound that only sometimes
// comes early is caught in one run.
void TestHostileReplies::callBound()
{
    QFETCH(QString, rule);
    QFETCH(int, number);
    QFETCH(int, atLeastMs);
    QFETCH(int, atMostMs);
    SimProcess runtime({"--on", "GetVariableValue=" + rule}, kHostile);
    QVERIFY(runtime.waitReady());
    std::vector<std::future<Outcome>> callers;
    for (int i = 0; i < kCallers; ++i)
        callers.push_back(std::async(std::launch::async, [] {
            automation::dbus::DBusObjectLookup lookup;
            const automation::ObjectRef document = lookup.getActiveObject("Quendra.Document.10.1");
            const automation::ObjectRef database = std::get<automation::ObjectRef>(document->call("GetRealTimeDB", {}));
            return run([&] { return database->call("GetVariableValue", {{std::string("VAR00001")}}); });
        }));
    for (auto& caller : callers) {
        const Outcome got = caller.get();
        QCOMPARE(got.number, number);
        if (number == 0)
            QCOMPARE(std::get<std::int16_t>(got.value), std::int16_t(12));
        else
            QCOMPARE(got.description, kNoAnswer);
        QVERIFY2(got.ms >= atLeastMs && got.ms <= atMostMs, qPrintable(QString("took %1 ms").arg(got.ms)));
    }
}

void TestHostileReplies::errorReplies_data()
{
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("description");
    // Only the bus can say that the runtime is gone; the runtime's own
    // Disconnected keeps the number, but not the advice that goes with it.
    // Only a timeout the panel measured itself is reported as one; the
    // runtime's own errors keep their name and message, whatever the name.
    QTest::newRow("NoReply from the runtime")
        << "org.freedesktop.DBus.Error.NoReply:the runtime says no reply" << 440
        << "Automation error: org.freedesktop.DBus.Error.NoReply: the runtime says no reply";
    QTest::newRow("Timeout from the runtime")
        << "org.freedesktop.DBus.Error.Timeout:the runtime timed out" << 440
        << "Automation error: org.freedesktop.DBus.Error.Timeout: the runtime timed out";
    QTest::newRow("TimedOut from the runtime") << "org.freedesktop.DBus.Error.TimedOut:late" << 440
                                               << "Automation error: org.freedesktop.DBus.Error.TimedOut: late";
    QTest::newRow("a runtime's own error")
        << "Quendra.Error.Busy:try later" << 440 << "Automation error: Quendra.Error.Busy: try later";
    QTest::newRow("an error without a message")
        << "Quendra.Error.Busy" << 440 << "Automation error: Quendra.Error.Busy: ";
    QTest::newRow("UnknownMethod") << "org.freedesktop.DBus.Error.UnknownMethod:no" << 438
                                   << "Object doesn't support this property or method";
    QTest::newRow("Disconnected") << "org.freedesktop.DBus.Error.Disconnected:gone" << 462
                                  << "The remote server machine does not exist or is unavailable";
    QTest::newRow("ServiceUnknown from the runtime") << "org.freedesktop.DBus.Error.ServiceUnknown:not me" << 462
                                                     << "The remote server machine does not exist or is unavailable";
}

void TestHostileReplies::errorReplies()
{
    QFETCH(QString, error);
    QFETCH(int, number);
    QFETCH(QString, description);
    SimProcess runtime({"--on", "GetVariableValue=error:" + error}, kHostile);
    QVERIFY(runtime.waitReady());
    Link panel;
    panel.link.Attach();
    const Outcome got = operate(panel.link, "read");
    QCOMPARE(got.number, number);
    QCOMPARE(got.description, description);
    QCOMPARE(got.finding, automation::Error::Finding::None);
    QVERIFY2(got.ms < 1000, qPrintable(QString("took %1 ms").arg(got.ms)));
}

void TestHostileReplies::replyShapes_data()
{
    QTest::addColumn<QString>("member");
    QTest::addColumn<QString>("shape");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("described");
    // One value, as a variant or bare, is an answer; none or two never are.
    // A call answered so has been carried out, which its error says; a
    // database that cannot be taken leaves the write unmade.
    QTest::newRow("variant") << "GetVariableValue"
                             << "vn"
                             << "read" << 0 << "";
    QTest::newRow("bare value") << "GetVariableValue"
                                << "n"
                                << "read" << 0 << "";
    QTest::newRow("bare text") << "GetVariableValue"
                               << "s"
                               << "read" << 0 << "";
    QTest::newRow("no value") << "GetVariableValue"
                              << ""
                              << "read" << 13 << "signature ''";
    QTest::newRow("two variants") << "GetVariableValue"
                                  << "vnvn"
                                  << "read" << 13 << "signature 'vv'";
    QTest::newRow("two bare values") << "GetVariableValue"
                                     << "nn"
                                     << "read" << 13 << "signature 'nn'";
    QTest::newRow("nested variant") << "GetVariableValue"
                                    << "vvn"
                                    << "read" << 13 << "D-Bus type 'v'";
    QTest::newRow("database path bare") << "GetRealTimeDB"
                                        << "o"
                                        << "read" << 0 << "";
    QTest::newRow("database path in a variant") << "GetRealTimeDB"
                                                << "vo"
                                                << "read" << 0 << "";
    QTest::newRow("database: no value") << "GetRealTimeDB"
                                        << ""
                                        << "read" << 13 << "signature ''";
    QTest::newRow("database: two paths") << "GetRealTimeDB"
                                         << "oo"
                                         << "read" << 13 << "signature 'oo'";
    QTest::newRow("database: a text") << "GetRealTimeDB"
                                      << "s"
                                      << "read" << 424 << "";
    QTest::newRow("write answered with a variant") << "SetVariableValue"
                                                   << "vb"
                                                   << "write" << 0 << "";
    QTest::newRow("write answered with no value") << "SetVariableValue"
                                                  << ""
                                                  << "write" << 13 << "signature ''";
    QTest::newRow("write answered twice") << "SetVariableValue"
                                          << "bb"
                                          << "write" << 13 << "signature 'bb'";
    QTest::newRow("write answered with an object") << "SetVariableValue"
                                                   << "vo"
                                                   << "write" << 13 << "Type mismatch";
    QTest::newRow("write answered with a nested variant") << "SetVariableValue"
                                                          << "vvb"
                                                          << "write" << 13 << "D-Bus type 'v'";
    QTest::newRow("write: database with no value") << "GetRealTimeDB"
                                                   << ""
                                                   << "write" << 13 << "signature ''";
}

void TestHostileReplies::replyShapes()
{
    QFETCH(QString, member);
    QFETCH(QString, shape);
    QFETCH(QString, operation);
    QFETCH(int, number);
    QFETCH(QString, described);
    SimProcess runtime({"--on", member + "=shape:" + shape}, kHostile);
    QVERIFY(runtime.waitReady());
    Link panel;
    panel.link.Attach();
    const Outcome got = operate(panel.link, operation);
    QCOMPARE(got.number, number);
    QVERIFY2(got.description.contains(described), qPrintable(got.description));
    const bool answered = number == 13 && member != "GetRealTimeDB";
    QCOMPARE(got.finding == automation::Error::Finding::AnswerNotUnderstood, answered);
    if (number == 0 && operation == "read") {
        const bool twelve = std::holds_alternative<std::int16_t>(got.value) ? std::get<std::int16_t>(got.value) == 12
                                                                            : std::get<std::string>(got.value) == "12";
        QVERIFY(twelve);
    }
}

// The bus answers for a runtime that leaves while a call waits: that is the
// runtime gone, at once, not a timeout.
void TestHostileReplies::runtimeLeavesWhileACallWaits()
{
    SimProcess runtime({"--on", "GetVariableValue=exit"}, kHostile);
    QVERIFY(runtime.waitReady());
    Link panel;
    panel.link.Attach();
    const Outcome got = operate(panel.link, "read");
    QCOMPARE(got.number, 462);
    QCOMPARE(got.finding, automation::Error::Finding::RuntimeGone);
    QVERIFY2(got.ms < 1000, qPrintable(QString("took %1 ms").arg(got.ms)));
}

// Nothing is ever started on the panel's behalf: every call it makes carries
// NO_AUTO_START, reads and writes alike.
void TestHostileReplies::noCallAllowsBusActivation()
{
    SimProcess runtime({}, kHostile);
    QVERIFY(runtime.waitReady());
    Link panel;
    panel.link.Attach();
    QCOMPARE(operate(panel.link, "read").number, 0);
    QCOMPARE(operate(panel.link, "write").number, 0);
    const QStringList calls = runtime.lines().filter(QRegularExpression("^call "));
    QCOMPARE(calls, (QStringList{"call GetRealTimeDB", "call GetVariableValue", "call GetRealTimeDB",
                                 "call SetVariableValue"}));
}

QTEST_GUILESS_MAIN(TestHostileReplies)
#include "test_hostile_replies.moc"
