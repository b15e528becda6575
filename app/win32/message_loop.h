#pragma once

#include <windows.h>

namespace app::win32 {

// Runs the thread's messages until WM_QUIT and gives its exit code. Keyboard
// navigation (Tab, Shift+Tab) in the window is the dialog manager's.
int runMessageLoop(HWND window);

}  // namespace app::win32
