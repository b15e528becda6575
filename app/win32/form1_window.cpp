/*
 * Fills in the window class named kForm1ClassName around the caller's window procedure and
 * registers it, throwing std::system_error on failure.
 */
#include "app/win32/form1_window.h"

#include <system_error>

namespace app::win32 {

void registerForm1Class(WNDPROC windowProc)
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.hIcon = ::LoadIconW(nullptr, IDI_APPLICATION);
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = ::GetSysColorBrush(COLOR_BTNFACE);
    windowClass.lpszClassName = kForm1ClassName;
    // A class that already exists counts as success, so a repeated call is harmless, but the first
    // procedure stays in force.
    if (!::RegisterClassExW(&windowClass) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(),
                                "the window class could not be registered");
}

}  // namespace app::win32
