// What the bounded start adds to the start path: the panel's BusStart, made
// and told that the toolkit has started, against the bare connection it
// opens (libdbus's dbus_bus_get_private: connect, authenticate, Hello), each
// in a fresh process, the two alternating. The figure is the median of the
// pairs' differences.
//   bench_bus_start RUNS   (a session bus must be set)
// It starts itself as `bench_bus_start panel` and `bench_bus_start raw`,
// which print "took MS".
#include <dbus/dbus.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/qt/bus_start.h"
#include "bench/bench_table.h"
#include "bench/spawn.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kReportTimeoutMs = 10000;
constexpr double kGoalMs = 0.5;

int measureOnce(const std::string& mode)
{
    const Clock::time_point start = Clock::now();
    if (mode == "panel") {
        app::qt::BusStart busStart;
        busStart.toolkitStarted();
    } else {
        DBusConnection* connection = dbus_bus_get_private(DBUS_BUS_SESSION, nullptr);
        if (!connection)
            return 1;
    }
    const std::chrono::duration<double, std::milli> spent = Clock::now() - start;
    std::printf("took %.4f\n", spent.count());
    return 0;
}

double runOnce(const std::string& self, const char* mode)
{
    bench::Spawned child({self, mode}, STDOUT_FILENO);
    std::string line;
    const bool took = child.waitForLine("took ", kReportTimeoutMs, &line);
    double ignored = 0;
    if (child.wait(ignored) != 0 || !took)
        throw std::runtime_error(std::string("the ") + mode + " start failed");
    return std::strtod(line.c_str() + 5, nullptr);
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc == 2 && (std::string(argv[1]) == "panel" || std::string(argv[1]) == "raw"))
        return measureOnce(argv[1]);
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_bus_start RUNS\n");
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    try {
        const bench::StartPairs samples = bench::alternatingStarts(runs, [&](bool panel) {
            return bench::StartRun{runOnce(argv[0], panel ? "panel" : "raw"), 0};
        });
        bench::printExcess("the bounded start over the bare connection (" + std::to_string(runs) + " runs)",
                           samples.panelTime, samples.bareTime, kGoalMs, "ms");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_bus_start: %s\n", e.what());
        return 1;
    }
    return 0;
}
