// How long quendra-sim takes from its start until its "ready" line when it
// loads a large --variables file; the median and the slowest of several runs.
//   bench_sim_load RUNS QUENDRA_SIM FILE LABEL   (a session bus must be there)
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench_table.h"
#include "bench/spawn.h"

namespace {

constexpr int kReadyTimeoutMs = 60000;
constexpr double kGoalMs = 2000;

double loadOnce(const std::string& sim, const std::string& file, int run)
{
    const std::string classId = "Bench.Load._" + std::to_string(run);
    const auto start = std::chrono::steady_clock::now();
    bench::Spawned child({sim, "--class-id", classId, "--variables", file}, STDOUT_FILENO);
    const bool ready = child.waitForLine("ready ", kReadyTimeoutMs);
    const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
    child.stop(SIGTERM);
    double peakMiB = 0;
    if (!ready || child.wait(peakMiB) != 0)
        throw std::runtime_error("quendra-sim did not load " + file);
    return spent.count();
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: bench_sim_load RUNS QUENDRA_SIM FILE LABEL\n");
        return 2;
    }
    try {
        std::vector<double> times;
        for (int run = 0; run < std::atoi(argv[1]); ++run)
            times.push_back(loadOnce(argv[2], argv[3], run));
        bench::printUnder(std::string("quendra-sim --variables, ") + argv[4] + " until ready", times, kGoalMs, "ms");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_sim_load: %s\n", e.what());
        return 1;
    }
    return 0;
}
