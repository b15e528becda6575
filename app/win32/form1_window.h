#pragma once

#include <windows.h>

namespace app::win32 {

inline constexpr const wchar_t* kForm1ClassName = L"Kesmira.Form1";
// Sizable, as the form always was; the controls keep their places.
inline constexpr DWORD kForm1Style = WS_OVERLAPPEDWINDOW;
inline constexpr DWORD kForm1ExStyle = 0;

// Registers the window class once per process.
void registerForm1Class(WNDPROC windowProc);

}  // namespace app::win32
