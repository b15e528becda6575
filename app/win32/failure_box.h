#pragma once

#include <windows.h>

#include <exception>

#include "app/win32/dialogs.h"

namespace app::win32 {

// Tells the operator of an error that ends the program: the failure report
// on stderr and in an error box. Never throws.
void reportFailure(Dialogs& dialogs, HWND owner, std::exception_ptr error) noexcept;

}  // namespace app::win32
