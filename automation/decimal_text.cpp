#include "automation/decimal_text.h"

#include <cstdio>
#ifndef _WIN32
#include <locale.h>
#endif

namespace automation {

// The C library's printf is in memory in every program already, while the
// standard library's own code for this, with its tables, would add 0.2 MiB
// to the memory the program has resident by its first frame. The C library
// of Windows does not write every digit exactly, so there it is the
// standard library's.
const char* decimalText(double value, std::chars_format style, int precision, std::span<char> buffer)
{
    const auto standard = [&] {
        return std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, style, precision).ptr;
    };
#ifdef _WIN32
    return standard();
#else
    // The program's locale is the user's, whose decimal separator printf
    // would write: this thread takes the "C" locale for the one call.
    static const locale_t cLocale = ::newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    if (!cLocale)
        return standard();
    const locale_t previous = ::uselocale(cLocale);
    const int written = std::snprintf(buffer.data(), buffer.size(),
                                      style == std::chars_format::scientific ? "%.*e" : "%.*g", precision, value);
    ::uselocale(previous);
    if (written < 0 || static_cast<std::size_t>(written) >= buffer.size())
        return standard();
    return buffer.data() + written;
#endif
}

}  // namespace automation
