/*
 * Starts simulator processes and checks them from outside: a blocking D-Bus call goes in, then the
 * reply, the lines the simulator printed and a later read of the variable are compared. Many tests
 * share the process that initTestCase starts; tests that need other options start their own under
 * another class id, which gives it another bus name. Qt Test runs the slots in declared order
 * after initTestCase, and the shared process keeps its values and output between them. Checks of
 * the newest line therefore come before further reads, because reads print lines too.
 */
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QtTest>
#include <csignal>
#include <memory>

#include "automation/call_bound.h"
#include "automation/dbus/bus_mapping.h"
#include "platform/linux/qt_text.h"
#include "runtime_link/contract.h"
#include "tests/support/call_bounds.h"
#include "tests/support/sim_process.h"

using tests::support::SimProcess;

namespace {

using platform::toQString;

namespace contract = automation::dbus;

// The shared simulator is started without --class-id, so this has to equal the id it takes by
// default. The ready line checked in initTestCase shows whether it does.
const QString kClassId = QStringLiteral("Quendra.Document.10.1");
const QString kDoc = toQString(contract::kDocumentPath);
const QString kDb = toQString(runtime_link::kRealTimeDbPath);
// These three are the bus's standard error names, compared in full with the reply's error name and
// with the line the simulator prints.
const QString kUnknownMethod = QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod");
const QString kInvalidArgs = QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs");
const QString kUnknownObject = QStringLiteral("org.freedesktop.DBus.Error.UnknownObject");

// Goes through the contract's own mapping instead of a literal name, so calls, ownership checks
// and expected error texts here all follow a change of that mapping.
QString busName(const QString& classId) { return toQString(contract::busNameForClassId(classId.toStdString())); }

// Blocks until the reply comes or the call bound runs out; a timeout comes back as an error
// message, so callers check the reply's type or error name. An empty interface sends the call
// without one, which D-Bus allows.
QDBusMessage call(const QString& path, const QString& interface, const QString& member, const QVariantList& args,
                  const QString& classId = kClassId)
{
    auto message = QDBusMessage::createMethodCall(busName(classId), path, interface, member);
    message.setArguments(args);
    return QDBusConnection::sessionBus().call(message, QDBus::Block, int(automation::kCallBound.count()));
}

// Takes qint16 so that the value goes out as D-Bus type n. A plain int would go out as type i,
// which the simulator rejects with InvalidArgs, as the "set with int32" row shows.
QDBusMessage setValue(const QString& path, qint16 value, const QString& classId = kClassId)
{
    return call(kDb, QString(), QStringLiteral("SetVariableValue"), {path, QVariant::fromValue(value)}, classId);
}

// Values travel inside a D-Bus variant, so there are two layers to take off. A reply without
// arguments, or whose first one is not a variant, gives an invalid QVariant, which then fails the
// comparison.
QVariant unwrapped(const QDBusMessage& reply) { return reply.arguments().value(0).value<QDBusVariant>().variant(); }

// Asks the bus daemon, not the simulator, so it still gives an answer once the process is gone.
bool hasOwner(const QString& classId)
{
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(busName(classId)).value();
}

}  // namespace

// A slot whose name ends in _data fills the table for the slot of the same name without the
// ending, which then runs once per row.
class TestSimBus : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void answersWithOrWithoutInterface_data();
    void answersWithOrWithoutInterface();
    void servesEachWireType_data();
    void servesEachWireType();
    void rejectsBadCallsAndKeepsServing_data();
    void rejectsBadCallsAndKeepsServing();
    void unknownVariableNamesThePath_data();
    void unknownVariableNamesThePath();
    void readOnlyWriteFails();
    void writeChangesTheValue();
    void setAnswerIsTyped_data();
    void setAnswerIsTyped();
    void secondInstanceExitsFirstServes();
    void stopSignalReleasesTheName_data();
    void stopSignalReleasesTheName();
    void failsWithOneLine_data();
    void failsWithOneLine();
    void lostBusEndsWithOneLine();
    void servesAVariablesFile();
    void everyEventIsOneLineForAnyReader_data();
    void everyEventIsOneLineForAnyReader();

private:
    // Lives as long as the test object. Tests that use it must leave VAR00001 at 12 and Locked at
    // 9, since later checks read them; writes meant to succeed go to Scratch and W.
    std::unique_ptr<SimProcess> sim_;
};

