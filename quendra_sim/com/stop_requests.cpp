#include "quendra_sim/com/stop_requests.h"

#include <windows.h>

#include <stdexcept>

#include "platform/win32/text.h"

namespace quendra_sim::com {
namespace {

constexpr wchar_t kWindowClass[] = L"QuendraSimStopWindow";
constexpr DWORD kCleanUpWaitMs = 5000;

HWND stopWindow = nullptr;
HANDLE cleanedUp = nullptr;

LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CLOSE) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

BOOL WINAPI onConsoleEvent(DWORD event)
{
    PostMessageW(stopWindow, WM_CLOSE, 0, 0);
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
        WaitForSingleObject(cleanedUp, kCleanUpWaitMs);
    return TRUE;
}

bool registerWindowClass()
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = windowProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kWindowClass;
    return RegisterClassExW(&windowClass) != 0;
}

HWND createWindow(std::string_view title, HWND parent)
{
    return CreateWindowExW(0, kWindowClass, platform::win32::toUtf16(title).c_str(), WS_OVERLAPPED, 0, 0, 0, 0, parent,
                           nullptr, GetModuleHandleW(nullptr), nullptr);
}

void release()
{
    if (stopWindow)
        DestroyWindow(stopWindow);
    stopWindow = nullptr;
    UnregisterClassW(kWindowClass, GetModuleHandleW(nullptr));
    // Left open: a console handler may still be waiting on it.
    if (cleanedUp)
        SetEvent(cleanedUp);
}

}  // namespace

StopRequests::StopRequests(std::string_view title)
{
    cleanedUp = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // A top-level window, never shown: message-only windows are not found
    // by those who close a process's windows.
    // Where there is no desktop to put it on (Wine with no display), a
    // message-only one still takes WM_CLOSE from the console handler.
    if (registerWindowClass())
        stopWindow = createWindow(title, nullptr);
    if (!stopWindow)
        stopWindow = createWindow(title, HWND_MESSAGE);
    if (!stopWindow || !cleanedUp) {
        release();
        throw std::runtime_error("cannot create the stop window");
    }
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

StopRequests::~StopRequests()
{
    SetConsoleCtrlHandler(onConsoleEvent, FALSE);
    release();
}

void StopRequests::waitIgnoringCalls() const
{
    MSG message;
    while (GetMessageW(&message, stopWindow, 0, 0) > 0) {
        const bool stopping = message.message == WM_CLOSE;
        DispatchMessageW(&message);
        if (stopping)
            return;
    }
}

}  // namespace quendra_sim::com
