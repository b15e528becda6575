// The Win32 window: its controls from the table, one small function per
// message, and the message loop.
#include "app/win32/form1.h"

#include <windowsx.h>

#include <memory>
#include <system_error>

#include "app/form_layout.h"
#include "app/win32/dpi.h"
#include "platform/user_number_format.h"
#include "platform/win32/text.h"

namespace app::win32 {

using platform::win32::toUtf16;
using platform::win32::toUtf8;

namespace {

constexpr const wchar_t* kClassName = L"Kesmira.Form1";
// Sizable, as the form always was; the controls keep their places.
constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW;
constexpr DWORD kExStyle = 0;

[[noreturn]] void throwLastError(const std::string& what)
{
    throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(), what);
}

// The program's icon is the first resource of its file (version.rc.in),
// loaded at the size the system asks of a large or a small icon; a program
// without one (a test) gets the system's.
HICON programIcon(int widthMetric, int heightMetric)
{
    constexpr WORD kIconResource = 1;
    const HANDLE icon =
        ::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kIconResource), IMAGE_ICON,
                     ::GetSystemMetrics(widthMetric), ::GetSystemMetrics(heightMetric), LR_DEFAULTCOLOR | LR_SHARED);
    return icon ? static_cast<HICON>(icon) : ::LoadIconW(nullptr, IDI_APPLICATION);
}

void registerWindowClass(WNDPROC windowProc)
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.hIcon = programIcon(SM_CXICON, SM_CYICON);
    windowClass.hIconSm = programIcon(SM_CXSMICON, SM_CYSMICON);
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = ::GetSysColorBrush(COLOR_BTNFACE);
    windowClass.lpszClassName = kClassName;
    if (!::RegisterClassExW(&windowClass) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        throwLastError("the window class could not be registered");
}

// Controls ---------------------------------------------------------------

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

struct ChildWindowClass {
    const wchar_t* className;
    DWORD style;
    DWORD exStyle;
};

ChildWindowClass childWindowClass(const ControlSpec& entry)
{
    const DWORD child = WS_CHILD | WS_VISIBLE | (entry.focusOrder ? WS_TABSTOP : 0);
    switch (entry.kind) {
    case ControlKind::Label:
        // SS_CENTERIMAGE keeps the caption on one line, centred top to bottom.
        return {L"STATIC", child | SS_RIGHT | SS_CENTERIMAGE, 0};
    case ControlKind::TextBox: return {L"EDIT", child | ES_LEFT | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE};
    // BS_NOTIFY: the button tells the window when it takes the focus.
    case ControlKind::Button: return {L"BUTTON", child | BS_PUSHBUTTON | BS_NOTIFY, 0};
    }
    return {L"STATIC", child, 0};
}

// Control IDs keep clear of IDOK and IDCANCEL, which the dialog manager sends
// for Enter and Esc when the button does not have the focus: neither key may
// then pass for a click on it.
constexpr int kFirstControlId = 101;
constexpr int controlId(std::size_t index) { return kFirstControlId + static_cast<int>(index); }

const ControlSpec* entryOf(int id)
{
    if (id < kFirstControlId || id >= controlId(kControls.size()))
        return nullptr;
    return &kControls[static_cast<std::size_t>(id - kFirstControlId)];
}

// Resolution ---------------------------------------------------------------

// The system's message face, at the size both windows use, at a resolution;
// none if it cannot be made.
unique_hfont dialogFont(UINT dpi)
{
    NONCLIENTMETRICSW metrics;
    if (!nonClientMetrics(metrics, dpi))
        return unique_hfont();
    LOGFONTW font = metrics.lfMessageFont;
    font.lfHeight = -::MulDiv(kFontPoints, static_cast<int>(dpi), 72);
    font.lfWidth = 0;
    return unique_hfont(::CreateFontIndirectW(&font));
}

// Whether every label's caption fits its label in a font.
bool labelsFit(HDC dc, HFONT font, UINT dpi)
{
    const HGDIOBJ previous = ::SelectObject(dc, font);
    bool fit = true;
    for (const ControlSpec& entry : kControls) {
        if (entry.kind != ControlKind::Label)
            continue;
        const std::wstring caption = toUtf16(entry.caption);
        SIZE needed{};
        ::GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &needed);
        fit = fit && needed.cx <= pixelRect(entry, static_cast<int>(dpi)).width;
    }
    ::SelectObject(dc, previous);
    return fit;
}