// Qt Test runs this first, and if it fails the other tests are not run, so they may use sim_
// without a check.
void TestSimBus::initTestCase()
{
    // Without a prefix the text decides the type: 12 becomes Int16, 40000 is above 32767 and
    // becomes Int32, 1e3 becomes a Double and True a Boolean. A prefix such as byte: or uint16:
    // sets the type outright. The one-letter names, apart from W, are the rows of
    // servesEachWireType.
    sim_ = std::make_unique<SimProcess>(QStringList{"--read-only", "Locked", "VAR00001=12", "ChildPrj\\VAR00001=3.75",
                                                    "Locked=int16:9", "Scratch=0", "W=text:old", "N=-5", "I=40000",
                                                    "L=int64:5", "D=1e3", "B=True", "T=a\nb\"c", "Y=byte:7",
                                                    "Q=uint16:7", "U=uint32:7", "X=uint64:7", "A=array:x"});
    QVERIFY2(sim_->waitReady(), qPrintable(sim_->stderrText()));
    QCOMPARE(sim_->lines().value(0), "ready " + kClassId + " " + busName(kClassId));
}

// Makes six rows: three members, each called without an interface and with the one its object has.
// Both forms must give the same reply and the same printed line.
void TestSimBus::answersWithOrWithoutInterface_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("interface");
    QTest::addColumn<QString>("member");
    QTest::addColumn<QVariantList>("args");
    QTest::addColumn<QVariant>("expected");
    QTest::addColumn<QString>("line");
    const QVariant db = QVariant::fromValue(QDBusObjectPath(kDb));
    const QString dbLine = QStringLiteral("call GetRealTimeDB -> /Quendra/RealTimeDB");
    const QString getLine = QStringLiteral("call GetVariableValue ChildPrj\\VAR00001 -> Double 3.75");
    const QString setLine = QStringLiteral("call SetVariableValue Scratch 5 -> Boolean true");
    const QVariantList get{QStringLiteral("ChildPrj\\VAR00001")};
    const QVariantList set{QStringLiteral("Scratch"), QVariant::fromValue(qint16(5))};
    // The text "named" is just a flag and is never sent. Being non-empty, it makes the rows pick
    // the real interface of the object they call.
    for (const QString& interface : {QString(), QStringLiteral("named")}) {
        const bool named = !interface.isEmpty();
        const auto tag = [&](const char* what) { return QByteArray(what) + (named ? " named" : " bare"); };
        QTest::newRow(tag("GetRealTimeDB")) << kDoc << (named ? toQString(contract::kDocumentInterface) : QString())
                                            << "GetRealTimeDB" << QVariantList{} << db << dbLine;
        const QString dbInterface = named ? toQString(contract::kRealTimeDbInterface) : QString();
        QTest::newRow(tag("GetVariableValue"))
            << kDb << dbInterface << "GetVariableValue" << get << QVariant(3.75) << getLine;
        QTest::newRow(tag("SetVariableValue"))
            << kDb << dbInterface << "SetVariableValue" << set << QVariant(true) << setLine;
    }
}

void TestSimBus::answersWithOrWithoutInterface()
{
    QFETCH(QString, path);
    QFETCH(QString, interface);
    QFETCH(QString, member);
    QFETCH(QVariantList, args);
    QFETCH(QVariant, expected);
    QFETCH(QString, line);
    // The bare and the named row of a member print the same line, and output is kept between rows.
    // Comparing with the count taken before the call shows that this call printed it once,
    // whatever earlier rows left.
    const int before = sim_->count(line);
    const QDBusMessage reply = call(path, interface, member, args);
    QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
    // GetRealTimeDB returns a bare object path while the other two return a variant, so the
    // signature decides whether there is a layer to take off.
    const QVariant value = reply.signature() == "v" ? unwrapped(reply) : reply.arguments().value(0);
    if (expected.metaType() == QMetaType::fromType<QDBusObjectPath>())
        QCOMPARE(value.value<QDBusObjectPath>().path(), expected.value<QDBusObjectPath>().path());
    else
        QCOMPARE(value, expected);
    QCOMPARE(sim_->count(line), before + 1);
}

