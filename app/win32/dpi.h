#pragma once

#include <windows.h>

namespace app::win32 {

// The window's resolution functions. Per-monitor DPI came with Windows 10
// 1607; each function here uses it where the system has it and otherwise
// the system DPI, the one resolution that an older system gives a program.
// None of the newer functions is linked: the program must still load where
// they are missing.

// Per-monitor aware (version 2 where the system has it), else system-DPI
// aware. Call before the first window is created.
void becomeDpiAware();
UINT dpiOf(HWND window);
// AdjustWindowRectEx at a resolution.
void adjustWindowRect(RECT& rect, DWORD style, DWORD exStyle, UINT dpi);
// The system's non-client metrics (the message font among them) at a
// resolution; false if they cannot be had.
bool nonClientMetrics(NONCLIENTMETRICSW& metrics, UINT dpi);

}  // namespace app::win32
