// Start-up of the panel against the floor (a bare window that does the
// unavoidable bus work raw) and against a bare Qt window, and the peak
// resident memory of each. Each round starts all three, a different one
// first each time, so that machine noise hits them alike.
//   bench_startup RUNS PLATFORM LABEL PANEL FLOOR BARE_WINDOW   (a runtime must be serving)
// PLATFORM is the Qt platform plugin: offscreen, or xcb on the DISPLAY set;
// LABEL says what else differs in this run (the icon cache). All three
// programs report their first paint on standard error as "shown MS" through
// the same probe (bench/startup_probe.cpp) and then end; PANEL is the panel
// built with it, kesmira_startup_probe.
//
// Two times are taken of every start: from outside, from just before
// posix_spawn until the "shown" line arrives (the whole process: loading,
// linking, static initialisation), and from inside, the probe's own mark
// from the entry of main to the first frame, which leaves out the loader's
// work and the wake-up of the benchmark and so spreads less.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "bench/bench_table.h"
#include "bench/spawn.h"

namespace {

constexpr int kReportTimeoutMs = 20000;
constexpr double kGoalOverFloor = 1.02;
constexpr double kMemoryOverFloorMiB = 0.3;

bench::StartRun runOnce(const std::string& program, const std::string& platform)
{
    const auto start = std::chrono::steady_clock::now();
    bench::Spawned child({program}, STDERR_FILENO, {"QT_QPA_PLATFORM=" + platform});
    std::string line;
    const bool shown = child.waitForLine("shown ", kReportTimeoutMs, &line);
    const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
    if (!shown)
        child.stop(SIGKILL);
    double peakMiB = 0;
    if (child.wait(peakMiB) != 0 || !shown)
        throw std::runtime_error(program + " did not report its window and end with 0");
    return {spent.count(), peakMiB, std::strtod(line.c_str() + 6, nullptr)};
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc != 7) {
        std::fprintf(stderr, "usage: bench_startup RUNS PLATFORM LABEL PANEL FLOOR BARE_WINDOW\n");
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    const std::string platform = argv[2];
    const std::string programs[] = {argv[4], argv[5], argv[6]};
    try {
        const auto samples =
            bench::rotatingStarts(runs, 3, [&](int program) { return runOnce(programs[program], platform); });
        const std::vector<bench::StartRun>& panel = samples[0];
        const std::vector<bench::StartRun>& floor = samples[1];
        const std::vector<bench::StartRun>& bare = samples[2];
        using bench::each;
        using bench::StartRun;
        const std::string where = " (" + platform + ", " + argv[3] + ", " + std::to_string(runs) + " runs)";
        bench::printRatio("kesmira main to first frame / floor" + where, each(panel, &StartRun::inProcessMs),
                          each(floor, &StartRun::inProcessMs), kGoalOverFloor, "ms");
        bench::printExcessWatched("kesmira main to first frame over the floor's" + where,
                                  each(panel, &StartRun::inProcessMs), each(floor, &StartRun::inProcessMs), "ms");
        bench::printRatio("kesmira whole process until shown / floor" + where, each(panel, &StartRun::milliseconds),
                          each(floor, &StartRun::milliseconds), std::nullopt, "ms");
        bench::printExcess("kesmira peak RSS while shown / floor" + where, each(panel, &StartRun::peakMiB),
                           each(floor, &StartRun::peakMiB), kMemoryOverFloorMiB, "MiB");
        bench::printRatio("kesmira main to first frame / bare window" + where, each(panel, &StartRun::inProcessMs),
                          each(bare, &StartRun::inProcessMs), std::nullopt, "ms");
        bench::printRatio("kesmira whole process until shown / bare window" + where,
                          each(panel, &StartRun::milliseconds), each(bare, &StartRun::milliseconds), std::nullopt,
                          "ms");
        bench::printExcessWatched("kesmira peak RSS while shown / bare window" + where, each(panel, &StartRun::peakMiB),
                                  each(bare, &StartRun::peakMiB), "MiB");
        bench::printRatio("floor main to first frame / bare window" + where, each(floor, &StartRun::inProcessMs),
                          each(bare, &StartRun::inProcessMs), std::nullopt, "ms");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_startup: %s\n", e.what());
        return 1;
    }
    return 0;
}
