#pragma once

#include <signal.h>
#include <time.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace automation::dbus {
class BusConnection;
class SilentBusProbe;
}  // namespace automation::dbus

namespace app::qt {

// The start of the panel on the user's session bus, bounded where the bus
// is at fault and patient where the desktop is only slow.
//
// The panel's own connection is opened here, before the toolkit starts,
// within one call's bound. The toolkit opens connections of its own (its
// accessibility bridge does, as soon as a widget is named, to the session
// bus and to the accessibility bus), and it connects, authenticates and asks
// its first questions on the main thread without a limit a program can set.
// - When the panel's connection fails, the toolkit is kept off the session
//   bus: it is given an address that refuses at once.
// - An accessibility bus, or the service on the session bus that names it,
//   that does not answer the panel within a short bound is kept from the
//   toolkit the same way. Offscreen, where the toolkit starts no bridge,
//   neither is asked.
// - Otherwise the toolkit uses the buses as it always does, and a watchdog
//   waits for it to reach its event loop, for as long as it takes, asking
//   the bus on the panel's connection from time to time whether it still
//   answers. Only when it does not does the watchdog start the program anew,
//   in place (the same process), with a mark that says so: that start keeps
//   the toolkit off the bus and shows the absence message. Where the
//   toolkit opens no connection of its own (offscreen, toolkit_platform.h),
//   the bus cannot hold it, and nothing is watched.
//
// The watchdog is a timer's signal on the main thread, not a thread: its
// handler asks with plain system calls on the panel's socket, which nothing
// else uses until the toolkit has started, and starts anew with an
// environment and a command line made beforehand. The process keeps one
// thread of its own, and the start costs no thread's making and ending.
class BusStart {
public:
    // Call it first thing, while the program has one thread and before the
    // QApplication is made: it may change the environment the toolkit reads.
    BusStart();
    ~BusStart();
    BusStart(const BusStart&) = delete;
    BusStart& operator=(const BusStart&) = delete;

    // The panel's connection, for the lookup: open, or given up.
    std::shared_ptr<automation::dbus::BusConnection> bus() const { return bus_; }

    // The toolkit has started: its application is made and, where it has
    // connections of its own, its event loop reached. Whatever it asks of the
    // bus from here on does not hold the start.
    void toolkitStarted();

private:
    void watch();
    [[noreturn]] void startAnew() noexcept;
    static void onTick(int);

    std::shared_ptr<automation::dbus::BusConnection> bus_;
    std::unique_ptr<automation::dbus::SilentBusProbe> probe_;
    // The command line and the environment of the start made anew, with its
    // mark, built while the program had one thread and outside the handler.
    std::vector<std::string> arguments_;
    std::vector<std::string> environment_;
    std::vector<char*> argv_;
    std::vector<char*> envp_;
    std::chrono::steady_clock::time_point connected_;
    // While the watchdog runs: its timer, and the handler and mask it replaced.
    bool watching_ = false;
    timer_t timer_{};
    struct sigaction previousAction_ {};
    sigset_t previousMask_{};
};

}  // namespace app::qt