// The labels' font: the dialog font, or where a wide face (a monospace
// one, say) would cut the longest captions off at the left, the same face
// a pixel smaller at a time until they fit. None when the dialog font fits.
unique_hfont labelFont(HWND window, HFONT font, UINT dpi)
{
    LOGFONTW shape{};
    if (!font || !::GetObjectW(font, sizeof shape, &shape))
        return unique_hfont();
    const HDC dc = ::GetDC(window);
    unique_hfont smaller;
    for (HFONT tried = font; dc && tried && !labelsFit(dc, tried, dpi) && shape.lfHeight < -1;) {
        ++shape.lfHeight;  // the height is negative: the character height in pixels
        smaller.reset(::CreateFontIndirectW(&shape));
        tried = smaller.get();
    }
    if (dc)
        ::ReleaseDC(window, dc);
    return smaller;
}

// Typing replaces the whole text; the caret at its start keeps the
// beginning of a long value in view.
void selectWholeText(HWND edit)
{
    const int length = ::GetWindowTextLengthW(edit);
    ::SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(length), 0);
    ::SendMessageW(edit, EM_SCROLLCARET, 0, 0);
}

// The outer size of the window whose client area has the table's size.
SIZE windowSizeAt(UINT dpi)
{
    const PixelSize client = clientSize(static_cast<int>(dpi));
    RECT rect{0, 0, client.width, client.height};
    adjustWindowRect(rect, kStyle, kExStyle, dpi);
    return {rect.right - rect.left, rect.bottom - rect.top};
}

Form1* boundForm(HWND window) { return reinterpret_cast<Form1*>(::GetWindowLongPtrW(window, GWLP_USERDATA)); }

// Keys and clicks that came while a call waited were never handled. Left in
// the queue, the message loop, or the report box's own, would hand them on:
// a click on "Set Values" would start a second round of writes, and Return
// or Space typed ahead would close the box unread.
void discardQueuedInput()
{
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE | PM_QS_INPUT)) {
    }
}

}  // namespace

