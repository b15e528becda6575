/*
 * Runs the simulator as a child process and observes it from outside: the session bus shows when
 * it is ready, a file in a temporary directory holds what it printed, and /proc gives its memory.
 * The constructor starts it, so waitReady comes before any call to it over the bus. Counting reads
 * the file afresh, and works while the process runs as well as after it ended.
 */
#include "tests/support/logged_sim.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include "automation/dbus/bus_mapping.h"

namespace tests::support {
namespace {

QString outputPath(const QTemporaryDir& dir) { return dir.filePath(QStringLiteral("sim.out")); }

}  // namespace

LoggedSim::LoggedSim(QStringList args, QString classId) : classId_(std::move(classId))
{
    process_.setProgram(QStringLiteral(KESMIRA_SIM_PATH));
    process_.setArguments(QStringList{"--class-id", classId_} + args);
    process_.setStandardOutputFile(outputPath(dir_));
    // Standard error goes on to the test's own, so the simulator's complaints appear in the test's
    // output; only standard output lands in the file.
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start();
    process_.waitForStarted();
}

LoggedSim::~LoggedSim()
{
    if (running()) {
        process_.kill();
        process_.waitForFinished(-1);
    }
}

bool LoggedSim::waitReady(int ms)
{
    const QString name = QString::fromStdString(automation::dbus::busNameForClassId(classId_.toStdString()));
    auto* bus = QDBusConnection::sessionBus().interface();
    const QDeadlineTimer deadline(ms);
    while (running() && !deadline.hasExpired()) {
        // Without a session bus the interface is null, and the name then never counts as owned.
        if (bus && bus->isServiceRegistered(name).value())
            return true;
        QThread::msleep(10);
    }
    return false;
}

bool LoggedSim::running() const { return process_.state() == QProcess::Running; }

int LoggedSim::count(const QString& prefix) const
{
    QFile file(outputPath(dir_));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // Compared as UTF-8 bytes from the start of a line; a last line still without its line break
    // counts too.
    const QByteArray wanted = prefix.toUtf8();
    int n = 0;
    while (!file.atEnd())
        n += file.readLine().startsWith(wanted) ? 1 : 0;
    return n;
}

qint64 LoggedSim::residentKiB() const
{
    QFile status(QStringLiteral("/proc/%1/status").arg(process_.processId()));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // Read whole: a /proc file has no size, so atEnd() holds from the start.
    for (const QByteArray& line : status.readAll().split('\n')) {
        // "VmRSS:   5120 kB" loses its six-character label and the blanks, leaving "5120 kB", of
        // which the first word gives 5120.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

int LoggedSim::terminate(int ms)
{
    if (running()) {
        process_.terminate();
        if (!process_.waitForFinished(ms)) {
            process_.kill();
            process_.waitForFinished(-1);
            return -1;
        }
    }
    // A process that had already ended gets here directly and still yields its exit code.
    return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
}

}  // namespace tests::support