// Each row names a variable set in initTestCase, the D-Bus type code its value must carry and the
// way the simulator prints it.
void TestSimBus::servesEachWireType_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("signature");
    QTest::addColumn<QVariant>("expected");
    QTest::addColumn<QString>("shown");
    QTest::newRow("int16") << "N" << QByteArray("n") << QVariant::fromValue(qint16(-5)) << "Int16 -5";
    QTest::newRow("int32") << "I" << QByteArray("i") << QVariant(40000) << "Int32 40000";
    QTest::newRow("int64") << "L" << QByteArray("x") << QVariant::fromValue(qlonglong(5)) << "Int64 5";
    QTest::newRow("double") << "D" << QByteArray("d") << QVariant(1000.0) << "Double 1000";
    QTest::newRow("bool") << "B" << QByteArray("b") << QVariant(true) << "Boolean true";
    // The value holds a real line feed and a quote. The printed form escapes both, so one event
    // stays on one line and the closing quote can be told from one in the text.
    QTest::newRow("text") << "T" << QByteArray("s") << QVariant(QStringLiteral("a\nb\"c")) << "Text \"a\\nb\\\"c\"";
    QTest::newRow("byte") << "Y" << QByteArray("y") << QVariant::fromValue(uchar(7)) << "Byte 7";
    QTest::newRow("uint16") << "Q" << QByteArray("q") << QVariant::fromValue(ushort(7)) << "UInt16 7";
    QTest::newRow("uint32") << "U" << QByteArray("u") << QVariant::fromValue(uint(7)) << "UInt32 7";
    QTest::newRow("uint64") << "X" << QByteArray("t") << QVariant::fromValue(qulonglong(7)) << "UInt64 7";
    QTest::newRow("array") << "A" << QByteArray("as") << QVariant(QStringList{"x"}) << "Array [\"x\"]";
}

void TestSimBus::servesEachWireType()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, signature);
    QFETCH(QVariant, expected);
    QFETCH(QString, shown);
    const QDBusMessage reply = call(kDb, QString(), QStringLiteral("GetVariableValue"), {path});
    QCOMPARE(reply.signature(), QStringLiteral("v"));
    const QVariant value = unwrapped(reply);
    // The type needs its own check, because Qt finds QVariants of different number types equal
    // when their values match: an Int32 7 would pass for the Byte 7 in the comparison below.
    QCOMPARE(QByteArray(QDBusMetaType::typeToSignature(value.metaType())), signature);
    QCOMPARE(value, expected);
    QCOMPARE(sim_->lines().constLast(), "call GetVariableValue " + path + " -> " + shown);
}

// The rows fall into three groups by expected error: a member the object or interface does not
// have, arguments of the wrong type or number, and a path with no object.
void TestSimBus::rejectsBadCallsAndKeepsServing_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("interface");
    QTest::addColumn<QString>("member");
    QTest::addColumn<QVariantList>("args");
    QTest::addColumn<QString>("error");
    const QString get = QStringLiteral("GetVariableValue");
    const QString set = QStringLiteral("SetVariableValue");
    const QString var = QStringLiteral("VAR00001");
    // Has the type a write needs, so the row with an extra argument can fail on the number of
    // arguments alone. 99 differs from the stored 12, so a write that got through would show in
    // the final read.
    const QVariant n = QVariant::fromValue(qint16(99));
    QTest::newRow("unknown member") << kDb << QString() << "GetVariable" << QVariantList{var} << kUnknownMethod;
    QTest::newRow("other interface") << kDb << toQString(contract::kDocumentInterface) << get << QVariantList{var}
                                     << kUnknownMethod;
    QTest::newRow("member of the other object") << kDoc << QString() << get << QVariantList{var} << kUnknownMethod;
    QTest::newRow("get with int") << kDb << QString() << get << QVariantList{1} << kInvalidArgs;
    QTest::newRow("get without args") << kDb << QString() << get << QVariantList{} << kInvalidArgs;
    // The literal 99 is an int and goes out as Int32. The number would fit an Int16, so this row
    // is refused for its type, not its size.
    QTest::newRow("set with int32") << kDb << QString() << set << QVariantList{var, 99} << kInvalidArgs;
    QTest::newRow("set without value") << kDb << QString() << set << QVariantList{var} << kInvalidArgs;
    QTest::newRow("set with extra") << kDb << QString() << set << QVariantList{var, n, n} << kInvalidArgs;
    QTest::newRow("GetRealTimeDB with arg")
        << kDoc << QString() << "GetRealTimeDB" << QVariantList{var} << kInvalidArgs;
    QTest::newRow("unknown object") << "/Quendra/Nothing" << QString() << get << QVariantList{var} << kUnknownObject;
}

