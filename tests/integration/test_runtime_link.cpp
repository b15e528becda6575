// RuntimeLink and the bus backend against real quendra-sim processes on the
// test's private session bus.
#include <QtTest>
#include <memory>
#include <vector>

#include "automation/dbus/dbus_lookup.h"
#include "automation/error.h"
#include "runtime_link/runtime_link.h"
#include "tests/support/call_bounds.h"
#include "tests/support/doubles.h"
#include "tests/support/link_cases.h"
#include "tests/support/link_failures.h"
#include "tests/support/sim_process.h"

using automation::Variant;
using tests::support::AttachOrderCase;
using tests::support::attachOrderCases;
using tests::support::Ended;
using tests::support::raisedBy;
using tests::support::SimProcess;
using tests::support::WireCase;
using tests::support::wireCases;

namespace {

// A link with its host and lookup, as the window holds them.
using Panel = tests::support::Panel<automation::dbus::DBusObjectLookup>;

// Accepts the three signed integer kinds and widens them. With any other kind the last std::get
// throws, so a text or a fraction fails the test instead of being converted.
std::int64_t asInteger(const Variant& value)
{
    if (auto* small = std::get_if<std::int16_t>(&value))
        return *small;
    if (auto* wide = std::get_if<std::int32_t>(&value))
        return *wide;
    return std::get<std::int64_t>(value);
}

}  // namespace

class TestRuntimeLink : public QObject {
    Q_OBJECT

private slots:
    void attachTriesClassIdsInOrder_data();
    void attachTriesClassIdsInOrder();
    void noRuntimeShowsOneMessageAndEnds();
    void attachThroughFailingLookups_data();
    void attachThroughFailingLookups();
    void busRefusingTheLookupIsAnError();
    void everyReadAsksForTheDatabaseAnew();
    void writePassesTheValueAsInt16();
    void wireValues_data();
    void wireValues();
    void failedCallsMapToErrorNumbers_data();
    void failedCallsMapToErrorNumbers();
    void runtimeKilledBetweenCalls();
    void restartedRuntimeIsANewObject();
    void releaseDropsTheReference();
};

// The rows carry an index into the shared case table, because a column of the case type itself
// would have to be known to Qt's type system. The test looks the case up again by that index.
void TestRuntimeLink::attachTriesClassIdsInOrder_data()
{
    QTest::addColumn<int>("index");
    for (std::size_t i = 0; i < attachOrderCases().size(); ++i)
        QTest::newRow(attachOrderCases()[i].name) << int(i);
}

void TestRuntimeLink::attachTriesClassIdsInOrder()
{
    QFETCH(int, index);
    const AttachOrderCase& row = attachOrderCases()[std::size_t(index)];
    // Each runtime holds its own class identifier, so a read tells which
    // one the link attached to.
    std::vector<std::unique_ptr<SimProcess>> sims;
    // Each simulator is ready before the next is started, and all of them stay up until the test
    // ends, so the link has the full choice when it attaches.
    for (const std::string& id : row.running) {
        const QString classId = QString::fromStdString(id);
        sims.push_back(std::make_unique<SimProcess>(QStringList{"--class-id", classId, "VAR00001=text:" + classId}));
        QVERIFY(sims.back()->waitReady());
    }
    Panel panel;
    panel.link.Attach();
    QVERIFY(panel.link.attached());
    // The host would hold the absence message if the link had given up.
    QVERIFY(panel.host.messages.empty());
    QCOMPARE(QString::fromStdString(std::get<std::string>(panel.link.ReadVariable("VAR00001"))),
             QString::fromStdString(row.winner));
}

// The test host throws Ended in place of leaving the process, which lets the test see the exit
// code.
void TestRuntimeLink::noRuntimeShowsOneMessageAndEnds()
{
    Panel panel;
    // Stays -1 if Attach() returns normally, which the comparison with 1 then reports.
    int exitCode = -1;
    try {
        panel.link.Attach();
    } catch (const Ended& ended) {
        exitCode = ended.exitCode;
    }
    QCOMPARE(exitCode, 1);
    QCOMPARE(panel.host.messages, std::vector<std::string>{std::string(runtime_link::kAbsenceMessage)});
    QVERIFY(!panel.link.attached());
}

void TestRuntimeLink::attachThroughFailingLookups_data()
{
    QTest::addColumn<int>("index");
    const auto rows = tests::support::lookupRows();
    for (std::size_t i = 0; i < rows.size(); ++i)
        QTest::newRow(rows[i].name.c_str()) << int(i);
}

void TestRuntimeLink::attachThroughFailingLookups()
{
    QFETCH(int, index);
    // attachAsInRow() describes what went wrong, or returns an empty text if the attach went as
    // the row says.
    const std::string wrong = tests::support::attachAsInRow(tests::support::lookupRows()[std::size_t(index)]);
    QVERIFY2(wrong.empty(), wrong.c_str());
}

