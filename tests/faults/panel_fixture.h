#pragma once

// The window in-process, as the fault tests drive it: its message boxes
// answered by the test, and a session bus of the test's own to freeze.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>
#include <csignal>

#include "app/failure_text.h"
#include "app/qt/form1.h"
#include "automation/call_bound.h"
#include "automation/dbus/dbus_lookup.h"
#include "runtime_link/runtime_link.h"
#include "tests/support/call_bounds.h"
#include "tests/support/process_group.h"
#include "tests/support/qt_dialogs.h"

namespace tests::support {

// The window attached to the runtime, shown, with its boxes filled.
struct Panel {
    explicit Panel(bool loadNow = true)
    {
        if (loadNow)
            load();
    }

    void load()
    {
        try {
            form.Load();
            form.show();
        } catch (const app::ProgramEnd& end) {
            loaded = false;
            loadEnd = runtime_link::exitStatus(end.exitCode);
        }
    }
    QString text(const char* box) const { return form.findChild<QLineEdit*>(box)->text(); }
    void setText(const char* box, const QString& text) { form.findChild<QLineEdit*>(box)->setText(text); }

    // Presses "Set Values"; the milliseconds until the click was handled.
    qint64 pressSetValues()
    {
        QElapsedTimer timer;
        timer.start();
        QTest::mouseClick(form.findChild<QPushButton*>("Command1"), Qt::LeftButton);
        return timer.elapsed();
    }
    int exitCode() const { return ended.isEmpty() ? -1 : ended.first().first().toInt(); }

    automation::dbus::DBusObjectLookup lookup;
    ScriptedDialogs dialogs;
    app::qt::Form1 form{lookup, dialogs, automation::NumberFormat{".", ","}};
    QSignalSpy ended{&form, &app::qt::Form1::ended};
    bool loaded = true;
    int loadEnd = -1;
};

// SIGSTOP stops each of a process's threads a moment after kill() returns;
// waits until all of them have stopped, so that no call slips through first.
inline bool waitStopped(qint64 pid)
{
    const QDeadlineTimer deadline(automation::kCallBound);
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    while (!deadline.hasExpired()) {
        bool all = true;
        for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile stat(tasks.filePath(task + "/stat"));
            const QByteArray text = stat.open(QIODevice::ReadOnly) ? stat.readAll() : QByteArray();
            const qsizetype end = text.lastIndexOf(')');
            all = all && end > 0 && (text.mid(end + 2, 1) == "T" || text.mid(end + 2, 1) == "t");
        }
        if (all)
            return true;
        QThread::msleep(1);
    }
    return false;
}

// A session bus of the test's own that it can freeze: a dbus-daemon whose
// address is the session bus address while it lives, for the panel and for
// every runtime started meanwhile.
class PrivateBus {
public:
    PrivateBus() : previous_(qgetenv("DBUS_SESSION_BUS_ADDRESS"))
    {
        startInOwnProcessGroup(daemon_);  // so that freeze() stops it alone
        daemon_.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address=1"});
        if (daemon_.waitForStarted() && daemon_.waitForReadyRead(boundsMs(1)))
            address_ = daemon_.readLine().trimmed();
        if (!address_.isEmpty())
            qputenv("DBUS_SESSION_BUS_ADDRESS", address_);
    }
    ~PrivateBus()
    {
        thaw();
        qputenv("DBUS_SESSION_BUS_ADDRESS", previous_);
        daemon_.kill();
        daemon_.waitForFinished();
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool running() const { return !address_.isEmpty(); }
    qint64 pid() const { return daemon_.processId(); }
    void freeze() const { signal(SIGSTOP); }
    void thaw() const { signal(SIGCONT); }
    // Ends the daemon, as a session that is going away does, and waits for
    // it to be gone.
    bool end()
    {
        daemon_.terminate();
        return daemon_.waitForFinished(boundsMs(1)) || daemon_.state() == QProcess::NotRunning;
    }

private:
    // Once the daemon has ended its pid is 0, which kill() would take for
    // the whole process group: the test runner and every test beside it.
    void signal(int number) const
    {
        if (pid() > 0)
            ::kill(pid_t(pid()), number);
    }

    QByteArray previous_;
    QByteArray address_;
    QProcess daemon_;
};

// What a report advises after an error of a finding (test_panel pins the
// words).
inline QString adviceText(automation::Error::Finding finding)
{
    const std::string_view text = app::adviceFor(finding);
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// The real-time database never came, so the first write was never sent.
inline const QString kNoAnswer =
    QStringLiteral(
        "error: Run-time error '440':\n\nAutomation error: the runtime did not answer 'GetRealTimeDB' within "
        "%1 seconds\n\n"
        "Set Values stopped while writing VAR00001.\nNothing was written.\n\n%2")
        .arg(automation::kCallBoundSeconds)
        .arg(adviceText(automation::Error::Finding::TimedOut));
inline const QString kAbsence = "information: " + QString::fromUtf8(runtime_link::kAbsenceMessage.data(),
                                                                    qsizetype(runtime_link::kAbsenceMessage.size()));

// A call's bound, and what a test allows on top of it for a loaded machine.
inline const int kBoundMs = int(automation::kCallBound.count());
inline constexpr int kLoadMarginMs = 1000;

}  // namespace tests::support
