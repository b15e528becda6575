/*
 * Carries text between an EDIT control, which holds UTF-16, and the exchange, which uses UTF-8.
 */
#include "app/win32/edit_field.h"

#include <string>

#include "automation/com/text.h"

namespace app::win32 {

using automation::com::toUtf16;
using automation::com::toUtf8;

std::string EditField::text() const
{
    const int length = ::GetWindowTextLengthW(edit_);
    if (length <= 0)
        return {};
    std::wstring wide(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = ::GetWindowTextW(edit_, wide.data(), length + 1);
    // The length asked for beforehand can exceed what is copied; trimming to the copied count also
    // drops the terminator's place.
    wide.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
    return toUtf8(wide);
}

void EditField::setText(std::string_view text)
{
    ::SetWindowTextW(edit_, toUtf16(text).c_str());
}

}  // namespace app::win32
