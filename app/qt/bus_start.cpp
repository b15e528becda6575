#include "app/qt/bus_start.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "automation/call_bound.h"
#include "automation/dbus/accessibility_bus.h"
#include "automation/dbus/bus_connection.h"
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

// The watchdog thread needs little of a stack: a question on the bus, and
// the arguments of the start made anew.
constexpr std::size_t kWatchdogStack = 256 * 1024;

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

// The bridge is given an accessibility bus that refuses at once: it then
// neither waits for the one that does not answer nor asks the session bus
// for another.
void keepToolkitOffSilentAccessibility(automation::dbus::BusConnection* session)
{
    const bool alwaysOn = std::getenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON");
    if (!automation::dbus::accessibilityBusAnswers(session, alwaysOn, automation::dbus::kAccessibilityBound))
        ::setenv("AT_SPI_BUS_ADDRESS", kRefusingAddress, 1);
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

}  // namespace

BusStart::BusStart() : bus_(std::make_shared<automation::dbus::BusConnection>())
{
    if (startedAnewForUnansweredBus()) {
        bus_->giveUp();
        keepToolkitOffTheBus();
        keepToolkitOffSilentAccessibility(nullptr);
        return;
    }
    if (!bus_->connect(Clock::now() + automation::kCallBound)) {
        keepToolkitOffTheBus();
        keepToolkitOffSilentAccessibility(nullptr);
        return;
    }
    connected_ = Clock::now();
    keepToolkitOffSilentAccessibility(bus_.get());
    environment_ = environmentWithMark();
    pthread_attr_t attributes;
    ::pthread_attr_init(&attributes);
    ::pthread_attr_setstacksize(&attributes, kWatchdogStack);
    watching_ = ::pthread_create(
                    &watchdog_, &attributes,
                    [](void* self) -> void* {
                        static_cast<BusStart*>(self)->watch();
                        return nullptr;
                    },
                    this) == 0;
    ::pthread_attr_destroy(&attributes);
}

BusStart::~BusStart() { toolkitStarted(); }

void BusStart::toolkitStarted()
{
    {
        std::lock_guard lock(mutex_);
        toolkitStarted_ = true;
    }
    started_.notify_one();
    if (watching_)
        ::pthread_join(watchdog_, nullptr);
    watching_ = false;
}

// The toolkit may take its time (a remote display, a loaded machine, an X
// server that was stopped a while): that is waited for. What is not is a bus
// that stops answering the panel meanwhile, since the toolkit may be waiting
// on that very bus, on the main thread, with no end.
void BusStart::watch()
{
    auto ask = connected_ + kQuestionInterval;
    std::unique_lock lock(mutex_);
    for (;; ask += kQuestionInterval) {
        if (started_.wait_until(lock, ask, [this] { return toolkitStarted_; }))
            return;
        lock.unlock();
        const bool answered = bus_->answers(ask + kQuestionInterval);
        lock.lock();
        if (!answered) {
            // A toolkit through with its start needs no start anew: the bus
            // is given up, and the lookup finds at once that it has none.
            if (!toolkitStarted_)
                startAnew();
            return;
        }
    }
}

// The main thread is held inside the toolkit, so it is this thread that
// goes on: the program image is loaded anew over the whole process, which
// ends every thread, the held one with it. The environment was built before
// the toolkit started, since the toolkit's threads change theirs. Should
// the start anew fail, the operator still learns why the program ends.
void BusStart::startAnew()
{
    std::vector<std::string> arguments = startingCommandLine();
    if (!arguments.empty()) {
        std::vector<char*> argv = pointersTo(arguments);
        std::vector<char*> envp = pointersTo(environment_);
        ::execve("/proc/self/exe", argv.data(), envp.data());
    }
    const std::string line = std::string(runtime_link::kAbsenceMessage) + "\n";
    (void)!::write(STDERR_FILENO, line.data(), line.size());
    ::_exit(runtime_link::exitStatus(runtime_link::ExitCode::NoRuntime));
}

}  // namespace app::qt
