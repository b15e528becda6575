#include "app/qt/bus_start.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "app/qt/toolkit_platform.h"
#include "automation/call_bound.h"
#include "automation/dbus/accessibility_bus.h"
#include "automation/dbus/bus_connection.h"
#include "automation/dbus/silent_bus_probe.h"
#include "platform/linux/thread_timer.h"
#include "runtime_link/host.h"
#include "runtime_link/runtime_link.h"

extern char** environ;

namespace app::qt {
namespace {

using Clock = std::chrono::steady_clock;

// A unix socket address on a file that is no socket: every connect to it
// fails at once, and nothing is ever launched in its place.
constexpr const char* kRefusingAddress = "unix:path=/dev/null";

// Carries the process id of the start that set it: a start made anew keeps
// its process id, and no other process can have it. A mark with any other
// value was set from outside and is dropped unread.
constexpr std::string_view kBusUnansweredMark = "KESMIRA_SESSION_BUS_UNANSWERED";

// The watchdog asks the bus this often, and gives each question as long to
// be answered: a bus that stops answering ends the start at most one call's
// bound after it stopped, and its first verdict comes one bound after the
// panel connected.
constexpr auto kQuestionInterval = automation::kCallBound / 2;

// The watchdog's signal: a real-time one, which neither the toolkit nor
// the connect's timer uses, and no termination signal.
int watchdogSignal() { return SIGRTMIN; }

// The one start being watched, for the signal's handler.
std::atomic<BusStart*> watched{nullptr};

bool startedAnewForUnansweredBus()
{
    const std::string mark(kBusUnansweredMark);
    const char* value = std::getenv(mark.c_str());
    if (!value)
        return false;
    const bool own = std::to_string(::getpid()) == value;
    ::unsetenv(mark.c_str());
    return own;
}

void keepToolkitOffTheBus() { ::setenv("DBUS_SESSION_BUS_ADDRESS", kRefusingAddress, 1); }

bool bridgeAlwaysOn() { return std::getenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"); }

// The bridge is given an accessibility bus that refuses at once: it then
// neither waits for the one that does not answer nor asks the session bus
// for another.
void keepToolkitOffAccessibility() { ::setenv("AT_SPI_BUS_ADDRESS", kRefusingAddress, 1); }

void keepToolkitOffSilentAccessibility(automation::dbus::BusConnection* session)
{
    if (!automation::dbus::accessibilityBusAnswers(session, bridgeAlwaysOn(), automation::dbus::kAccessibilityBound))
        keepToolkitOffAccessibility();
}

std::vector<std::string> environmentWithMark()
{
    std::vector<std::string> environment;
    const std::string prefix = std::string(kBusUnansweredMark) + "=";
    for (char** entry = environ; *entry; ++entry)
        if (!std::string_view(*entry).starts_with(prefix))
            environment.emplace_back(*entry);
    environment.push_back(prefix + std::to_string(::getpid()));
    return environment;
}

// The command line as the kernel started the process, the dynamic loader
// and its own arguments included when it was started through one: run by
// /proc/self/exe, that line starts the same program in the same way.
std::vector<std::string> startingCommandLine()
{
    std::vector<std::string> arguments;
    const int fd = ::open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return arguments;
    std::string bytes;
    char chunk[4096];
    for (ssize_t got; (got = ::read(fd, chunk, sizeof chunk)) > 0;)
        bytes.append(chunk, static_cast<std::size_t>(got));
    ::close(fd);
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t end = bytes.find('\0', at);
        arguments.push_back(bytes.substr(at, end - at));
        at = end == std::string::npos ? bytes.size() : end + 1;
    }
    return arguments;
}

std::vector<char*> pointersTo(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (std::string& text : strings)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Without the toolkit's accessibility bridge nothing waits on the
// accessibility services, and the panel does not ask them either.
automation::dbus::SessionStart connectForToolkit(automation::dbus::BusConnection& session, Clock::time_point deadline,
                                                 bool bridge)
{
    if (!bridge)
        return {.connected = session.connect(deadline), .accessibilityAnswers = true};
    return automation::dbus::connectCheckingAccessibility(session, deadline, bridgeAlwaysOn(),
                                                          automation::dbus::kAccessibilityBound);
}

}  // namespace

BusStart::BusStart() : bus_(std::make_shared<automation::dbus::BusConnection>())
{
    const bool bridge = toolkitStartsAccessibilityBridge();
    if (startedAnewForUnansweredBus()) {
        bus_->giveUp();
        keepToolkitOffTheBus();
        if (bridge)
            keepToolkitOffSilentAccessibility(nullptr);
        return;
    }
    const automation::dbus::SessionStart start =
        connectForToolkit(*bus_, Clock::now() + automation::kCallBound, bridge);
    if (!start.accessibilityAnswers)
        keepToolkitOffAccessibility();
    if (!start.connected) {
        keepToolkitOffTheBus();
        return;
    }
    connected_ = Clock::now();
    // A toolkit with no connection of its own cannot be held by the bus.
    if (toolkitOpensBusConnections())
        watch();
}

BusStart::~BusStart() { toolkitStarted(); }

// The toolkit may take its time (a remote display, a loaded machine, an X
// server that was stopped a while): that is waited for. What is not is a bus
// that stops answering the panel meanwhile, since the toolkit may be waiting
// on that very bus, on the main thread, with no end. The timer's signal goes
// to this thread only, which is the one the toolkit starts on; the handler
// restarts what it interrupted (SA_RESTART), and the toolkit's waits, which
// a signal may end early, wait again.
void BusStart::watch()
{
    probe_ = std::make_unique<automation::dbus::SilentBusProbe>(*bus_);
    arguments_ = startingCommandLine();
    environment_ = environmentWithMark();
    if (!probe_->usable() || arguments_.empty())
        return;
    argv_ = pointersTo(arguments_);
    envp_ = pointersTo(environment_);

    struct sigaction tick {};
    tick.sa_handler = &BusStart::onTick;
    sigemptyset(&tick.sa_mask);
    tick.sa_flags = SA_RESTART;
    if (!platform::makeThreadTimer(watchdogSignal(), timer_))
        return;
    watched.store(this);
    ::sigaction(watchdogSignal(), &tick, &previousAction_);
    sigset_t own;
    sigemptyset(&own);
    sigaddset(&own, watchdogSignal());
    ::pthread_sigmask(SIG_UNBLOCK, &own, &previousMask_);
    watching_ = true;

    const auto first = std::max(connected_ + kQuestionInterval - Clock::now(), Clock::duration(1));
    platform::armTimer(timer_, first, kQuestionInterval);
}

void BusStart::onTick(int)
{
    BusStart* self = watched.load();
    if (self && !self->probe_->stillAnswers())
        self->startAnew();
}

// The timer ends first, with its signal held back, and a tick that has
// already fired is taken off unhandled: from here on the panel's connection
// is libdbus's alone. A question still unanswered is answered late, and the
// connection drops that answer.
void BusStart::toolkitStarted()
{
    if (!watching_)
        return;
    watching_ = false;
    sigset_t own;
    sigemptyset(&own);
    sigaddset(&own, watchdogSignal());
    ::pthread_sigmask(SIG_BLOCK, &own, nullptr);
    ::timer_delete(timer_);
    watched.store(nullptr);
    const timespec none{};
    while (::sigtimedwait(&own, nullptr, &none) == watchdogSignal()) {
    }
    ::sigaction(watchdogSignal(), &previousAction_, nullptr);
    ::pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
}

// The main thread is held inside the toolkit, and it is in its place that
// the handler goes on: the program image is loaded anew over the whole
// process, which ends every thread. The command line and the environment
// were built before the toolkit started, since a handler may not allocate
// and the toolkit's threads change their environment. The new image starts
// with the signal mask the program had before the watchdog. Should the
// start anew fail, the operator still learns why the program ends.
void BusStart::startAnew() noexcept
{
    ::pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
    ::execve("/proc/self/exe", argv_.data(), envp_.data());
    const std::string_view message = runtime_link::kAbsenceMessage;
    (void)!::write(STDERR_FILENO, message.data(), message.size());
    (void)!::write(STDERR_FILENO, "\n", 1);
    ::_exit(runtime_link::exitStatus(runtime_link::ExitCode::NoRuntime));
}

}  // namespace app::qt
