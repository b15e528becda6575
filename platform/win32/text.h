#pragma once

#include <string>
#include <string_view>

namespace platform::win32 {

// UTF-8 inside the program, UTF-16 at the Win32 and COM boundary. Ill-formed
// input becomes U+FFFD rather than an error: it only ever comes from outside.
std::wstring toUtf16(std::string_view text);
std::string toUtf8(std::wstring_view text);

}  // namespace platform::win32
