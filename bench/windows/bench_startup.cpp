// kesmira.exe's start-up against a bare Win32 window with the same nine
// controls, from CreateProcess until the window has been painted, and the
// peak working set of each. Runs alternate between the two, so that machine
// noise hits both.
//   bench_startup.exe RUNS PANEL BARE_WINDOW [--com]   (quendra-sim.exe must be serving)
// With --com the bare window first does the panel's COM work raw, and the
// figure is printed to be watched rather than held to the goal.
// Both programs report their first paint on standard error as "shown PEAK"
// through the same probe (startup_probe.cpp) and then end.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>

#include "bench/bench_table.h"

namespace {

constexpr DWORD kReportTimeoutMs = 30000;

double secondsNow()
{
    LARGE_INTEGER now, frequency;
    ::QueryPerformanceCounter(&now);
    ::QueryPerformanceFrequency(&frequency);
    return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Reads the pipe until a whole "shown" line, and gives its number.
bool readShown(HANDLE pipe, double& peakBytes)
{
    std::string seen;
    for (;;) {
        const auto at = seen.find("shown ");
        if (at != std::string::npos && seen.find('\n', at) != std::string::npos) {
            peakBytes = std::strtod(seen.c_str() + at + 6, nullptr);
            return true;
        }
        char buffer[512];
        DWORD got = 0;
        if (!::ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) || got == 0)
            return false;
        seen.append(buffer, got);
    }
}

bench::StartRun runOnce(const std::wstring& program, const std::wstring& arguments)
{
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!::CreatePipe(&readEnd, &writeEnd, &inherit, 0))
        throw std::runtime_error("CreatePipe failed");
    ::SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = writeEnd;
    PROCESS_INFORMATION process{};
    std::wstring commandLine = L"\"" + program + L"\"" + arguments;
    const double start = secondsNow();
    const BOOL started = ::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                          nullptr, &startup, &process);
    ::CloseHandle(writeEnd);
    if (!started) {
        ::CloseHandle(readEnd);
        throw std::runtime_error("cannot start a program");
    }
    double peakBytes = 0;
    const bool shown = readShown(readEnd, peakBytes);
    const double spent = (secondsNow() - start) * 1000.0;
    ::CloseHandle(readEnd);
    DWORD exitCode = 1;
    if (::WaitForSingleObject(process.hProcess, kReportTimeoutMs) != WAIT_OBJECT_0)
        ::TerminateProcess(process.hProcess, 1);
    ::GetExitCodeProcess(process.hProcess, &exitCode);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    if (!shown || exitCode != 0)
        throw std::runtime_error("a program did not report its window and end with 0");
    return {spent, peakBytes / (1024.0 * 1024.0)};
}

std::wstring wide(const char* text)
{
    const std::string narrow(text);
    return std::wstring(narrow.begin(), narrow.end());
}

}  // namespace

int main(int argc, char* argv[])
{
    const bool withCom = argc == 5 && std::string(argv[4]) == "--com";
    if (argc != 4 && !withCom) {
        std::fprintf(stderr, "usage: bench_startup.exe RUNS PANEL BARE_WINDOW [--com]\n");
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    const std::wstring programs[] = {wide(argv[2]), wide(argv[3])};
    try {
        const bench::StartPairs samples = bench::alternatingStarts(
            runs, [&](bool panel) { return runOnce(programs[panel ? 0 : 1], panel || !withCom ? L"" : L" --com"); });
        const std::string where = " (Wine, " + std::to_string(runs) + " runs)";
        const std::string yardstick = withCom ? " / bare Win32 window doing the COM work raw" : " / bare Win32 window";
        bench::printRatio("kesmira.exe start until shown" + yardstick + where, samples.panelTime, samples.bareTime,
                          withCom ? std::nullopt : std::optional<double>(1.15), "ms");
        bench::printExcessWatched("kesmira.exe peak working set" + yardstick + where, samples.panelMemory,
                                  samples.bareMemory, "MiB");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_startup.exe: %s\n", e.what());
        return 1;
    }
    return 0;
}