void TestSimBus::rejectsBadCallsAndKeepsServing()
{
    QFETCH(QString, path);
    QFETCH(QString, interface);
    QFETCH(QString, member);
    QFETCH(QVariantList, args);
    QFETCH(QString, error);
    // Taken before the call, because earlier tests have already caused changes; the rejected call
    // must add none.
    const int changes = sim_->count("changed ");
    const QDBusMessage reply = call(path, interface, member, args);
    QCOMPARE(reply.type(), QDBusMessage::ErrorMessage);
    QCOMPARE(reply.errorName(), error);
    // Has to come before the busValue read at the end, which makes a call of its own and so adds a
    // newer line.
    QCOMPARE(sim_->lines().constLast(), "error " + member + " -> " + error);
    QCOMPARE(sim_->count("changed "), changes);
    QCOMPARE(tests::support::busValue(kClassId, "VAR00001"), QVariant::fromValue(qint16(12)));
}

// Every path is tried with a read and with a write. The shown column is the path as the printed
// line gives it, which differs from the path sent for the newline and the 1 MiB rows.
void TestSimBus::unknownVariableNamesThePath_data()
{
    QTest::addColumn<QString>("member");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("shown");
    // 1 << 20 is 1048576 characters of one byte each. The printed line keeps the first 200 and
    // then gives the full length in bytes.
    const QString big(1 << 20, 'A');
    const QString bigShown = QString(200, 'A') + "...(1048576 bytes)";
    for (const QString member : {"GetVariableValue", "SetVariableValue"}) {
        // Puts the member in front, so that the rows of the two passes have different names, such
        // as "GetVariableValue empty" and "SetVariableValue empty".
        const auto tag = [&](const char* what) { return (member + ' ' + what).toUtf8(); };
        QTest::newRow(tag("name")) << member << "Nope"
                                   << "Nope";
        // VAR00001 exists, so this row fails only if names are matched without regard to case.
        QTest::newRow(tag("other case")) << member << "var00001"
                                         << "var00001";
        QTest::newRow(tag("child")) << member << "ChildPrj\\Nope"
                                    << "ChildPrj\\Nope";
        QTest::newRow(tag("child project that does not exist")) << member << "NoSuchPrj\\VAR00001"
                                                                << "NoSuchPrj\\VAR00001";
        QTest::newRow(tag("empty")) << member << ""
                                    << "";
        QTest::newRow(tag("lone backslash")) << member << "\\"
                                             << "\\";
        QTest::newRow(tag("trailing space")) << member << "VAR00001 "
                                             << "VAR00001 ";
        QTest::newRow(tag("newline")) << member << "a\nb"
                                      << "a\\nb";
        QTest::newRow(tag("1 MiB")) << member << big << bigShown;
    }
}

void TestSimBus::unknownVariableNamesThePath()
{
    QFETCH(QString, member);
    QFETCH(QString, path);
    QFETCH(QString, shown);
    const QDBusMessage reply = member == "GetVariableValue" ? call(kDb, QString(), member, {path}) : setValue(path, 1);
    QCOMPARE(reply.errorName(), toQString(runtime_link::kUnknownVariableError));
    // The error text must carry the path whole and unescaped, even the 1 MiB one; shortening and
    // escaping apply to the printed line alone.
    QVERIFY(reply.errorMessage().contains('"' + path + '"'));
    QCOMPARE(sim_->lines().constLast(), "error " + member + " " + shown + " -> " + reply.errorName());
    QVERIFY(!tests::support::busValue(kClassId, path).isValid());  // a write made nothing
    QCOMPARE(tests::support::busValue(kClassId, "VAR00001"), QVariant::fromValue(qint16(12)));
}