std::string EditField::text() const
{
    const int length = ::GetWindowTextLengthW(edit_);
    if (length <= 0)
        return {};
    std::wstring wide(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = ::GetWindowTextW(edit_, wide.data(), length + 1);
    wide.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
    return toUtf8(wide);
}

void EditField::setText(std::string_view text) { ::SetWindowTextW(edit_, toUtf16(text).c_str()); }

// The program's side ---------------------------------------------------------

Form1::Form1(automation::ActiveObjectLookup& lookup, Dialogs& dialogs, automation::NumberFormat format,
             platform::SystemLog& log)
    : dialogs_(dialogs), panel_(lookup, *this, std::move(format), log)
{
    registerWindowClass(&Form1::windowProc);
    // The window binds itself to this object in WM_NCCREATE and takes its
    // handle into window_ there, before WM_CREATE needs it.
    const HWND created = ::CreateWindowExW(kExStyle, kClassName, toUtf16(kApplicationTitle).c_str(), kStyle,
                                           CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                                           ::GetModuleHandleW(nullptr), this);
    if (createError_)
        std::rethrow_exception(createError_);
    if (!created)
        throwLastError("the window could not be created");
}

// A window destroyed with its object is no event of the program's: unbound
// first, it posts no exit code.
Form1::~Form1()
{
    if (window_)
        ::SetWindowLongPtrW(window_.get(), GWLP_USERDATA, 0);
}

void Form1::Load() { panel_.Load(); }

void Form1::show(int showCommand)
{
    ::ShowWindow(window(), showCommand);
    ::UpdateWindow(window());
    const HWND first = control(firstFocus().name);
    ::SetFocus(first);
    selectWholeText(first);
}

int Form1::run()
{
    MSG message{};
    for (;;) {
        const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
        if (got == 0)
            return static_cast<int>(message.wParam);
        if (got == -1)
            return exitStatus(ExitCode::RuntimeError);
        dispatch(message);
    }
}

void Form1::dispatch(MSG& message)
{
    // Keyboard navigation (Tab, Shift+Tab, Return) in the window is the dialog manager's.
    if (::IsWindow(window()) && ::IsDialogMessageW(window(), &message))
        return;
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
}

HWND Form1::control(std::string_view name) const
{
    const auto found = controls_.find(name);
    return found == controls_.end() ? nullptr : found->second;
}

std::optional<int> Form1::exitCode() const
{
    if (!exitCode_)
        return std::nullopt;
    return exitStatus(*exitCode_);
}

// The first reason given is the one the program ends with, except that a
// run-time error always ends it with its own code.
void Form1::end(ExitCode exitCode) noexcept
{
    if (!exitCode_ || exitCode == ExitCode::RuntimeError)
        exitCode_ = exitCode;
    if (window_)
        ::DestroyWindow(window_.get());
}

// A message before the window is on screen has no owner to disable.
HWND Form1::dialogOwner() const { return ::IsWindowVisible(window()) ? window() : nullptr; }

void Form1::showInformation(std::string_view text) { win32::showInformation(dialogs_, dialogOwner(), text); }

void Form1::showError(const std::string& text) { win32::showError(dialogs_, dialogOwner(), text); }

// The wait cursor stays while the calls wait: no mouse input is handled
// meanwhile, and WM_SETCURSOR keeps it if the system asks.
void Form1::busyBegins()
{
    busy_ = true;
    cursorBeforeBusy_ = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
}

void Form1::busyEnds() noexcept
{
    discardQueuedInput();
    busy_ = false;
    ::SetCursor(cursorBeforeBusy_);
}

// The window's side: one small function per message ----------------------------

LRESULT CALLBACK Form1::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* form = static_cast<Form1*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
        form->window_.reset(window);
    }
    Form1* form = boundForm(window);
    if (!form)
        return ::DefWindowProcW(window, message, wParam, lParam);
    // No exception may unwind through the system's frames: here an event's
    // end, or an error no handler reported, ends the window.
    try {
        return form->handleMessage(message, wParam, lParam);
    } catch (const ProgramEnd& ending) {
        form->end(ending.exitCode);
    } catch (...) {
        form->end(reportFailure(std::current_exception(), [form](const std::string& text) { form->showError(text); }));
    }
    return 0;
}

LRESULT Form1::handleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    const HWND self = window();  // gone from window_ once WM_NCDESTROY is handled
    switch (message) {
    case WM_CREATE: return OnCreate() ? 0 : -1;
    case WM_COMMAND:
        OnCommand(GET_WM_COMMAND_ID(wParam, lParam), GET_WM_COMMAND_CMD(wParam, lParam),
                  GET_WM_COMMAND_HWND(wParam, lParam));
        return 0;
    case WM_SETFOCUS: OnSetFocus(); return 0;
    case WM_SETCURSOR:
        if (OnSetCursor())
            return TRUE;
        break;
    case WM_DPICHANGED: OnDpiChanged(LOWORD(wParam), *reinterpret_cast<const RECT*>(lParam)); return 0;
    case WM_SETTINGCHANGE: OnSettingChange(reinterpret_cast<const wchar_t*>(lParam)); break;
    case DM_GETDEFID: return OnGetDefId();
    case WM_CLOSE: OnClose(); return 0;
    case WM_QUERYENDSESSION: return OnQueryEndSession();
    case WM_ENDSESSION: OnEndSession(wParam != FALSE); return 0;
    case WM_DESTROY: OnDestroy(); return 0;
    case WM_NCDESTROY: OnNcDestroy(); break;
    }
    return ::DefWindowProcW(self, message, wParam, lParam);
}

bool Form1::OnCreate()
{
    try {
        createControls();
        applyDpi(dpiOf(window()));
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
        const HWND child = ::CreateWindowExW(
            kind.exStyle, kind.className, toUtf16(entry.caption).c_str(), kind.style, 0, 0, 0, 0, window(),
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(controlId(index))), instance, nullptr);
        if (!child)
            throwLastError("control " + std::string(entry.name) + " could not be created");
        controls_.emplace(std::string(entry.name), child);
        if (entry.kind == ControlKind::TextBox) {
            ::SendMessageW(child, EM_SETLIMITTEXT, 0, 0);  // 0: as long as the system allows
            panel_.addTextField(entry.name, std::make_unique<EditField>(child));
        }
    }
}

