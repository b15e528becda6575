// quendra-sim under a flood of calls from a client that then vanishes with
// most of them unanswered. Other bad input (wrong signatures, unknown
// members, odd and 1 MiB paths, a second instance) is covered call by call in
// tests/integration/test_sim_bus.cpp.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>
#include <QtTest>

#include "automation/call_bound.h"
#include "automation/dbus/bus_mapping.h"
#include "platform/linux/qt_text.h"
#include "runtime_link/contract.h"
#include "tests/support/logged_sim.h"
#include "tests/support/sim_process.h"

namespace {

namespace contract = automation::dbus;

const QString kClassId = QStringLiteral("Quendra.Document.10.1");
constexpr int kFloodCalls = 20000;

QDBusMessage setValue(const QString& path, qint16 value)
{
    auto call = QDBusMessage::createMethodCall(
        QString::fromStdString(contract::busNameForClassId(kClassId.toStdString())),
        platform::toQString(runtime_link::kRealTimeDbPath), QString(), QStringLiteral("SetVariableValue"));
    call << path << QVariant::fromValue(value);
    return QDBusConnection::sessionBus().call(call, QDBus::Block, int(automation::kCallBound.count()));
}

}  // namespace

class TestSimFlood : public QObject {
    Q_OBJECT

private slots:
    void vanishedFloodLeavesTheRuntimeServing();
};

void TestSimFlood::vanishedFloodLeavesTheRuntimeServing()
{
    tests::support::LoggedSim sim({"VAR00001=12", "ChildPrj\\VAR00001=3.75", "FloodTarget=0"}, kClassId);
    QVERIFY(sim.waitReady());
    QProcess client;
    client.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    client.start(QStringLiteral(KESMIRA_FLOOD_CLIENT_PATH), {QString::number(kFloodCalls)});
    QVERIFY(client.waitForFinished(60000));
    QCOMPARE(client.exitCode(), 0);
    QVERIFY(client.readAllStandardOutput().startsWith("vanishing"));

    // It works through what is left of the flood, answering nobody, and then
    // answers the next caller with the values it held before.
    QTRY_COMPARE_WITH_TIMEOUT(tests::support::busValue(kClassId, "VAR00001"), QVariant::fromValue(qint16(12)), 60000);
    QCOMPARE(tests::support::busValue(kClassId, "ChildPrj\\VAR00001"), QVariant(3.75));
    const QDBusMessage written = setValue("FloodTarget", -7);
    QCOMPARE(written.type(), QDBusMessage::ReplyMessage);
    QCOMPARE(tests::support::busValue(kClassId, "FloodTarget"), QVariant::fromValue(qint16(-7)));

    // The flood's bad calls were answered with errors, one line each.
    QVERIFY(sim.count("error GetVariableValue -> org.freedesktop.DBus.Error.InvalidArgs") > 0);
    QVERIFY(sim.count("error NoSuchMember -> org.freedesktop.DBus.Error.UnknownMethod") > 0);
    QVERIFY(sim.count("error GetVariableValue PPPP") > 0);
    QVERIFY(sim.count("call ") + sim.count("error ") <= kFloodCalls + 10);
    QCOMPARE(sim.terminate(), 0);
}

QTEST_GUILESS_MAIN(TestSimFlood)
#include "test_sim_flood.moc"
