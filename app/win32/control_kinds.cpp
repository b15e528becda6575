#include "app/win32/control_kinds.h"

namespace app::win32 {
namespace {

// Tab order is creation order among the WS_TABSTOP controls, so the table
// must list the controls that take focus in their focus order.
constexpr bool focusOrderIsCreationOrder()
{
    int next = 1;
    for (const ControlSpec& entry : kControls) {
        if (entry.focusOrder == 0)
            continue;
        if (entry.focusOrder != next)
            return false;
        ++next;
    }
    return true;
}
static_assert(focusOrderIsCreationOrder());

DWORD tabStop(const ControlSpec& entry) { return entry.focusOrder ? WS_TABSTOP : 0; }

}  // namespace

ChildWindowClass childWindowClass(const ControlSpec& entry)
{
    constexpr DWORD child = WS_CHILD | WS_VISIBLE;
    switch (entry.kind) {
    case ControlKind::Label:
        // SS_CENTERIMAGE keeps the caption on one line, centred top to bottom.
        return {L"STATIC", child | SS_RIGHT | SS_CENTERIMAGE | tabStop(entry), 0};
    case ControlKind::TextBox:
        return {L"EDIT", child | ES_LEFT | ES_AUTOHSCROLL | tabStop(entry), WS_EX_CLIENTEDGE};
    case ControlKind::Button:
        return {L"BUTTON", child | BS_PUSHBUTTON | tabStop(entry), 0};
    }
    return {L"STATIC", child, 0};
}

std::optional<std::size_t> controlIndex(int id)
{
    if (id < kFirstControlId || id >= controlId(kControls.size()))
        return std::nullopt;
    return static_cast<std::size_t>(id - kFirstControlId);
}

}  // namespace app::win32
