/*
 * Starts a program with its stdout and stderr redirected to pipes and follows it from the test's
 * thread by polling. takeOutput() drains both pipes without blocking and splits stdout into lines;
 * the queries and waits call it before they look at the collected text. Between two checks the
 * waits go through pause(), so messages for the calling thread are still dispatched.
 */
#include "tests/windows/sim_process.h"

#include <stdexcept>

#include "platform/win32/text.h"

namespace tests::windows {
namespace {

constexpr DWORD kPollMs = 10;

std::wstring quoted(const std::wstring& arg)
{
    // An empty argument needs quotes too, or it would vanish from the command line.
    if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos)
        return arg;
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count double only before a quote.
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, L'\\');
    return out + L'"';
}

// A pipe whose write end the child inherits.
void makePipe(HANDLE& readEnd, HANDLE& writeEnd)
{
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    // Room for every line a test provokes: a full pipe would stall the
    // stand-in in the middle of answering a call.
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 1 << 20))
        throw std::runtime_error("cannot create a pipe");
    // CreatePipe made both ends inheritable; the read end stays with the test alone.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
}

std::string available(HANDLE pipe)
{
    std::string out;
    DWORD waiting = 0;
    // Peeking first keeps ReadFile from blocking on an empty pipe. The peek fails, which ends the
    // loop, once the writer has gone and the pipe is drained.
    while (pipe && PeekNamedPipe(pipe, nullptr, 0, nullptr, &waiting, nullptr) && waiting > 0) {
        std::string chunk(waiting, '\0');
        DWORD got = 0;
        if (!ReadFile(pipe, chunk.data(), waiting, &got, nullptr) || got == 0)
            break;
        out.append(chunk.data(), got);
    }
    return out;
}

// Lets the test's own apartment answer while it waits.
void pause()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&message);
    Sleep(kPollMs);
}

void closeHandle(HANDLE& handle)
{
    if (handle)
        CloseHandle(handle);
    handle = nullptr;
}

}  // namespace

std::wstring commandLine(const std::wstring& program, const std::vector<std::string>& args)
{
    std::wstring line = quoted(program);
    for (const std::string& arg : args)
        line += L' ' + quoted(platform::win32::toUtf16(arg));
    return line;
}

std::wstring programFolder()
{
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length);
    return folder.substr(0, folder.find_last_of(L"\\/") + 1);
}

SimProcess::SimProcess(const std::vector<std::string>& args, const std::wstring& name)
{
    HANDLE outWrite = nullptr;
    HANDLE errWrite = nullptr;
    makePipe(stdout_, outWrite);
    makePipe(stderr_, errWrite);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = outWrite;
    startup.hStdError = errWrite;
    const std::wstring program = programFolder() + name;
    // Not const, because CreateProcessW may write into this buffer.
    std::wstring line = commandLine(program, args);
    const BOOL started =
        CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process_);
    // The child has its own copies; with these kept open, the pipes would never report their
    // writer as gone.
    CloseHandle(outWrite);
    CloseHandle(errWrite);
    if (!started)
        throw std::runtime_error("cannot start " + platform::win32::toUtf8(name));
}

SimProcess::~SimProcess()
{
    kill();
    closeHandle(process_.hThread);
    closeHandle(process_.hProcess);
    closeHandle(stdout_);
    closeHandle(stderr_);
}

bool SimProcess::running() const { return WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT; }

void SimProcess::takeOutput()
{
    // A read may end in mid-line: "rea" followed by "dy 1\nx" yields the line "ready 1" and keeps
    // "x" until its newline arrives.
    partial_ += available(stdout_);
    for (std::size_t end; (end = partial_.find('\n')) != std::string::npos; partial_.erase(0, end + 1))
        lines_.push_back(partial_.substr(0, end));
    errors_ += available(stderr_);
}

bool SimProcess::waitReady(DWORD ms) { return waitForLine("ready ", ms); }

bool SimProcess::waitForLine(std::string_view prefix, DWORD ms)
{
    const ULONGLONG deadline = GetTickCount64() + ms;
    for (;;) {
        // Sampled before the output is read, so that a line written just before the exit is still
        // found.
        const bool alive = running();
        if (count(prefix) > 0)
            return true;
        if (!alive || GetTickCount64() > deadline)
            return false;
        pause();
    }
}

// Counts from the start of the process, not since the last call, so waitForLine() returns at once
// for a prefix already seen.
int SimProcess::count(std::string_view prefix)
{
    takeOutput();
    int n = 0;
    for (const std::string& line : lines_)
        n += line.starts_with(prefix) ? 1 : 0;
    return n;
}

std::vector<std::string> SimProcess::lines()
{
    takeOutput();
    return lines_;
}

std::string SimProcess::stderrText()
{
    takeOutput();
    return errors_;
}

int SimProcess::stop(DWORD ms)
{
    // The post is lost if the child's first thread has no message queue yet; waitExit() then gives
    // -1 unless the process ends otherwise.
    PostThreadMessageW(process_.dwThreadId, WM_QUIT, 0, 0);
    return waitExit(ms);
}

int SimProcess::waitExit(DWORD ms)
{
    const ULONGLONG deadline = GetTickCount64() + ms;
    while (running()) {
        if (GetTickCount64() > deadline)
            return -1;
        pause();
    }
    takeOutput();
    DWORD code = 0;
    GetExitCodeProcess(process_.hProcess, &code);
    return static_cast<int>(code);
}

void SimProcess::kill()
{
    if (!process_.hProcess || !running())
        return;
    TerminateProcess(process_.hProcess, 9);
    // TerminateProcess may return before the process is gone; the output is complete only after
    // this wait.
    WaitForSingleObject(process_.hProcess, INFINITE);
    takeOutput();
}

}  // namespace tests::windows
