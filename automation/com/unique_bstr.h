#pragma once

#include <windows.h>
#include <ole2.h>

#include "platform/win32/unique_any.h"

namespace automation::com {

inline void freeBstr(BSTR text) noexcept { ::SysFreeString(text); }

// Owns one BSTR. put() frees the old string before it is filled as an
// out-parameter.
using unique_bstr = platform::win32::unique_any<BSTR, freeBstr>;

}  // namespace automation::com
