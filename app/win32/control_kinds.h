#pragma once

// How each kind of control in the table becomes a child window.

#include <windows.h>

#include <cstddef>
#include <optional>

#include "app/form_layout.h"

namespace app::win32 {

struct ChildWindowClass {
    const wchar_t* className;
    DWORD style;
    DWORD exStyle;
};

ChildWindowClass childWindowClass(const ControlSpec& entry);

// Control IDs keep clear of IDOK and IDCANCEL, which the dialog manager sends
// for Enter and Esc: neither key may pass for a click on the button.
inline constexpr int kFirstControlId = 101;
constexpr int controlId(std::size_t index) { return kFirstControlId + static_cast<int>(index); }
std::optional<std::size_t> controlIndex(int id);

}  // namespace app::win32
