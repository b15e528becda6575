/*
 * Runs a runtime program as a child process for tests, and reads single values from a runtime over
 * the session bus. Output is pulled, not pushed: takeOutput() moves what the child has written
 * into lines_ and stderr_, and the queries and waits go through it before they look. Both keep
 * growing for the life of the object, so a wait can be met by a line printed long before it.
 */
#include "tests/support/sim_process.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QThread>
#include <csignal>

#include "automation/call_bound.h"
#include "automation/dbus/bus_mapping.h"
#include "platform/linux/qt_text.h"
#include "runtime_link/contract.h"
#include "tests/support/process_group.h"

namespace tests::support {
namespace {

using platform::toQString;

namespace contract = automation::dbus;

constexpr int kReleaseWaitMs = 2000;

}  // namespace

SimProcess::SimProcess(QStringList args, const QString& program)
{
    process_.setProgram(program);
    process_.setArguments(args);
    startInOwnProcessGroup(process_);  // so that freeze() stops it alone
    process_.start();
    // When the start fails pid_ stays 0, and freeze() and thaw() do nothing; a signal sent to pid
    // 0 would hit the test's own process group.
    if (process_.waitForStarted())
        pid_ = process_.processId();
}

SimProcess::~SimProcess()
{
    if (process_.state() != QProcess::NotRunning)
        kill();
}

bool SimProcess::waitReady(int ms) { return waitFor(QStringLiteral("ready "), ms); }

QStringList SimProcess::lines()
{
    takeOutput();
    return lines_;
}

bool SimProcess::waitForLine(const QString& prefix, int ms) { return waitFor(prefix, ms); }

int SimProcess::count(const QString& prefix)
{
    takeOutput();
    int n = 0;
    for (const auto& line : lines_)
        n += line.startsWith(prefix) ? 1 : 0;
    return n;
}

int SimProcess::terminate(int ms)
{
    if (process_.state() != QProcess::NotRunning) {
        process_.terminate();
        if (!process_.waitForFinished(ms)) {
            kill();
            return -1;
        }
    }
    takeOutput();
    // Death by an unhandled SIGTERM counts as a crash, so it gives -1 too.
    return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
}

bool SimProcess::waitEnded(int ms)
{
    // The state comes first because waitForFinished() returns false for a process that has already
    // ended.
    const bool ended = process_.state() == QProcess::NotRunning || process_.waitForFinished(ms);
    takeOutput();
    return ended;
}

void SimProcess::kill()
{
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.kill();
    process_.waitForFinished(-1);
    // Must come before waitNameReleased(), which finds the bus name in lines_; the "ready" line
    // may still be unread.
    takeOutput();
    waitNameReleased();
}

// A killed process does not release its name; the bus drops it once it sees
// the connection gone. Wait for that, so that a runtime started next can
// take the name.
void SimProcess::waitNameReleased()
{
    const QStringList ready = lines_.filter(QRegularExpression(QStringLiteral("^ready ")));
    if (ready.isEmpty())
        return;
    // The name is the last space-separated word: "ready a b" gives "b".
    const QString name = ready.constFirst().section(' ', -1);
    auto* bus = QDBusConnection::sessionBus().interface();
    const QDeadlineTimer deadline(kReleaseWaitMs);
    while (bus && bus->isServiceRegistered(name).value() && !deadline.hasExpired())
        QThread::msleep(5);
}

void SimProcess::freeze()
{
    if (pid_ > 0)
        ::kill(static_cast<pid_t>(pid_), SIGSTOP);
}

void SimProcess::thaw()
{
    if (pid_ > 0)
        ::kill(static_cast<pid_t>(pid_), SIGCONT);
}

qint64 SimProcess::pid() const { return pid_; }

QString SimProcess::stderrText()
{
    takeOutput();
    return QString::fromUtf8(stderr_);
}

// Takes in what the process has written, without blocking.
void SimProcess::takeOutput()
{
    while (process_.state() == QProcess::Running && process_.waitForReadyRead(0)) {
    }
    stderr_ += process_.readAllStandardError();
    partial_ += process_.readAllStandardOutput();
    // Only whole lines move on: from "ab\ncd", "ab" is stored and "cd" waits for its newline.
    // Decoding whole lines also keeps a multibyte character split between two reads intact.
    for (qsizetype end = partial_.indexOf('\n'); end >= 0; end = partial_.indexOf('\n')) {
        lines_ << QString::fromUtf8(partial_.left(end));
        partial_.remove(0, end + 1);
    }
}

bool SimProcess::waitFor(const QString& prefix, int ms)
{
    const QDeadlineTimer deadline(ms);
    while (count(prefix) == 0) {
        if (process_.state() != QProcess::Running || deadline.hasExpired())
            return false;
        // The deadline can pass after the check above, hence the minimum of 1 ms. The result is
        // ignored, since the loop counts again anyway.
        process_.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
    }
    return true;
}

QVariant busValue(const QString& classId, const QString& path)
{
    const QString service = toQString(contract::busNameForClassId(classId.toStdString()));
    auto call = QDBusMessage::createMethodCall(service, toQString(runtime_link::kRealTimeDbPath), QString(),
                                               QStringLiteral("GetVariableValue"));
    call << path;
    const QDBusMessage reply =
        QDBusConnection::sessionBus().call(call, QDBus::Block, int(automation::kCallBound.count()));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1)
        return {};
    // An argument of another type also ends up as an invalid QVariant.
    return reply.arguments().at(0).value<QDBusVariant>().variant();
}

}  // namespace tests::support
