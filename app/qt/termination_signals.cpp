#include "app/qt/termination_signals.h"

#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <QCoreApplication>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "app/failure_report.h"
#include "platform/linux/thread_timer.h"
#include "runtime_link/exit_code.h"

namespace app::qt {
namespace {

constexpr std::array kTerminationSignals = {SIGHUP, SIGINT, SIGTERM};

TerminationSignals* active = nullptr;  // the one that closeWith made the window's

bool ignoredAtStart(int signal)
{
    struct sigaction current {};
    return ::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

// The termination signals that the program was not started ignoring.
sigset_t heldSignals()
{
    sigset_t held;
    sigemptyset(&held);
    for (const int signal : kTerminationSignals) {
        if (!ignoredAtStart(signal))
            sigaddset(&held, signal);
    }
    return held;
}

// How often the start looks for a signal: soon enough to seem at once.
constexpr std::chrono::milliseconds kStartTick{100};

// Not the start's other timers' signals (SIGALRM for the connect, SIGRTMIN
// for the bus's watchdog).
int startTickSignal() { return SIGRTMIN + 1; }

sigset_t only(int signal)
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    return set;
}

// Ends the process by `signal`'s default action, as if it had never been
// held: the exit status that its sender expects. Safe in a signal handler.
[[noreturn]] void endBy(int signal)
{
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    ::sigaction(signal, &byDefault, nullptr);
    const sigset_t set = only(signal);
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(signal);
    ::_exit(128 + signal);  // not reached: the default action ends the process
}

sigset_t startHeld;  // what the start's tick looks for, set before its timer

// The start's tick: a termination signal held back and not yet read ends
// the program. It runs on the main thread, inside whatever the toolkit
// waits in, and restarts that (SA_RESTART).
void onStartTick(int)
{
    sigset_t pending;
    if (::sigpending(&pending) != 0)
        return;
    for (const int signal : kTerminationSignals) {
        if (sigismember(&startHeld, signal) && sigismember(&pending, signal))
            endBy(signal);
    }
}

}  // namespace

TerminationSignals::TerminationSignals()
{
    const sigset_t held = heldSignals();
    ::sigprocmask(SIG_BLOCK, &held, nullptr);
    fd_ = ::signalfd(-1, &held, SFD_NONBLOCK | SFD_CLOEXEC);
    if (fd_ < 0) {
        // Never held with nobody to read them: the program could not be stopped.
        ::sigprocmask(SIG_UNBLOCK, &held, nullptr);
        return;
    }
    held_ = held;
}

// No thread waits for them: a timer's signal, sent to this thread only, looks
// for one now and then. A thread made now would cost the start more than all
// of its ticks, and the timer ends with the start.
void TerminationSignals::watchTheStart()
{
    if (fd_ < 0 || watching_)
        return;
    startHeld = held_;
    if (!platform::makeThreadTimer(startTickSignal(), startTimer_))
        return;
    struct sigaction tick {};
    tick.sa_handler = &onStartTick;
    sigemptyset(&tick.sa_mask);
    tick.sa_flags = SA_RESTART;
    ::sigaction(startTickSignal(), &tick, &previousTickAction_);
    const sigset_t own = only(startTickSignal());
    ::pthread_sigmask(SIG_UNBLOCK, &own, &previousMask_);
    watching_ = true;
    platform::armTimer(startTimer_, kStartTick, kStartTick);
}

TerminationSignals::~TerminationSignals()
{
    stopStartWatch();
    if (active == this)
        active = nullptr;
    delete notifier_.data();
    if (fd_ >= 0)
        ::close(fd_);
}

// The timer ends with its signal held back, and a tick already fired is
// taken off unhandled, so that none comes once the window reads the signals:
// a tick then would end the program in the middle of a round.
void TerminationSignals::stopStartWatch()
{
    if (!watching_)
        return;
    watching_ = false;
    const sigset_t own = only(startTickSignal());
    ::pthread_sigmask(SIG_BLOCK, &own, nullptr);
    ::timer_delete(startTimer_);
    const timespec none{};
    while (::sigtimedwait(&own, nullptr, &none) == startTickSignal()) {
    }
    ::sigaction(startTickSignal(), &previousTickAction_, nullptr);
    ::pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
}

void TerminationSignals::closeWith(std::function<void()> close)
{
    stopStartWatch();
    close_ = std::move(close);
    // Registered after the toolkit's own, so run before them.
    if (!std::exchange(active, this))
        std::atexit(&TerminationSignals::onToolkitExit);
    if (fd_ < 0)
        return;
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier_, &QSocketNotifier::activated, notifier_, [this] { readAll(); });
}

bool TerminationSignals::received()
{
    if (first_ == 0)
        readAll();
    return first_ != 0;
}

// True when one or more were read.
bool TerminationSignals::readSignals()
{
    bool read = false;
    signalfd_siginfo info{};
    while (fd_ >= 0 && ::read(fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        if (first_ == 0)
            first_ = static_cast<int>(info.ssi_signo);
        read = true;
    }
    return read;
}

void TerminationSignals::readAll()
{
    if (readSignals() && close_)
        close_();
}

// Any exit but main's return comes from inside the toolkit.
void TerminationSignals::onToolkitExit()
{
    TerminationSignals* self = active;
    if (!self || self->returning_)
        return;
    if (app::failureReported())
        ::_exit(runtime_link::exitStatus(runtime_link::ExitCode::RuntimeError));
    self->readSignals();
    if (self->first_ != 0)
        endBy(self->first_);
}

int TerminationSignals::endWith(int status)
{
    returning_ = true;
    if (first_ != 0 && status == runtime_link::exitStatus(runtime_link::ExitCode::Closed)) {
        std::fflush(nullptr);
        endBy(first_);
    }
    return status;
}

}  // namespace app::qt