// A bus whose policy refuses the panel's question for a name's owner may
// well have a runtime on it: that is an error to report, not no runtime.
void TestRuntimeLink::busRefusingTheLookupIsAnError()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile config(dir.filePath("bus.conf"));
    QVERIFY(config.open(QIODevice::WriteOnly));
    // The policy opens everything and then denies the single question GetNameOwner. The order
    // matters: the last rule that matches wins, so the deny has to follow the allows.
    config.write(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
    <deny send_destination="org.freedesktop.DBus" send_interface="org.freedesktop.DBus" send_member="GetNameOwner"/>
  </policy>
</busconfig>
)");
    // Flushes the text to disk before the daemon reads it.
    config.close();
    QProcess daemon;
    // With --nofork the daemon stays this process's child, so kill() below reaches it. The address
    // of its socket comes on standard output.
    daemon.start(QStringLiteral("dbus-daemon"),
                 {"--config-file=" + config.fileName(), "--nofork", "--print-address=1"});
    // The printed address is also the sign that the daemon is up, so nothing may connect before it
    // has been read.
    QVERIFY(daemon.waitForStarted() && daemon.waitForReadyRead(tests::support::boundsMs(1)));
    const QByteArray address = daemon.readLine().trimmed();
    int number = 0;
    QString description;
    QString classId;
    std::vector<std::string> messages;
    {
        // The variable has to change before the panel looks for a bus. The block ends the panel's
        // life before the daemon is killed.
        const QByteArray previous = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        Panel panel;
        try {
            panel.link.Attach();
        } catch (const runtime_link::LookupError& e) {
            number = e.number();
            description = QString::fromStdString(e.description());
            classId = QString::fromStdString(std::string(e.classId()));
        } catch (const Ended& ended) {
            // Negative, so that an exit cannot be mistaken for an error number: exit code 1
            // becomes -1, and 0 means that Attach() simply returned.
            number = -ended.exitCode;
        }
        messages = panel.host.messages;
        // Put back before the first check that follows, since a failed check leaves the function
        // at once and the later tests would look for a bus that is gone.
        qputenv("DBUS_SESSION_BUS_ADDRESS", previous);
    }
    daemon.kill();
    daemon.waitForFinished();
    QVERIFY2(messages.empty(), qPrintable(QString("exit code %1 on %2").arg(-number).arg(QString(address))));
    QCOMPARE(number, 440);
    // What follows the error's name is the daemon's own wording, so just the beginning is
    // compared.
    QVERIFY2(description.startsWith("Automation error: org.freedesktop.DBus.Error.AccessDenied: "),
             qPrintable(description));
    QCOMPARE(classId, "Quendra.Document.10.1");
}

void TestRuntimeLink::everyReadAsksForTheDatabaseAnew()
{
    SimProcess sim;
    QVERIFY(sim.waitReady());
    Panel panel;
    panel.link.Attach();
    QCOMPARE(asInteger(panel.link.ReadVariable("VAR00001")), 12);
    QCOMPARE(asInteger(panel.link.ReadVariable("VAR00002")), -5);
    // The log comes from another process and may lag behind the calls. Once the line of the last
    // call is there, those of the earlier calls are too, and the count below is complete.
    QVERIFY(sim.waitForLine("call GetVariableValue VAR00002"));
    // One request per read: a link that kept the database from the first read would show 1.
    QCOMPARE(sim.count("call GetRealTimeDB"), 2);
}

// The variable starts as an Int32 that no Int16 could hold, so the logged change shows that the
// kind comes from the written value and not from the one held before. -32768 is the lowest value
// the link can pass.
void TestRuntimeLink::writePassesTheValueAsInt16()
{
    SimProcess sim({"VAR00001=int32:40000"});
    QVERIFY(sim.waitReady());
    Panel panel;
    panel.link.Attach();
    panel.link.WriteVariable("VAR00001", -32768);
    QVERIFY(sim.waitForLine("changed VAR00001 Int32 40000 -> Int16 -32768"));
    QCOMPARE(tests::support::busValue("Quendra.Document.10.1", "VAR00001"), QVariant::fromValue(short(-32768)));
}

void TestRuntimeLink::wireValues_data()
{
    QTest::addColumn<int>("index");
    for (std::size_t i = 0; i < wireCases().size(); ++i)
        if (wireCases()[i].bus.wire)
            QTest::newRow(wireCases()[i].bus.wire) << int(i);
}

void TestRuntimeLink::wireValues()
{
    QFETCH(int, index);
    const WireCase& row = wireCases()[std::size_t(index)];
    SimProcess sim({"VAR00001=" + QString::fromStdString(row.stored)});
    QVERIFY(sim.waitReady());
    Panel panel;
    panel.link.Attach();
    const Variant value = panel.link.ReadVariable("VAR00001");
    // The kind is compared as well as the text, because values of different kinds can look the
    // same when shown.
    QCOMPARE(automation::kindName(value), row.bus.kind);
    QCOMPARE(QString::fromStdString(tests::support::shownValue(value)), QString::fromUtf8(row.bus.shown));
}