// Places the controls, the font and the window's size for a resolution.
void Form1::applyDpi(UINT dpi)
{
    unique_hfont font = dialogFont(dpi);
    unique_hfont labels = labelFont(window(), font.get(), dpi);
    for (std::size_t index = 0; index < kControls.size(); ++index) {
        const HWND child = ::GetDlgItem(window(), controlId(index));
        const PixelRect place = pixelRect(kControls[index], static_cast<int>(dpi));
        ::SetWindowPos(child, nullptr, place.left, place.top, place.width, place.height, SWP_NOZORDER | SWP_NOACTIVATE);
        const HFONT own = kControls[index].kind == ControlKind::Label && labels ? labels.get() : font.get();
        ::SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(own), TRUE);
    }
    font_ = std::move(font);
    labelFont_ = std::move(labels);
    const SIZE size = windowSizeAt(dpi);
    ::SetWindowPos(window(), nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// A plain window, unlike a dialog, forgets which control had the focus when
// it loses it. Each control says when it takes the focus, so the window
// always knows the last one, even where the focus is gone by the time the
// window hears of its deactivation (a minimise).
void Form1::OnCommand(int id, UINT notification, HWND from)
{
    // Enter and Esc in a box arrive as IDOK and IDCANCEL, and so do nothing.
    const ControlSpec* entry = entryOf(id);
    if (!entry)
        return;
    const bool button = entry->kind == ControlKind::Button;
    if (notification == (button ? BN_SETFOCUS : EN_SETFOCUS))
        lastFocus_ = from;
    // With BS_NOTIFY the second press of a double click comes as
    // BN_DOUBLECLICKED instead of BN_CLICKED; it is a press all the same.
    if (button && (notification == BN_CLICKED || notification == BN_DOUBLECLICKED))
        panel_.Command1_Click();
}

// The window itself takes the focus when it is activated or restored: it
// hands it on to the control that had it last.
void Form1::OnSetFocus() { ::SetFocus(lastFocus_ ? lastFocus_ : control(firstFocus().name)); }

bool Form1::OnSetCursor()
{
    if (busy_)
        ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
    return busy_;
}

void Form1::OnDpiChanged(UINT dpi, const RECT& suggested)
{
    ::SetWindowPos(window(), nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                   suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    applyDpi(dpi);
}

// The Region settings announce a new number format as "intl". The boxes
// keep their text: a value shown in the old format is read in the new one.
void Form1::OnSettingChange(const wchar_t* area)
{
    if (area && std::wstring_view(area) == L"intl")
        panel_.setNumberFormat(platform::userNumberFormat());
}

// The dialog manager asks which button Return and keypad Enter press: the
// push button that has the focus, as in a dialog; from a box, none.
LRESULT Form1::OnGetDefId()
{
    const HWND focus = ::GetFocus();
    const ControlSpec* entry = focus && ::IsChild(window(), focus) ? entryOf(::GetDlgCtrlID(focus)) : nullptr;
    if (!entry || entry->kind != ControlKind::Button)
        return 0;
    return MAKELRESULT(::GetDlgCtrlID(focus), DC_HASDEFID);
}

// During a round (a message handled inside a call's wait or inside the
// report's box) the panel keeps the close for the round's end.
void Form1::OnClose()
{
    if (panel_.Unload())
        end(ExitCode::Closed);
}

// Ending the session in the middle of a round would cut its writes short
// with no report: the panel asks the system to wait.
LRESULT Form1::OnQueryEndSession() { return panel_.mayEnd() ? TRUE : FALSE; }

// The session ends all the same (forced, or the refusal was overruled): a
// close. During a round it waits for the round's end as any close does;
// outside one the runtime is released now, as the system may end the
// process at any moment once this message has been answered.
void Form1::OnEndSession(bool ending)
{
    if (ending)
        OnClose();
}

void Form1::OnDestroy()
{
    // Destroyed with no reason given (by the system, say): a plain close.
    if (!exitCode_)
        exitCode_ = ExitCode::Closed;
    ::PostQuitMessage(exitStatus(*exitCode_));
}

void Form1::OnNcDestroy()
{
    ::SetWindowLongPtrW(window(), GWLP_USERDATA, 0);
    window_.release();
}

}  // namespace app::win32
