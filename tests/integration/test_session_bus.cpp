// Which session bus the bus backend connects to: DBUS_SESSION_BUS_ADDRESS,
// else the socket "bus" in XDG_RUNTIME_DIR, where a systemd user session
// puts it; else none, and no runtime is found.
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <optional>

#include "automation/dbus/dbus_lookup.h"
#include "automation/error.h"
#include "tests/support/sim_process.h"

using tests::support::SimProcess;

namespace {

// Sets or unsets an environment variable, and puts it back on destruction.
class EnvironmentVariable {
public:
    EnvironmentVariable(const char* name, const std::optional<QByteArray>& value)
        : name_(name), saved_(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt)
    {
        set(value);
    }
    ~EnvironmentVariable() { set(saved_); }
    EnvironmentVariable(const EnvironmentVariable&) = delete;
    EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

private:
    void set(const std::optional<QByteArray>& value)
    {
        if (value)
            qputenv(name_, *value);
        else
            qunsetenv(name_);
    }

    const char* name_;
    std::optional<QByteArray> saved_;
};

// The socket of the test's own bus, from its address "unix:path=...,...".
QString testBusSocket()
{
    const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    const QString prefix = QStringLiteral("unix:path=");
    if (!address.startsWith(prefix))
        return {};
    return address.mid(prefix.size()).section(',', 0, 0);
}

}  // namespace

class TestSessionBus : public QObject {
    Q_OBJECT

private slots:
    void busFoundFromTheEnvironment_data();
    void busFoundFromTheEnvironment();
};

void TestSessionBus::busFoundFromTheEnvironment_data()
{
    QTest::addColumn<bool>("addressSet");  // else DBUS_SESSION_BUS_ADDRESS is unset
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("runtimeDirSet");
    QTest::addColumn<QString>("busEntry");  // what XDG_RUNTIME_DIR/bus is
    QTest::addColumn<bool>("found");
    QTest::newRow("address unset, the socket in XDG_RUNTIME_DIR") << false << "" << true << "socket" << true;
    QTest::newRow("address empty, the socket in XDG_RUNTIME_DIR") << true << "" << true << "socket" << true;
    QTest::newRow("address set, no bus in XDG_RUNTIME_DIR") << true << "test bus" << true << "none" << true;
    QTest::newRow("address unset, no bus in XDG_RUNTIME_DIR") << false << "" << true << "none" << false;
    QTest::newRow("address unset, a plain file in XDG_RUNTIME_DIR") << false << "" << true << "file" << false;
    QTest::newRow("address and XDG_RUNTIME_DIR unset") << false << "" << false << "none" << false;
}

// The stand-in serves on the test's bus; the panel's lookup, opened under
// each environment, finds it only where that environment leads to the bus.
void TestSessionBus::busFoundFromTheEnvironment()
{
    QFETCH(bool, addressSet);
    QFETCH(QString, address);
    QFETCH(bool, runtimeDirSet);
    QFETCH(QString, busEntry);
    QFETCH(bool, found);
    const QString socket = testBusSocket();
    QVERIFY2(!socket.isEmpty(), "the test's bus has no socket path");
    SimProcess sim;
    QVERIFY(sim.waitReady());
    QTemporaryDir runtimeDir;
    QVERIFY(runtimeDir.isValid());
    const QString bus = runtimeDir.filePath(QStringLiteral("bus"));
    if (busEntry == "socket")
        QVERIFY(QFile::link(socket, bus));
    if (busEntry == "file") {
        QFile plain(bus);
        QVERIFY(plain.open(QIODevice::WriteOnly));
    }
    const QByteArray testAddress = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    std::optional<automation::Error> failure;
    {
        const EnvironmentVariable addressVariable(
            "DBUS_SESSION_BUS_ADDRESS",
            addressSet ? std::optional(address == "test bus" ? testAddress : address.toUtf8()) : std::nullopt);
        const EnvironmentVariable runtimeDirVariable(
            "XDG_RUNTIME_DIR", runtimeDirSet ? std::optional(QFile::encodeName(runtimeDir.path())) : std::nullopt);
        automation::dbus::DBusObjectLookup lookup;
        try {
            const automation::ObjectRef document = lookup.getActiveObject("Quendra.Document.10.1");
            QVERIFY(document);
            document->call("GetRealTimeDB", {});
        } catch (const automation::Error& error) {
            failure = error;
        }
    }
    if (found) {
        QVERIFY2(!failure, failure ? failure->description().c_str() : "");
        QVERIFY(sim.waitForLine("call GetRealTimeDB"));
    } else {
        QVERIFY(failure);
        QCOMPARE(failure->number(), automation::errors::kServerUnavailable);
        QCOMPARE(sim.count("call "), 0);
    }
}

QTEST_GUILESS_MAIN(TestSessionBus)
#include "test_session_bus.moc"
