#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace automation::dbus {
class BusConnection;
}

namespace app::qt {

// The start of the panel on the user's session bus, bounded as a whole.
//
// The panel's own connection is opened here, before the toolkit starts,
// within the bound. The toolkit opens a connection of its own (its
// accessibility bridge does, as soon as a widget is named, and so may any
// plugin), and that one connects, authenticates and asks its first
// questions on the main thread without a limit a program can set.
// - When the panel's connection fails, the toolkit is kept off the bus: it
//   is given an address that refuses at once.
// - When it succeeds, the toolkit uses the bus as it always does, and a
//   watchdog waits for it. Should the bus stop answering before the toolkit
//   is through with its start, the watchdog starts the program anew, in
//   place (the same process), knowing that the bus does not answer: that
//   start keeps the toolkit off the bus and shows the absence message.
class BusStart {
public:
    // Call it first thing, with main's arguments, while the program has one
    // thread and before the QApplication is made.
    BusStart(char** argv, std::chrono::steady_clock::time_point notPast);
    ~BusStart();
    BusStart(const BusStart&) = delete;
    BusStart& operator=(const BusStart&) = delete;

    // The panel's connection, for the lookup: open, or given up.
    std::shared_ptr<automation::dbus::BusConnection> bus() const { return bus_; }

    // The toolkit has made its window and reached its event loop: whatever
    // it asks of the bus from here on does not hold the start.
    void toolkitStarted();

private:
    void watch(std::chrono::steady_clock::time_point notPast);
    [[noreturn]] void startAnew();

    std::shared_ptr<automation::dbus::BusConnection> bus_;
    std::vector<std::string> arguments_;
    std::mutex mutex_;
    std::condition_variable started_;
    bool toolkitStarted_ = false;
    std::thread watchdog_;
};

}  // namespace app::qt
