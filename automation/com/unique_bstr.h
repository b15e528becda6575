#pragma once

#include <ole2.h>
#include <windows.h>

#include <new>
#include <string>
#include <string_view>

#include "platform/win32/text.h"
#include "platform/win32/unique_any.h"

namespace automation::com {

inline void freeBstr(BSTR text) noexcept { ::SysFreeString(text); }

// Owns one BSTR. put() frees the old string before it is filled as an
// out-parameter.
using unique_bstr = platform::win32::unique_any<BSTR, freeBstr>;

// A new BSTR with the text, for a caller to own; std::bad_alloc when there is
// no memory for it (a null BSTR would pass for an empty text).
inline BSTR allocateBstr(std::wstring_view text)
{
    BSTR bstr = ::SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    if (!bstr)
        throw std::bad_alloc();
    return bstr;
}

inline BSTR allocateBstr(std::string_view utf8) { return allocateBstr(platform::win32::toUtf16(utf8)); }

}  // namespace automation::com
