/*
 * Answers DPI questions through user32's per-monitor functions where they exist, and through the
 * older system-wide calls elsewhere. The newer functions are looked up by name once, on first use,
 * and shared from one table. Each caller tests its own pointer for null before choosing a path.
 */
#include "app/win32/dpi.h"

namespace app::win32 {
namespace {

// A user32 function by name, or null where this system has none.
template <typename Function>
Function user32Function(const char* name)
{
    const HMODULE user32 = ::GetModuleHandleW(L"user32.dll");
    // Through a function type that takes nothing: GetProcAddress gives
    // every function one type, and the caller knows the real one.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(::GetProcAddress(user32, name)));
}

struct PerMonitorFunctions {
    BOOL(WINAPI* setAwarenessContext)(DPI_AWARENESS_CONTEXT);
    UINT(WINAPI* dpiForWindow)(HWND);
    BOOL(WINAPI* adjustWindowRect)(LPRECT, DWORD, BOOL, DWORD, UINT);
    BOOL(WINAPI* systemParameters)(UINT, UINT, PVOID, UINT, UINT);
};

const PerMonitorFunctions& perMonitor()
{
    // Initialised once, even with several threads. The entries are independent: a system can have
    // one function and lack another, so finding one says nothing of the rest.
    static const PerMonitorFunctions functions{
        user32Function<decltype(PerMonitorFunctions::setAwarenessContext)>("SetProcessDpiAwarenessContext"),
        user32Function<decltype(PerMonitorFunctions::dpiForWindow)>("GetDpiForWindow"),
        user32Function<decltype(PerMonitorFunctions::adjustWindowRect)>("AdjustWindowRectExForDpi"),
        user32Function<decltype(PerMonitorFunctions::systemParameters)>("SystemParametersInfoForDpi"),
    };
    return functions;
}

UINT systemDpi()
{
    const HDC screen = ::GetDC(nullptr);
    const int dpi = screen ? ::GetDeviceCaps(screen, LOGPIXELSX) : 0;
    if (screen)
        ::ReleaseDC(nullptr, screen);
    // Falls back to 96, the unscaled resolution, so that callers never scale by zero.
    return dpi > 0 ? static_cast<UINT>(dpi) : USER_DEFAULT_SCREEN_DPI;
}

}  // namespace

void becomeDpiAware()
{
    // A manifest may have chosen already; then every call fails, which is fine.
    if (const auto set = perMonitor().setAwarenessContext) {
        // A system that knows only the first per-monitor version refuses version 2, so the order
        // runs from best to oldest.
        if (set(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2) || set(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE))
            return;
    }
    ::SetProcessDPIAware();
}

UINT dpiOf(HWND window)
{
    if (const auto dpiForWindow = perMonitor().dpiForWindow)
        return dpiForWindow(window);
    return systemDpi();
}

void adjustWindowRect(RECT& rect, DWORD style, DWORD exStyle, UINT dpi)
{
    // The fallback ignores dpi and measures the frame at the system's resolution.
    if (const auto adjust = perMonitor().adjustWindowRect)
        adjust(&rect, style, FALSE, exStyle, dpi);
    else
        ::AdjustWindowRectEx(&rect, style, FALSE, exStyle);
}

bool nonClientMetrics(NONCLIENTMETRICSW& metrics, UINT dpi)
{
    metrics = NONCLIENTMETRICSW{};
    // The call reads cbSize to learn which layout it is to fill, so it must be set after the
    // clearing and before the call.
    metrics.cbSize = sizeof metrics;
    if (const auto systemParameters = perMonitor().systemParameters)
        return systemParameters(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi) != FALSE;
    return ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0) != FALSE;
}

}  // namespace app::win32
