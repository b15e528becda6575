// Linked into the Windows start-up benchmark's two programs only
// (kesmira_startup_probe.exe, built from the panel's own sources, and
// bare_window.exe), never into the panel. Before the program's main runs it
// hooks the main thread's window procedures; once a top-level window has
// handled its first WM_PAINT while visible, it paints whatever children are
// still waiting, then prints "shown PEAK" on standard error, PEAK being the
// process's peak working set in bytes, and ends the program with 0.
#include <windows.h>
// psapi.h needs the types of windows.h first.
#include <psapi.h>

#include <cstdio>

namespace {

HHOOK hook = nullptr;
bool reporting = false;

void reportShown(HWND window)
{
    reporting = true;
    ::RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    ::GdiFlush();
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    ::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters);
    std::fprintf(stderr, "shown %llu\n", static_cast<unsigned long long>(counters.PeakWorkingSetSize));
    std::fflush(stderr);
    ::ExitProcess(0);
}

LRESULT CALLBACK afterWindowProc(int code, WPARAM wParam, LPARAM lParam)
{
    const auto* message = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    if (code == HC_ACTION && !reporting && message->message == WM_PAINT &&
        ::GetAncestor(message->hwnd, GA_ROOT) == message->hwnd && ::IsWindowVisible(message->hwnd))
        reportShown(message->hwnd);
    return ::CallNextHookEx(hook, code, wParam, lParam);
}

// A window painted from the message loop gets WM_PAINT posted, not sent, and
// so passes the GetMessage hook instead; the paint is over once the loop asks
// for its next message.
HWND paintedWindow = nullptr;
HHOOK loopHook = nullptr;

LRESULT CALLBACK beforeDispatch(int code, WPARAM wParam, LPARAM lParam)
{
    const auto* message = reinterpret_cast<const MSG*>(lParam);
    if (code == HC_ACTION && wParam == PM_REMOVE && !reporting) {
        if (paintedWindow)
            reportShown(paintedWindow);
        if (message->message == WM_PAINT && message->hwnd && ::GetAncestor(message->hwnd, GA_ROOT) == message->hwnd &&
            ::IsWindowVisible(message->hwnd)) {
            paintedWindow = message->hwnd;
            ::PostThreadMessageW(::GetCurrentThreadId(), WM_NULL, 0, 0);
        }
    }
    return ::CallNextHookEx(loopHook, code, wParam, lParam);
}

const bool installed = [] {
    const DWORD thread = ::GetCurrentThreadId();
    hook = ::SetWindowsHookExW(WH_CALLWNDPROCRET, afterWindowProc, nullptr, thread);
    loopHook = ::SetWindowsHookExW(WH_GETMESSAGE, beforeDispatch, nullptr, thread);
    return hook != nullptr && loopHook != nullptr;
}();

}  // namespace
