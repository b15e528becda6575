#include "app/qt/termination_signals.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <QCoreApplication>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "app/failure_report.h"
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

// Ends the process by `signal`'s default action, as if it had never been
// held: the exit status that its sender expects.
[[noreturn]] void endBy(int signal)
{
    std::signal(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal);
    ::_exit(128 + signal);  // not reached: the default action ends the process
}

// The start's watch: the first signal ends the program; a word on stopFd
// hands the signals over to the event loop.
void endOnTheFirst(int signalFd, int stopFd)
{
    for (;;) {
        pollfd watch[] = {{stopFd, POLLIN, 0}, {signalFd, POLLIN, 0}};
        if (::poll(watch, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;  // the event loop reads them later
        }
        if (watch[0].revents != 0)
            return;
        signalfd_siginfo info{};
        if (::read(signalFd, &info, sizeof info) == static_cast<ssize_t>(sizeof info))
            endBy(static_cast<int>(info.ssi_signo));
    }
}

}  // namespace

TerminationSignals::TerminationSignals()
{
    const sigset_t held = heldSignals();
    ::sigprocmask(SIG_BLOCK, &held, nullptr);
    fd_ = ::signalfd(-1, &held, SFD_NONBLOCK | SFD_CLOEXEC);
    stopFd_ = ::eventfd(0, EFD_CLOEXEC);
    if (fd_ < 0 || stopFd_ < 0) {
        // Never held with nobody to read them: the program could not be stopped.
        ::sigprocmask(SIG_UNBLOCK, &held, nullptr);
        if (fd_ >= 0)
            ::close(std::exchange(fd_, -1));
    }
}

void TerminationSignals::watchTheStart()
{
    if (fd_ >= 0 && stopFd_ >= 0 && !startWatch_.joinable())
        startWatch_ = std::thread(endOnTheFirst, fd_, stopFd_);
}

TerminationSignals::~TerminationSignals()
{
    stopStartWatch();
    if (active == this)
        active = nullptr;
    delete notifier_.data();
    for (const int fd : {fd_, stopFd_}) {
        if (fd >= 0)
            ::close(fd);
    }
}

void TerminationSignals::stopStartWatch()
{
    if (!startWatch_.joinable())
        return;
    // Joined, never left behind: a watch still running would end the
    // program in the middle of a round.
    const std::uint64_t one = 1;
    while (::write(stopFd_, &one, sizeof one) < 0 && errno == EINTR) {
    }
    startWatch_.join();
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
