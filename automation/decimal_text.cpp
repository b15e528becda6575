#include "automation/decimal_text.h"

#include <algorithm>
#include <cstdio>
#ifndef _WIN32
#include <locale.h>
#endif

namespace automation {
namespace {

const char* printfFormat(std::chars_format style) { return style == std::chars_format::scientific ? "%.*e" : "%.*g"; }

#ifdef _WIN32
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// mingw-w64's printf, which is the program's snprintf, writes every digit
// exactly, as the system's msvcrt does not; but it writes the C locale's
// decimal point, which is put back to a point here.
const char* withDecimalPoint(char* text, char* end)
{
    char* at = std::find_if(text, end, [](char c) { return c != '-' && !isDigit(c); });
    if (at == end || at == text || *at == 'e' || !isDigit(at[-1]))
        return end;  // no decimal point, or inf or nan
    char* next = std::find_if(at, end, isDigit);
    *at = '.';
    return std::copy(next, end, at + 1);
}
#endif

}  // namespace

// The C library's printf is in memory in every program already, while the
// standard library's own code for this, with its tables, would add 0.2 MiB
// to the memory the program has resident by its first frame.
const char* decimalText(double value, std::chars_format style, int precision, std::span<char> buffer)
{
#ifdef _WIN32
    const int written = std::snprintf(buffer.data(), buffer.size(), printfFormat(style), precision, value);
    if (written < 0 || static_cast<std::size_t>(written) >= buffer.size())
        return buffer.data() + buffer.size();  // as to_chars, when it does not fit
    return withDecimalPoint(buffer.data(), buffer.data() + written);
#else
    const auto standard = [&] {
        return std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, style, precision).ptr;
    };
    // The program's locale is the user's, whose decimal separator printf
    // would write: this thread takes the "C" locale for the one call.
    static const locale_t cLocale = ::newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    if (!cLocale)
        return standard();
    const locale_t previous = ::uselocale(cLocale);
    const int written = std::snprintf(buffer.data(), buffer.size(), printfFormat(style), precision, value);
    ::uselocale(previous);
    if (written < 0 || static_cast<std::size_t>(written) >= buffer.size())
        return standard();
    return buffer.data() + written;
#endif
}

}  // namespace automation
