// send_to_panel.exe: another program's message to the running panel, as an
// automation tool, a script or the session would send or post it.
//
//   send_to_panel.exe click-sent | command-sent | close-sent | close-posted |
//                     query-end-session | end-session
//
// click-sent first puts 99 into the second box (WM_SETTEXT), then sends
// BM_CLICK to "Set Values". Prints "answered N" with what the window's
// procedure returned (0 for a post) once the message was handled, and exits
// 0; 1 when there is no panel or the action is unknown.
#include <windows.h>

#include <cstdio>
#include <string_view>

#include "app/form_layout.h"

namespace {

// The form's children are created in the table's order.
HWND child(HWND form, std::string_view name)
{
    HWND control = ::GetWindow(form, GW_CHILD);
    for (const app::ControlSpec& entry : app::kControls) {
        if (!control || entry.name == name)
            return control;
        control = ::GetWindow(control, GW_HWNDNEXT);
    }
    return nullptr;
}

struct Sent {
    bool known;
    LRESULT answer;
};

Sent act(HWND form, std::string_view action)
{
    const HWND button = child(form, "Command1");
    if (action == "click-sent") {
        ::SendMessageW(child(form, "Text2"), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"99"));
        return {true, ::SendMessageW(button, BM_CLICK, 0, 0)};
    }
    if (action == "command-sent")
        return {true, ::SendMessageW(form, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(button), BN_CLICKED),
                                     reinterpret_cast<LPARAM>(button))};
    if (action == "close-sent")
        return {true, ::SendMessageW(form, WM_CLOSE, 0, 0)};
    if (action == "close-posted")
        return {::PostMessageW(form, WM_CLOSE, 0, 0) != FALSE, 0};
    if (action == "query-end-session")
        return {true, ::SendMessageW(form, WM_QUERYENDSESSION, 0, ENDSESSION_CLOSEAPP)};
    if (action == "end-session")
        return {true, ::SendMessageW(form, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF)};
    return {false, 0};
}

}  // namespace

int main(int argc, char* argv[])
{
    const HWND form = ::FindWindowW(L"Kesmira.Form1", nullptr);
    if (argc != 2 || !form) {
        std::fprintf(stderr, "send_to_panel: %s\n", form ? "one action expected" : "no panel is running");
        return 1;
    }
    const Sent sent = act(form, argv[1]);
    if (!sent.known) {
        std::fprintf(stderr, "send_to_panel: cannot %s\n", argv[1]);
        return 1;
    }
    std::printf("answered %lld\n", static_cast<long long>(sent.answer));
    return 0;
}
