#include "app/qt/bus_start.h"

#include <unistd.h>

#include <cstdlib>

#include "automation/dbus/bus_connection.h"
#include "runtime_link/host.h"
#include "runtime_link/runtime_link.h"

namespace app::qt {
namespace {

// A unix socket address on a file that is no socket: every connect to it
// fails at once, and nothing is ever launched in its place.
constexpr const char* kRefusingAddress = "unix:path=/dev/null";

// Set by the watchdog for the start it makes anew, and taken away by it.
constexpr const char* kBusUnansweredMark = "KESMIRA_SESSION_BUS_UNANSWERED";

void keepToolkitOffTheBus() { ::setenv("DBUS_SESSION_BUS_ADDRESS", kRefusingAddress, 1); }

}  // namespace

BusStart::BusStart(char** argv, std::chrono::steady_clock::time_point notPast)
    : bus_(std::make_shared<automation::dbus::BusConnection>())
{
    if (std::getenv(kBusUnansweredMark)) {
        ::unsetenv(kBusUnansweredMark);
        bus_->giveUp();
        keepToolkitOffTheBus();
        return;
    }
    if (!bus_->connect(notPast)) {
        keepToolkitOffTheBus();
        return;
    }
    for (char** arg = argv; *arg; ++arg)
        arguments_.emplace_back(*arg);
    watchdog_ = std::thread([this, notPast] { watch(notPast); });
}

BusStart::~BusStart() { toolkitStarted(); }

void BusStart::toolkitStarted()
{
    {
        std::lock_guard lock(mutex_);
        toolkitStarted_ = true;
    }
    started_.notify_one();
    if (watchdog_.joinable())
        watchdog_.join();
}

void BusStart::watch(std::chrono::steady_clock::time_point notPast)
{
    std::unique_lock lock(mutex_);
    if (!started_.wait_until(lock, notPast, [this] { return toolkitStarted_; }))
        startAnew();
}

// The main thread is held inside the toolkit, so it is this thread that
// goes on: the program image is loaded anew over the whole process, which
// ends every thread, the held one with it. Should that fail, the operator
// still learns why the program ends.
void BusStart::startAnew()
{
    ::setenv(kBusUnansweredMark, "1", 1);
    std::vector<char*> argv;
    for (std::string& arg : arguments_)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    ::execv("/proc/self/exe", argv.data());
    const std::string line = std::string(runtime_link::kAbsenceMessage) + "\n";
    (void)!::write(STDERR_FILENO, line.data(), line.size());
    ::_exit(runtime_link::exitStatus(runtime_link::ExitCode::NoRuntime));
}

}  // namespace app::qt