void TestSimBus::readOnlyWriteFails()
{
    // Together with the read at the end, this shows that the refused write neither reported a
    // change nor replaced the 9 given at the start.
    const int changes = sim_->count("changed ");
    const QDBusMessage reply = setValue("Locked", 1);
    QCOMPARE(reply.errorName(), toQString(runtime_link::kReadOnlyError));
    QVERIFY(reply.errorMessage().contains("\"Locked\""));
    QCOMPARE(sim_->lines().constLast(), "error SetVariableValue Locked -> " + reply.errorName());
    QCOMPARE(sim_->count("changed "), changes);
    QCOMPARE(tests::support::busValue(kClassId, "Locked"), QVariant::fromValue(qint16(9)));
}

void TestSimBus::writeChangesTheValue()
{
    // The rows form a chain: each old value is what the row before wrote, and the first is the
    // text W was started with. Their order matters, and no earlier test may write W. The last row
    // writes the lowest Int16.
    const struct {
        qint16 value;
        const char* changed;
    } writes[] = {
        {42, "changed W Text \"old\" -> Int16 42"},
        {42, "changed W Int16 42 -> Int16 42"},  // an equal value is still a change
        {-32768, "changed W Int16 42 -> Int16 -32768"},
    };
    for (const auto& write : writes) {
        const QDBusMessage reply = setValue("W", write.value);
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        QCOMPARE(unwrapped(reply), QVariant(true));
        const QStringList lines = sim_->lines();
        // A write prints two lines, the change and then the call, so the change is the last but
        // one. The list is copied before busValue adds a line for its own read.
        QCOMPARE(lines.value(lines.size() - 2), QString::fromUtf8(write.changed));
        QCOMPARE(lines.constLast(), QStringLiteral("call SetVariableValue W %1 -> Boolean true").arg(write.value));
        QCOMPARE(tests::support::busValue(kClassId, "W"), QVariant::fromValue(write.value));
    }
}

// The --set-answer text follows the same typing as a variable's value: "maybe" is Text, "false" a
// Boolean, and a prefix sets the type.
void TestSimBus::setAnswerIsTyped_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QVariant>("expected");
    QTest::addColumn<QString>("shown");
    QTest::newRow("text") << "maybe" << QVariant(QStringLiteral("maybe")) << "Text \"maybe\"";
    QTest::newRow("false") << "false" << QVariant(false) << "Boolean false";
    QTest::newRow("int16") << "int16:0" << QVariant::fromValue(qint16(0)) << "Int16 0";
    QTest::newRow("array") << "array:x" << QVariant(QStringList{"x"}) << "Array [\"x\"]";
}

void TestSimBus::setAnswerIsTyped()
{
    QFETCH(QString, answer);
    QFETCH(QVariant, expected);
    QFETCH(QString, shown);
    // An id of its own lets this simulator run beside the shared one. The rows reuse it one after
    // another, so each must have given up the name before the next starts.
    const QString classId = QStringLiteral("Test.Answer.1");
    SimProcess sim({"--class-id", classId, "--set-answer", answer, "V=1"});
    QVERIFY(sim.waitReady());
    const QDBusMessage reply = setValue("V", 3, classId);
    QCOMPARE(unwrapped(reply), expected);
    QCOMPARE(sim.lines().constLast(), "call SetVariableValue V 3 -> " + shown);
    // The answer changes just what the caller is told: even when it is Boolean false, the 3 is
    // stored.
    QCOMPARE(tests::support::busValue(classId, "V"), QVariant::fromValue(qint16(3)));
}

void TestSimBus::secondInstanceExitsFirstServes()
{
    // Given no class id, it asks for the name the shared simulator already holds, and so must exit
    // with an error instead of becoming ready.
    SimProcess second({"VAR00001=1"});
    QVERIFY(!second.waitReady());
    QVERIFY(second.terminate() > 0);
    const QString err = second.stderrText();
    QCOMPARE(err.count('\n'), 1);
    QVERIFY2(err.contains(busName(kClassId)), qPrintable(err));
    // The second instance was given 1 for this variable, so reading 12 shows that the first still
    // answers.
    QCOMPARE(tests::support::busValue(kClassId, "VAR00001"), QVariant::fromValue(qint16(12)));
}

void TestSimBus::stopSignalReleasesTheName_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
}

