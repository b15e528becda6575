#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "automation/call_bound.h"

namespace tests::windows {

// One call bound, in the milliseconds that the waits take.
inline constexpr DWORD kBoundMs = DWORD(automation::kCallBound.count());

// A running quendra-sim.exe (or another program), the one beside the test
// program, with its
// stdout and stderr on pipes read on demand: lines(), count() and the waits
// first take in whatever it has written so far. The stand-in prints its
// lines before it answers a call, so they are all there once the answer
// has come back.
class SimProcess {
public:
    explicit SimProcess(const std::vector<std::string>& args = {}, const std::wstring& name = L"quendra-sim.exe");
    DWORD id() const { return process_.dwProcessId; }
    ~SimProcess();  // kills it if still running
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    // Until the "ready" line; false if it exited or timed out first.
    bool waitReady(DWORD ms = 2 * kBoundMs);
    // Until some stdout line starts with prefix.
    bool waitForLine(std::string_view prefix, DWORD ms = kBoundMs);
    // How many stdout lines so far start with prefix.
    int count(std::string_view prefix);
    std::vector<std::string> lines();
    std::string stderrText();

    // Asks it to stop as a console close would, by posting WM_QUIT to its
    // message loop; its exit code, or -1 when it did not end in time.
    int stop(DWORD ms = kBoundMs);
    // Its exit code once it has ended by itself; -1 after ms.
    int waitExit(DWORD ms = kBoundMs);
    void kill();  // TerminateProcess, and waits for the end

private:
    void takeOutput();
    bool running() const;

    PROCESS_INFORMATION process_{};
    HANDLE stdout_ = nullptr;
    HANDLE stderr_ = nullptr;
    std::string partial_;
    std::vector<std::string> lines_;
    std::string errors_;
};

// The command line of these arguments, quoted so that CommandLineToArgvW
// gives them back unchanged.
std::wstring commandLine(const std::wstring& program, const std::vector<std::string>& args);

// The folder of the running test program, with a trailing backslash.
std::wstring programFolder();

}  // namespace tests::windows
