// Start-up of the panel against a bare Qt window, from process start until
// the window has been painted, and the peak resident memory of each. Runs
// alternate between the two, so that machine noise hits both.
//   bench_startup RUNS PLATFORM PANEL BARE_WINDOW   (a runtime must be serving)
// PLATFORM is the Qt platform plugin: offscreen, or xcb on the DISPLAY set.
// Both programs report their first paint on standard error through the same
// probe (bench/startup_probe.cpp) and then end; PANEL is the panel built with
// it, kesmira_startup_probe.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "bench/bench_table.h"
#include "bench/spawn.h"

namespace {

constexpr int kReportTimeoutMs = 20000;

bench::StartRun runOnce(const std::string& program, const std::string& platform)
{
    const auto start = std::chrono::steady_clock::now();
    bench::Spawned child({program}, STDERR_FILENO, {"QT_QPA_PLATFORM=" + platform});
    const bool shown = child.waitForLine("shown", kReportTimeoutMs);
    const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
    if (!shown)
        child.stop(SIGKILL);
    double peakMiB = 0;
    if (child.wait(peakMiB) != 0 || !shown)
        throw std::runtime_error(program + " did not report its window and end with 0");
    return {spent.count(), peakMiB};
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: bench_startup RUNS PLATFORM PANEL BARE_WINDOW\n");
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    const std::string platform = argv[2];
    const std::string programs[] = {argv[3], argv[4]};
    try {
        const bench::StartPairs samples =
            bench::alternatingStarts(runs, [&](bool panel) { return runOnce(programs[panel ? 0 : 1], platform); });
        const std::string where = " (" + platform + ", " + std::to_string(runs) + " runs)";
        bench::printRatio("kesmira start until shown / bare window" + where, samples.panelTime, samples.bareTime, 1.10,
                          "ms");
        bench::printExcess("kesmira peak RSS while shown / bare window" + where, samples.panelMemory,
                           samples.bareMemory, 1.0, "MiB");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_startup: %s\n", e.what());
        return 1;
    }
    return 0;
}
