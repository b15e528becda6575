#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform::win32 {

// The words of a command line, the program's name first, split as
// CommandLineToArgvW splits them, without shell32 (which alone would load
// three libraries into the process). The C runtime's own split (__wargv)
// differs: it reads backslashes and quotes in the program's name as in any
// other word, keeps a quoted name going up to the next blank, and keeps a
// quoted part open after "" inside it.
// - The name runs to the next quote when it starts with one, else to the
//   first blank; it has no escapes.
// - Words are parted by spaces and tabs outside quotes; a quote opens or
//   closes a quoted part and is dropped.
// - 2n backslashes before a quote are n backslashes and the quote does its
//   work; 2n+1 are n backslashes and a literal quote; backslashes before
//   anything else stay as they are.
// - Inside a quoted part, "" is a literal quote, and the part ends there.
std::vector<std::wstring> splitCommandLine(std::wstring_view line);

}  // namespace platform::win32
