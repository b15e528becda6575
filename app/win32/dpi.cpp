#include "app/win32/dpi.h"

namespace app::win32 {

void becomeDpiAware()
{
    // A manifest may have chosen already; then every call fails, which is fine.
    if (::SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2))
        return;
    if (::SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE))
        return;
    ::SetProcessDPIAware();
}

unique_hfont messageFont(UINT dpi)
{
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (!::SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi))
        return unique_hfont();
    return unique_hfont(::CreateFontIndirectW(&metrics.lfMessageFont));
}

SIZE windowSizeFor(SIZE client, DWORD style, DWORD exStyle, UINT dpi)
{
    RECT rect{0, 0, client.cx, client.cy};
    ::AdjustWindowRectExForDpi(&rect, style, FALSE, exStyle, dpi);
    return {rect.right - rect.left, rect.bottom - rect.top};
}

}  // namespace app::win32