void TestRuntimeLink::failedCallsMapToErrorNumbers_data()
{
    QTest::addColumn<QStringList>("simArguments");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("described");
    QTest::addColumn<bool>("answerNotUnderstood");
    QTest::addColumn<bool>("outcomeUnknown");
    // A list of this test's own, so the row for a runtime that leaves can be added to the shared
    // ones.
    std::vector<tests::support::FailureRow> rows = tests::support::failureRows("'as'");
    // The bus says that the runtime left without answering.
    rows.push_back({"carried out, left unanswered", {"--leave-at-write", "1"}, "write VAR00001", 462, "", false, true});
    // The shared rows use standard strings; the columns need Qt types.
    for (const tests::support::FailureRow& row : rows) {
        QStringList simArguments;
        for (const std::string& argument : row.simArguments)
            simArguments << QString::fromStdString(argument);
        QTest::newRow(row.name.c_str()) << simArguments << QString::fromStdString(row.operation) << row.number
                                        << QString::fromStdString(row.described) << row.answerNotUnderstood
                                        << row.outcomeUnknown;
    }
}

void TestRuntimeLink::failedCallsMapToErrorNumbers()
{
    QFETCH(QStringList, simArguments);
    QFETCH(QString, operation);
    QFETCH(int, number);
    QFETCH(QString, described);
    QFETCH(bool, answerNotUnderstood);
    QFETCH(bool, outcomeUnknown);
    SimProcess sim(simArguments);
    QVERIFY(sim.waitReady());
    Panel panel;
    // Outside raisedBy(), so that a failure to attach is not taken for the failure the row
    // expects.
    panel.link.Attach();
    const tests::support::Raised raised =
        raisedBy([&] { tests::support::perform(panel.link, panel.lookup, operation.toStdString()); });
    const int got = raised.number;
    const QString description = QString::fromStdString(raised.description);
    QCOMPARE(got, number);
    QVERIFY2(description.contains(described), qPrintable(description));
    // Compares two truth values: rows that expect false accept any other finding.
    QCOMPARE(raised.finding == automation::Error::Finding::AnswerNotUnderstood, answerNotUnderstood);
    QCOMPARE(raised.outcomeUnknown, outcomeUnknown);
}

void TestRuntimeLink::runtimeKilledBetweenCalls()
{
    auto sim = std::make_unique<SimProcess>();
    QVERIFY(sim->waitReady());
    Panel panel;
    panel.link.Attach();
    // Shows that the link worked before the kill, so the errors below come from the runtime's end.
    panel.link.ReadVariable("VAR00001");
    sim->kill();
    // Both calls have run, the read first, before the loop starts. The second must give the same
    // answer as the first: one failure does not change what the link reports next.
    for (const tests::support::Raised& raised : {raisedBy([&] { panel.link.ReadVariable("VAR00001"); }),
                                                 raisedBy([&] { panel.link.WriteVariable("VAR00001", 1); })}) {
        QCOMPARE(raised.number, 462);
        QCOMPARE(raised.finding, automation::Error::Finding::RuntimeGone);
    }
}

void TestRuntimeLink::restartedRuntimeIsANewObject()
{
    auto first = std::make_unique<SimProcess>();
    QVERIFY(first->waitReady());
    Panel panel;
    panel.link.Attach();
    // The second simulator takes the same class identifier, so the first has to be gone before it
    // starts.
    first->kill();
    SimProcess second;
    QVERIFY(second.waitReady());
    // The link still refers to the first runtime. The write must fail and not reach the new one,
    // whose 12 would otherwise become 99.
    const tests::support::Raised raised = raisedBy([&] { panel.link.WriteVariable("VAR00001", 99); });
    QCOMPARE(raised.number, 462);
    QCOMPARE(raised.finding, automation::Error::Finding::StartedAnew);
    // The write was never sent, so there is no doubt about its outcome, unlike a runtime that
    // leaves in the middle of a write.
    QVERIFY(!raised.outcomeUnknown);
    // No call of any kind may have reached the new runtime, not even a request for its database.
    QCOMPARE(second.count("call "), 0);
    QCOMPARE(tests::support::busValue("Quendra.Document.10.1", "VAR00001"), QVariant::fromValue(short(12)));
}

void TestRuntimeLink::releaseDropsTheReference()
{
    SimProcess sim;
    QVERIFY(sim.waitReady());
    Panel panel;
    panel.link.Attach();
    panel.link.Release();
    QVERIFY(!panel.link.attached());
    // The simulator is still running, so error 91 comes from the missing reference and not from a
    // lost runtime, which gives 462.
    QCOMPARE(raisedBy([&] { panel.link.ReadVariable("VAR00001"); }).number, 91);
}

QTEST_GUILESS_MAIN(TestRuntimeLink)
#include "test_runtime_link.moc"
