// The window procedure of Form1: one small function per message.
#include <windowsx.h>

#include <string>
#include <system_error>

#include "app/form_layout.h"
#include "app/win32/control_geometry.h"
#include "app/win32/control_kinds.h"
#include "app/win32/dpi.h"
#include "app/win32/failure_box.h"
#include "app/win32/form1.h"
#include "app/win32/form1_window.h"
#include "automation/com/text.h"

namespace app::win32 {

using automation::com::toUtf16;

namespace {

// Null until WM_NCCREATE has stored the form, and again once OnNcDestroy has cleared it.
Form1* boundForm(HWND window) { return reinterpret_cast<Form1*>(::GetWindowLongPtrW(window, GWLP_USERDATA)); }

}  // namespace

// Binds the form to its window at WM_NCCREATE, then hands each message to handleMessage. Messages
// that arrive while no form is bound, such as the WM_GETMINMAXINFO sent before WM_NCCREATE, get
// the default handling.
LRESULT CALLBACK Form1::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* form = static_cast<Form1*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
        // Taken here and not after CreateWindowExW returns, because OnCreate already needs
        // window() to parent and place the controls.
        form->window_.reset(window);
    }
    Form1* form = boundForm(window);
    if (!form)
        return ::DefWindowProcW(window, message, wParam, lParam);
    // No exception may unwind through the system's frames.
    try {
        return form->handleMessage(message, wParam, lParam);
    } catch (...) {
        // The report comes before end, while the window can still own the box.
        reportFailure(form->dialogs_, form->dialogOwner(), std::current_exception());
        form->end(2);
        return 0;
    }
}

// A case that returns has dealt with its message completely; one that breaks still goes through
// DefWindowProcW. WM_ACTIVATE needs that, since the default handling gives the window the focus
// and so leads to OnSetFocus.
LRESULT Form1::handleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    const HWND self = window();  // gone from window_ once WM_NCDESTROY is handled
    switch (message) {
    // -1 makes the system destroy the window again and CreateWindowExW return null.
    case WM_CREATE: return OnCreate() ? 0 : -1;
    case WM_COMMAND: OnCommand(GET_WM_COMMAND_ID(wParam, lParam), GET_WM_COMMAND_CMD(wParam, lParam)); return 0;
    case WM_ACTIVATE: OnActivate(LOWORD(wParam)); break;
    case WM_SETFOCUS: OnSetFocus(); return 0;
    case WM_DPICHANGED: OnDpiChanged(LOWORD(wParam), *reinterpret_cast<const RECT*>(lParam)); return 0;
    case WM_CLOSE: OnClose(); return 0;
    case WM_DESTROY: OnDestroy(); return 0;
    case WM_NCDESTROY: OnNcDestroy(); break;
    }
    return ::DefWindowProcW(self, message, wParam, lParam);
}

// Catches its own exceptions: the handler in windowProc would return 0, which tells the system to
// go on creating the window. The exception is kept in createError_ instead.
bool Form1::OnCreate()
{
    try {
        createControls();
        applyDpi(::GetDpiForWindow(window()));
        return true;
    } catch (...) {
        createError_ = std::current_exception();
        return false;
    }
}

void Form1::createControls()
{
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    for (std::size_t index = 0; index < kControls.size(); ++index) {
        const ControlSpec& entry = kControls[index];
        const ChildWindowClass kind = childWindowClass(entry);
        // Created with no size or place; applyDpi sets both from the same table. The menu argument
        // of a child window carries its id, by which applyDpi and OnCommand find the table entry
        // again.
        const HWND child = ::CreateWindowExW(kind.exStyle, kind.className, toUtf16(entry.caption).c_str(),
                                             kind.style, 0, 0, 0, 0, window(),
                                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(controlId(index))),
                                             instance, nullptr);
        if (!child)
            throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(),
                                    "control " + std::string(entry.name) + " could not be created");
        controls_.emplace(std::string(entry.name), child);
        if (entry.kind == ControlKind::TextBox) {
            ::SendMessageW(child, EM_SETLIMITTEXT, 0, 0);  // 0: as long as the system allows
            fields_.emplace(std::string(entry.name), EditField(child));
        }
    }
}

// Places the controls, the font and the window's size for a resolution.
void Form1::applyDpi(UINT dpi)
{
    unique_hfont font = messageFont(dpi);
    for (std::size_t index = 0; index < kControls.size(); ++index) {
        const HWND child = ::GetDlgItem(window(), controlId(index));
        const PixelRect place = pixelRect(kControls[index], dpi);
        ::SetWindowPos(child, nullptr, place.left, place.top, place.width, place.height,
                       SWP_NOZORDER | SWP_NOACTIVATE);
        ::SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), TRUE);
    }
    // The old font is deleted by this assignment, so it has to wait until every control has been
    // given the new one.
    font_ = std::move(font);
    const SIZE size = windowSizeFor(clientSize(dpi), kForm1Style, kForm1ExStyle, dpi);
    ::SetWindowPos(window(), nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Form1::OnCommand(int id, UINT notification)
{
    // Enter and Esc in a box arrive as IDOK and IDCANCEL, and so do nothing.
    const auto index = controlIndex(id);
    // Edit boxes send WM_COMMAND as well, for instance EN_CHANGE at each change of text, hence the
    // test of the notification.
    if (!index || notification != BN_CLICKED)
        return;
    if (kControls[*index].name == "Command1")
        Command1_Click();
}

// A plain window, unlike a dialog, forgets which control had the focus when
// it is deactivated; these two give it back on return.
void Form1::OnActivate(UINT state)
{
    if (state != WA_INACTIVE)
        return;
    // The focus is still on the control at this point. If it is on none of the window's children,
    // the control remembered earlier stays.
    const HWND focus = ::GetFocus();
    if (focus && ::IsChild(window(), focus))
        lastFocus_ = focus;
}

void Form1::OnSetFocus() { ::SetFocus(lastFocus_ ? lastFocus_ : control("Text1")); }

void Form1::OnDpiChanged(UINT dpi, const RECT& suggested)
{
    ::SetWindowPos(window(), nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                   suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    // Must follow the move: applyDpi keeps the suggested position but replaces the suggested size
    // with one worked out from the layout.
    applyDpi(dpi);
}

void Form1::OnClose()
{
    // Runs before the window is destroyed, so the boxes still exist. If it throws, DestroyWindow
    // is skipped and windowProc ends the form with code 2.
    Unload();
    ::DestroyWindow(window());
}

void Form1::OnDestroy()
{
    // Kept for exitCode() as well as posted, as WM_QUIT reaches only the message loop.
    exitCode_ = pendingExitCode_;
    ::PostQuitMessage(pendingExitCode_);
}

void Form1::OnNcDestroy()
{
    ::SetWindowLongPtrW(window(), GWLP_USERDATA, 0);
    // Released, not reset: the system is already destroying this window, and a reset would call
    // DestroyWindow on it again.
    window_.release();
}

}  // namespace app::win32
