// Start-up of the panel against a bare Qt window, from process start until
// the window has been painted (offscreen), and the peak resident memory of
// each. Runs alternate between the two, so that machine noise hits both.
//   bench_startup RUNS PANEL BARE_WINDOW   (a runtime must be serving)
// Both programs report their first paint on standard error through the same
// probe (bench/startup_probe.cpp) and then end; PANEL is the panel built with
// it, kesmira_startup_probe.
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench_table.h"

extern char** environ;

namespace {

constexpr int kReportTimeoutMs = 20000;

struct Run {
    double milliseconds;
    double peakMiB;
};

std::vector<char*> environmentWith(std::vector<std::string>& extra)
{
    std::vector<char*> env;
    for (char** e = environ; *e; ++e)
        env.push_back(*e);
    for (std::string& entry : extra)
        env.push_back(entry.data());
    env.push_back(nullptr);
    return env;
}

// Reads the child's standard error until the "shown" line; false on timeout or end.
bool waitShown(int fd)
{
    std::string seen;
    pollfd watch{fd, POLLIN, 0};
    while (seen.find("shown\n") == std::string::npos) {
        if (::poll(&watch, 1, kReportTimeoutMs) != 1)
            return false;
        char buffer[4096];
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0)
            return false;
        seen.append(buffer, static_cast<std::size_t>(got));
    }
    return true;
}

Run runOnce(const char* program)
{
    std::vector<std::string> extra{"QT_QPA_PLATFORM=offscreen"};
    std::vector<char*> env = environmentWith(extra);
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    char* argv[] = {const_cast<char*>(program), nullptr};
    pid_t pid = 0;
    const auto start = std::chrono::steady_clock::now();
    const int failed = posix_spawn(&pid, program, &actions, nullptr, argv, env.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    if (failed)
        throw std::runtime_error(std::string("cannot start ") + program);
    const bool shown = waitShown(pipeEnds[0]);
    const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
    if (!shown)
        ::kill(pid, SIGKILL);
    ::close(pipeEnds[0]);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    if (!shown || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(std::string(program) + " did not report its window and end with 0");
    return {spent.count(), static_cast<double>(usage.ru_maxrss) / 1024.0};
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: bench_startup RUNS PANEL BARE_WINDOW\n");
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    try {
        runOnce(argv[2]);  // warm the caches for both, then measure
        runOnce(argv[3]);
        std::vector<double> panelTime, bareTime, panelMemory, bareMemory;
        for (int i = 0; i < runs; ++i) {
            const bool panelFirst = i % 2 == 0;
            const Run first = runOnce(argv[panelFirst ? 2 : 3]);
            const Run second = runOnce(argv[panelFirst ? 3 : 2]);
            const Run& panel = panelFirst ? first : second;
            const Run& bare = panelFirst ? second : first;
            panelTime.push_back(panel.milliseconds);
            bareTime.push_back(bare.milliseconds);
            panelMemory.push_back(panel.peakMiB);
            bareMemory.push_back(bare.peakMiB);
        }
        bench::printRatio("kesmira start until shown (" + std::to_string(runs) + " runs)", panelTime,
                          bareTime, 1.15, "ms");
        bench::printExcess("kesmira peak RSS while shown", panelMemory, bareMemory, 3.0, "MiB");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_startup: %s\n", e.what());
        return 1;
    }
    return 0;
}
