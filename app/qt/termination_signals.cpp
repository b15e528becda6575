#include "app/qt/termination_signals.h"

#include <sys/signalfd.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <utility>

#include "runtime_link/exit_code.h"

namespace app::qt {
namespace {

constexpr std::array kTerminationSignals = {SIGHUP, SIGINT, SIGTERM};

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

}  // namespace

void holdTerminationSignals()
{
    const sigset_t held = heldSignals();
    ::sigprocmask(SIG_BLOCK, &held, nullptr);
}

TerminationSignals::TerminationSignals(std::function<void()> close) : close_(std::move(close))
{
    const sigset_t held = heldSignals();
    fd_ = ::signalfd(-1, &held, SFD_NONBLOCK | SFD_CLOEXEC);
    if (fd_ < 0)
        return;
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { readAll(); });
}

TerminationSignals::~TerminationSignals()
{
    notifier_.reset();
    if (fd_ >= 0)
        ::close(fd_);
}

bool TerminationSignals::received()
{
    if (first_ == 0)
        readAll();
    return first_ != 0;
}

void TerminationSignals::readAll()
{
    signalfd_siginfo info{};
    while (fd_ >= 0 && ::read(fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        if (first_ == 0)
            first_ = static_cast<int>(info.ssi_signo);
        close_();
    }
}

int TerminationSignals::endWith(int status)
{
    if (first_ == 0 || status != runtime_link::exitStatus(runtime_link::ExitCode::Closed))
        return status;
    std::fflush(nullptr);
    std::signal(first_, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, first_);
    ::raise(first_);
    ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
    // Not reached: the signal's default action ends the process.
    return 128 + first_;
}

}  // namespace app::qt