void TestSimBus::stopSignalReleasesTheName()
{
    QFETCH(int, signal);
    const QString classId = QStringLiteral("Test.Stop.1");
    // Started without variables, which makes it serve its built-in set; the read of
    // ChildPrj\VAR00001 relies on that.
    SimProcess sim({"--class-id", classId});
    QVERIFY(sim.waitReady());
    QCOMPARE(tests::support::busValue(classId, "ChildPrj\\VAR00001"), QVariant(3.75));  // the demo set
    // Without this the wait below could pass at once on a name that was never held.
    QVERIFY(hasOwner(classId));
    ::kill(static_cast<pid_t>(sim.pid()), signal);
    // The name goes when the process drops its connection, some time after kill returns, so this
    // polls for up to one call bound.
    QTRY_VERIFY_WITH_TIMEOUT(!hasOwner(classId), tests::support::boundsMs(1));
    QCOMPARE(sim.terminate(), 0);
    QCOMPARE(sim.stderrText(), QString());
    // Starting again under the same id shows that the name can really be taken anew, not merely
    // that the bus lists no owner.
    SimProcess next({"--class-id", classId});
    QVERIFY(next.waitReady());
}

// Exit code 1 stands for a failure to reach the bus and 2 for a bad command line. The rows with
// code 2 get the working bus address, so the arguments are the one thing wrong.
void TestSimBus::failsWithOneLine_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("busAddress");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("firstLine");
    const QString bus = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    QTest::newRow("no session bus") << QStringList{} << "unix:path=/nonexistent/kesmira-bus" << 1
                                    << "quendra-sim: no session bus: ";
    // 40000 is above the Int16 limit of 32767. The same number without a prefix is accepted and
    // served as Int32, so it is the prefix that makes it an error.
    QTest::newRow("bad prefixed value") << QStringList{"A=int16:40000"} << bus << 2
                                        << "quendra-sim: not a valid int16 value: \"40000\"";
    QTest::newRow("unknown option") << QStringList{"--nope"} << bus << 2 << "quendra-sim: unknown option";
}

void TestSimBus::failsWithOneLine()
{
    QFETCH(QStringList, args);
    QFETCH(QString, busAddress);
    QFETCH(int, exitCode);
    QFETCH(QString, firstLine);
    // A plain QProcess, as the child needs its own environment. The changed address reaches the
    // child alone, and this process stays on its bus.
    QProcess process;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("DBUS_SESSION_BUS_ADDRESS", busAddress);
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(KESMIRA_SIM_PATH), args);
    QVERIFY(process.waitForFinished(tests::support::boundsMs(2)));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), exitCode);
    QCOMPARE(process.readAllStandardOutput(), QByteArray());
    const QStringList err = QString::fromUtf8(process.readAllStandardError()).split('\n');
    QVERIFY2(err.value(0).startsWith(firstLine), qPrintable(err.value(0)));
    // Splitting text that ends in a line feed leaves an empty last part, so one line gives two
    // parts. A bad command line may print more after its first line, so its rows skip this check.
    if (exitCode != 2)
        QCOMPARE(err.size(), 2);  // one line, nothing after it
}

// A bus that goes away while the stand-in serves ends it, with one line and
// exit code 1, rather than leaving it running with nobody to serve.
void TestSimBus::lostBusEndsWithOneLine()
{
    // A second bus daemon, started for this test, because killing the one the other tests use
    // would end the shared simulator too.
    QProcess daemon;
    // With --nofork the daemon stays this process's child, so kill() reaches it, and
    // --print-address=1 makes it write its address to standard output, where it is read below.
    daemon.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address=1"});
    QVERIFY(daemon.waitForStarted() && daemon.waitForReadyRead(tests::support::boundsMs(1)));
    const QString address = QString::fromUtf8(daemon.readLine().trimmed());
    QProcess sim;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("DBUS_SESSION_BUS_ADDRESS", address);
    sim.setProcessEnvironment(env);
    sim.start(QStringLiteral(KESMIRA_SIM_PATH), {"--class-id", "Test.Lost.1"});
    // The ready line shows that the simulator is on the bus. Killing the daemon sooner would test
    // a failed start instead of a lost connection.
    QVERIFY(sim.waitForReadyRead(tests::support::boundsMs(2)));
    QVERIFY(sim.readAllStandardOutput().startsWith("ready "));
    daemon.kill();
    daemon.waitForFinished();
    QVERIFY(sim.waitForFinished(tests::support::boundsMs(1)));
    QCOMPARE(sim.exitStatus(), QProcess::NormalExit);
    QCOMPARE(sim.exitCode(), 1);
    QCOMPARE(sim.readAllStandardError(), QByteArray("quendra-sim: the session bus connection was lost\n"));
}

