#pragma once

#include <windows.h>

#include "app/win32/unique_handle.h"

namespace app::win32 {

// Makes the process per-monitor DPI aware (version 2 where the system has
// it). Call before the first window is created.
void becomeDpiAware();

// The system message font at a resolution, or none if it cannot be made.
unique_hfont messageFont(UINT dpi);

// The outer size of a top-level window whose client area has this size.
SIZE windowSizeFor(SIZE client, DWORD style, DWORD exStyle, UINT dpi);

}  // namespace app::win32