void TestSimBus::servesAVariablesFile()
{
    // The file stays on disk until this object is destroyed, so closing it below writes the text
    // out and leaves the name valid for the simulator to open.
    QTemporaryFile file;
    QVERIFY(file.open());
    file.write(
        "# two variables, and one given again on the command line\n"
        "FromFile=int32:7\nChildPrj\\Other=text:x y\nAgain=1\n");
    file.close();
    const QString classId = QStringLiteral("Test.File.1");
    // Again is 1 in the file and 2 here, and the command line must win. Naming a file also
    // replaces the built-in set, so VAR00001 is unknown.
    SimProcess sim({"--class-id", classId, "--variables", file.fileName(), "Again=2"});
    QVERIFY2(sim.waitReady(), qPrintable(sim.stderrText()));
    QCOMPARE(tests::support::busValue(classId, "FromFile"), QVariant(7));
    QCOMPARE(tests::support::busValue(classId, "ChildPrj\\Other"), QVariant(QStringLiteral("x y")));
    QCOMPARE(tests::support::busValue(classId, "Again"), QVariant::fromValue(qint16(2)));
    QVERIFY(!tests::support::busValue(classId, "VAR00001").isValid());  // not the demo set
}

void TestSimBus::everyEventIsOneLineForAnyReader_data()
{
    // How a reader splits the stand-in's output: Python's splitlines() ends
    // lines at NEL, U+2028 and U+2029 too, and read as Latin-1 the byte 0x85
    // is NEL as well.
    QTest::addColumn<QString>("encoding");
    QTest::newRow("UTF-8") << "utf-8";
    QTest::newRow("Latin-1") << "latin-1";
}

// Puts line-breaking characters into a variable's name and value, collects the printed lines and
// lets Python count them under the row's encoding. The count must match the one taken here.
void TestSimBus::everyEventIsOneLineForAnyReader()
{
    QFETCH(QString, encoding);
    // Three line separators, the first and last of the control characters from U+0080 to U+009F,
    // and three lower ones at which Python also ends a line. The bars keep the parts apart in the
    // expected text.
    const QString breaks = QString::fromUtf8("\xC2\x85|\xE2\x80\xA8|\xE2\x80\xA9|\xC2\x80|\xC2\x9F|\v\f\x1C");
    const QString classId = QStringLiteral("Test.Lines.1");
    SimProcess sim({"--class-id", classId, "P" + breaks + "=text:" + breaks});
    QVERIFY(sim.waitReady());
    QCOMPARE(tests::support::busValue(classId, "P" + breaks), QVariant(breaks));
    // Reads a variable that does not exist, so that an error line with the same characters is
    // printed as well.
    QVERIFY(!tests::support::busValue(classId, breaks).isValid());
    // Ending the process before its lines are taken means no more output can arrive, so the count
    // of three is final.
    QCOMPARE(sim.terminate(), 0);
    const QStringList lines = sim.lines();
    QCOMPARE(lines.size(), 3);  // ready, the read, the unknown variable
    QVERIFY2(lines.at(1).contains("\\u0085|\\u2028|\\u2029|\\u0080|\\u009F|\\x0B\\x0C\\x1C"), qPrintable(lines.at(1)));

    QProcess reader;
    reader.start(QStringLiteral("python3"),
                 {"-c", "import sys; print(len(sys.stdin.buffer.read().decode(sys.argv[1]).splitlines()))", encoding});
    QVERIFY(reader.waitForStarted());
    reader.write((lines.join('\n') + '\n').toUtf8());
    // The Python script reads to the end of its input and would wait forever if this channel
    // stayed open.
    reader.closeWriteChannel();
    QVERIFY(reader.waitForFinished(tests::support::boundsMs(2)));
    QCOMPARE(reader.readAllStandardOutput().trimmed(), QByteArray::number(lines.size()));
}

QTEST_MAIN(TestSimBus)
#include "test_sim_bus.moc"
