// The Win32 window in-process, against an in-memory runtime, with its
// message boxes answered by the test. The geometry cases need no window; the
// others create real (mostly hidden) windows, so they need a display.
#include <windows.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/form_layout.h"
#include "app/win32/dialogs.h"
#include "app/win32/dpi.h"
#include "app/win32/form1.h"
#include "automation/error.h"
#include "platform/win32/text.h"
#include "runtime_link/contract.h"
#include "tests/support/key_cases.h"
#include "tests/support/long_value_cases.h"
#include "tests/support/memory_runtime.h"
#include "tests/support/message_cases.h"
#include "tests/support/report_cases.h"
#include "tests/support/rows.h"
#include "tests/windows/harness.h"

using app::PixelRect;
using app::win32::Form1;
using automation::Argument;
using automation::Variant;
using platform::win32::toUtf8;
using tests::windows::check;
using tests::windows::checkEqual;

namespace {

// Putting all four numbers in one string lets a single comparison cover the rectangle and lets a
// mismatch show it whole: {27, 35, 100, 31} becomes "27,35 100x31".
std::string shownRect(const PixelRect& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.width) + "x" +
           std::to_string(r.height);
}

// Looks a control up by a linear search through the table. No return follows the call to fail, so
// fail must not come back here; a misspelt name has to end the test.
const app::ControlSpec& entry(std::string_view name)
{
    for (const app::ControlSpec& control : app::kControls)
        if (control.name == name)
            return control;
    tests::windows::fail("no control " + std::string(name) + " in the table");
}

// Geometry ---------------------------------------------------------------

// A place in twips and where it lands in pixels: the window itself is
// checked against the table (windowFollowsTheTable), these rows check the
// rounding.
struct GeometryRow {
    std::string name;  // "<twips> at <dpi>"
    PixelRect twips;
    UINT dpi;
    PixelRect expected;
};

// Builds a throwaway table entry with the row's twips, so the conversion under test is the same
// pixelRect that the window checks use. An inch is 1440 twips: a left of 405 is 405 * 96 / 1440 =
// 27 pixels at 96, and 40.5 at 144, which the rows expect as 41.
void controlPlacedAtDpi(const GeometryRow& row)
{
    const app::ControlSpec control{"Place",         app::ControlKind::Label, "", row.twips.left, row.twips.top,
                                   row.twips.width, row.twips.height,        0};
    checkEqual(shownRect(app::pixelRect(control, static_cast<int>(row.dpi))), shownRect(row.expected), "rect");
}

struct ClientRow {
    std::string name;
    int widthTwips;
    int heightTwips;
    UINT dpi;
    LONG width;
    LONG height;
};

// These sizes divide evenly, so rounding plays no part here: 4980 twips at 120 dpi is 4980 * 120 /
// 1440 = 415 pixels.
void clientAreaAtDpi(const ClientRow& row)
{
    const int dpi = static_cast<int>(row.dpi);
    checkEqual(app::twipsToPixels(row.widthTwips, dpi), int(row.width), "width");
    checkEqual(app::twipsToPixels(row.heightTwips, dpi), int(row.height), "height");
}

// The window ---------------------------------------------------------------

struct Shown {
    std::string kind;
    // Compared as a handle value and not used to call the window, which may already be destroyed
    // when the test looks at the record.
    HWND owner;
    std::string caption;
    std::string text;
};

// Records a message instead of opening a modal box, and returns at once, so the form carries on as
// if the operator had already answered. The records keep the order of the calls.
class ScriptedDialogs : public app::win32::Dialogs {
public:
    void information(HWND owner, std::wstring_view caption, std::wstring_view text) override
    {
        shown.push_back({"information", owner, toUtf8(caption), toUtf8(text)});
    }
    void error(HWND owner, std::wstring_view caption, std::wstring_view text) override
    {
        shown.push_back({"error", owner, toUtf8(caption), toUtf8(text)});
    }
    std::vector<Shown> shown;
};

using Runtime = tests::support::MemoryRuntime;
using Lookup = tests::support::MemoryLookup;

// A window with everything it needs; `running` null means no runtime.
struct Fixture {
    // Constructing the form already creates the window and its controls; tests that look at layout
    // alone use them without calling load. The window stays hidden until show.
    explicit Fixture(Runtime* running) : lookup(running), form(lookup, dialogs, {".", ","}) {}
    // Turns the two ways out of Load into one number: the exit status when ProgramEnd is thrown,
    // or -1 when Load returns normally. The tests expect 1 without a runtime and 2 after an error,
    // so -1 cannot be mistaken for either.
    int load()
    {
        try {
            form.Load();
        } catch (const app::ProgramEnd& end) {
            return exitStatus(end.exitCode);
        }
        return -1;
    }
    // Checks the handle here so that a missing control fails under its own name, instead of a null
    // handle giving an empty text or a lost message further on.
    HWND control(const char* name)
    {
        const HWND found = form.control(name);
        check(found != nullptr, std::string("no control ") + name);
        return found;
    }
    // Holds at most 255 characters and the terminator, so a longer text comes back cut. Use
    // wholeText where the length matters.
    std::string text(const char* name)
    {
        wchar_t buffer[256] = {};
        ::GetWindowTextW(control(name), buffer, 256);
        return toUtf8(buffer);
    }
    // Returns the text at any length, in UTF-16. The buffer has one extra place because
    // GetWindowTextW writes a terminator and counts it in the size it is given; the resize to the
    // number of characters copied then drops it again.
    std::wstring wholeText(const char* name)
    {
        std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(control(name))) + 1, L'\0');
        text.resize(static_cast<std::size_t>(::GetWindowTextW(control(name), text.data(), int(text.size()))));
        return text;
    }
    // A snapshot of the bound boxes in the order of the bindings. Two snapshots can be compared as
    // a whole to show that no box changed.
    std::vector<std::string> texts()
    {
        std::vector<std::string> all;
        for (const exchange::VariableBinding& row : exchange::kBindings)
            all.push_back(text(std::string(row.textBox).c_str()));
        return all;
    }
    void setText(const char* name, const wchar_t* text) { ::SetWindowTextW(control(name), text); }
    // BM_CLICK is sent, not posted, so the whole handler has run when this returns: writes,
    // messages and even the destruction of the window can be checked on the next line.
    void click() { ::SendMessageW(control("Command1"), BM_CLICK, 0, 0); }
    // Everything queued for the thread, as the message loop handles it.
    void pump()
    {
        // The null window handle takes messages for every window of this thread, including a
        // second one a test has created. PeekMessageW does not wait, so the loop ends as soon as
        // the queue is empty.
        MSG message{};
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            form.dispatch(message);
    }
    // A key pressed and released on the focused control, as the keyboard
    // driver delivers it: the characters come from the loop's translation.
    void press(WPARAM key, bool alt = false, bool extended = false)
    {
        // The thread's key state is kept here and put back at the end, so a simulated Alt does not
        // stay down for the next key.
        BYTE state[256] = {};
        ::GetKeyboardState(state);
        BYTE held[256];
        // Translation reads the thread's key state as well as the message, so Alt has to be down
        // in both. The high bit, 0x80, marks a key as held.
        std::copy(std::begin(state), std::end(state), held);
        if (alt)
            held[VK_MENU] = 0x80;
        ::SetKeyboardState(held);
        // The flags a keyboard message carries in its lParam: bit 29 says that Alt is down, and
        // bit 24 marks an extended key such as the keypad's Enter.
        const LPARAM flags = (alt ? LPARAM(1) << 29 : 0) | (extended ? LPARAM(1) << 24 : 0);
        const UINT down = alt ? WM_SYSKEYDOWN : WM_KEYDOWN;
        const UINT up = alt ? WM_SYSKEYUP : WM_KEYUP;
        // The low 1 is the repeat count. The message goes to whatever has the focus now, as real
        // keyboard input does.
        MSG pressed{::GetFocus(), down, key, 1 | flags, 0, {}};
        form.dispatch(pressed);
        // The character message that translation posts has to be handled before the release, so
        // the queue is emptied between the two.
        pump();
        // The focus is asked for again because the press may have moved it, as Tab does. The two
        // top bits of 0xC0000001 say that the key was down before and is now being released.
        MSG released{::GetFocus(), up, key, static_cast<LPARAM>(0xC0000001) | flags, 0, {}};
        form.dispatch(released);
        pump();
        ::SetKeyboardState(state);
    }

    // Members are constructed in this order and destroyed in the reverse one. The form is given
    // the other two, so it has to stay last: they are ready before it starts and still there while
    // it is destroyed.
    Lookup lookup;
    ScriptedDialogs dialogs;
    Form1 form;
};

std::string className(HWND window)
{
    wchar_t buffer[64] = {};
    ::GetClassNameW(window, buffer, 64);
    return toUtf8(buffer);
}

// Gives the outer rectangle of a child, border included, in its parent's client coordinates, which
// is how the table places it. GetWindowRect answers in screen coordinates; mapping the RECT as two
// points moves both corners at once.
PixelRect placeInClient(HWND child)
{
    RECT rect{};
    ::GetWindowRect(child, &rect);
    ::MapWindowPoints(HWND_DESKTOP, ::GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
    return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

// A negative lfHeight gives the height of the characters and a positive one that of the cell. The
// sign is dropped so that heights can be compared. A control that was never given a font answers
// WM_GETFONT with null, which fails here.
LONG fontHeight(HWND control)
{
    LOGFONTW font{};
    const auto handle = reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0));
    check(handle != nullptr, "the control has no font of its own");
    ::GetObjectW(handle, sizeof font, &font);
    return font.lfHeight < 0 ? -font.lfHeight : font.lfHeight;
}

// A client rectangle starts at 0,0, so its right and bottom are the width and height themselves.
void checkClientArea(Fixture& f, UINT dpi)
{
    RECT client{};
    ::GetClientRect(f.form.window(), &client);
    const app::PixelSize expected = app::clientSize(static_cast<int>(dpi));
    checkEqual(client.right, expected.width, "client width at " + std::to_string(dpi));
    checkEqual(client.bottom, expected.height, "client height at " + std::to_string(dpi));
}

// Every control is where the table puts it at a resolution.
void checkControls(Fixture& f, UINT dpi)
{
    // Here data() is used as a C string, so the names in the table have to be null-terminated, as
    // string literals are.
    for (const app::ControlSpec& control : app::kControls)
        checkEqual(shownRect(placeInClient(f.control(control.name.data()))),
                   shownRect(app::pixelRect(control, static_cast<int>(dpi))), std::string(control.name));
}

struct ControlRow {
    std::string name;
    std::string className;
    std::string caption;
    DWORD styleBits;  // all of these are set
    DWORD exStyleBits;
};

// Load is not called, so the boxes are still empty and a row can expect an empty caption for them.
// Bits a row lists must be present; others may be set too.
void controlFollowsTheTable(const ControlRow& row)
{
    Fixture f(nullptr);
    const HWND control = f.control(row.name.c_str());
    checkEqual(className(control), row.className, "class");
    checkEqual(f.text(row.name.c_str()), row.caption, "caption");
    const auto style = static_cast<DWORD>(::GetWindowLongPtrW(control, GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(::GetWindowLongPtrW(control, GWL_EXSTYLE));
    check((style & row.styleBits) == row.styleBits, "style bits missing");
    check((exStyle & row.exStyleBits) == row.exStyleBits, "extended style bits missing");
    // The tab stop must agree with the table both ways: a control with focus order 0 must not have
    // one, and a control with another number must.
    checkEqual((style & WS_TABSTOP) != 0, entry(row.name).focusOrder != 0, "tab stop");
    // The type of a static control is a number in the low style bits, not a set of flags, so it is
    // masked out and compared whole.
    if (row.className == "Static")
        checkEqual(style & SS_TYPEMASK, static_cast<DWORD>(SS_RIGHT), "label alignment");
    // BS_PUSHBUTTON is 0, so testing for its bits would pass for any button. Comparing the masked
    // type tells it from BS_DEFPUSHBUTTON, which is 1.
    if (row.className == "Button")
        checkEqual(style & BS_TYPEMASK, static_cast<DWORD>(BS_PUSHBUTTON), "button type (not the default)");
    // An edit box starts with a limit well below 0xFFFF characters, so a larger answer shows that
    // the form has raised it.
    if (row.className == "Edit")
        check(::SendMessageW(control, EM_GETLIMITTEXT, 0, 0) > 0xFFFF, "the box keeps a length limit");
    check(fontHeight(control) > 0, "font");
}

void windowFollowsTheTable()
{
    Fixture f(nullptr);
    wchar_t caption[32] = {};
    ::GetWindowTextW(f.form.window(), caption, 32);
    checkEqual(toUtf8(caption), "Kesmira", "caption");
    check(!::IsWindowVisible(f.form.window()), "visible before Load");
    // The monitor decides the resolution the window starts at. The expected places are worked out
    // for that same number, so the test holds at whatever scaling the desktop uses.
    const UINT dpi = ::GetDpiForWindow(f.form.window());
    checkClientArea(f, dpi);
    checkControls(f, dpi);
}

void tabCyclesThroughBoxesAndButton()
{
    Fixture f(nullptr);
    // Round the controls from the first, and back to it.
    std::vector<std::string> order = tests::support::tabOrder();
    // With the first control added again at the end, the loop's last pair checks the step from the
    // last control back to the first.
    order.push_back(order.front());
    for (std::size_t i = 0; i + 1 < order.size(); ++i) {
        // FALSE asks for the next tab stop, not the previous one. The question goes to the dialog
        // manager and moves no focus, so the window may stay hidden.
        const HWND next = ::GetNextDlgTabItem(f.form.window(), f.control(order[i].c_str()), FALSE);
        checkEqual(next == f.control(order[i + 1].c_str()), true, "after " + order[i]);
    }
}

void dpiChangeReplacesTheControls()
{
    Fixture f(nullptr);
    const UINT before = ::GetDpiForWindow(f.form.window());
    // One and a half times the present resolution, so the message is a real change on any monitor:
    // 96 becomes 144, and 144 becomes 216.
    const UINT after = before * 3 / 2;
    // Measured before the message is sent, because the form then gives its controls a new font.
    const LONG fontBefore = fontHeight(f.control("Text1"));
    RECT suggested{10, 10, 10 + 600, 10 + 600};
    // Sent by hand, the window's frame keeps its old size, so only the
    // controls and their font are compared, not the client area.
    ::SendMessageW(f.form.window(), WM_DPICHANGED, MAKEWPARAM(after, after), reinterpret_cast<LPARAM>(&suggested));
    checkControls(f, after);
    check(fontHeight(f.control("Text1")) > fontBefore, "the font did not grow with the resolution");
}

void noRuntimeShowsTheMessageAndNeverTheWindow()
{
    Fixture f(nullptr);
    checkEqual(f.load(), 1, "exit code");
    checkEqual(f.dialogs.shown.size(), 1u, "messages");
    const Shown& message = f.dialogs.shown.front();
    checkEqual(message.kind, "information", "kind");
    checkEqual(message.caption, "Kesmira", "caption");
    checkEqual(message.text, std::string(runtime_link::kAbsenceMessage), "text");
    // A box owned by a window that is not on the screen would have nothing visible to belong to,
    // so the message must come without an owner.
    check(message.owner == nullptr, "owned by the hidden window");
    check(!::IsWindowVisible(f.form.window()), "the window was shown");
}

void loadFillsTheBoxes()
{
    Runtime runtime;
    // Only this value is replaced; the other three boxes show what the in-memory runtime starts
    // with. The text is 7 UTF-16 units but 11 UTF-8 bytes, so a conversion that took bytes for
    // characters would show up.
    runtime.values["ChildPrj\\VAR00002"] = std::string("Grüße €");
    Fixture f(&runtime);
    checkEqual(f.load(), -1, "Load ended the program");
    checkEqual(f.text("Text1"), "12", "Text1");
    checkEqual(f.text("Text2"), "-5", "Text2");
    checkEqual(f.text("Text3"), "3.75", "Text3");
    checkEqual(f.text("Text4"), "Grüße €", "Text4 (UTF-8 through UTF-16)");
    checkEqual(f.dialogs.shown.size(), 0u, "messages");
}

void clickWritesAndErrorEnds()
{
    Runtime runtime;
    Fixture f(&runtime);
    f.load();
    // Shown without taking the activation: the click is sent straight to the button and needs no
    // focus.
    f.form.show(SW_SHOWNOACTIVATE);
    f.setText("Text1", L"15");
    // The blanks around the number and the leading zeros in the next box must both be accepted:
    // they are written as -300 and 7.
    f.setText("Text2", L" -300 ");
    f.setText("Text4", L"007");
    f.click();
    checkEqual(runtime.writes.size(), tests::support::kRows, "writes");
    checkEqual(std::get<std::int16_t>(runtime.values["VAR00001"]), 15, "VAR00001");
    checkEqual(std::get<std::int16_t>(runtime.values["VAR00002"]), -300, "VAR00002");
    // Text3 was left as loaded, with 3.75. It is written as the 16-bit integer 4, so the value is
    // rounded and not cut to 3.
    checkEqual(std::get<std::int16_t>(runtime.values["ChildPrj\\VAR00001"]), 4, "ChildPrj\\VAR00001");
    checkEqual(std::get<std::int16_t>(runtime.values["ChildPrj\\VAR00002"]), 7, "ChildPrj\\VAR00002");
    // The exit code is empty while the program runs; a good click must leave it that way.
    check(!f.form.exitCode(), "ended after a good click");

    // The handle is kept now because the form has no window left after the error, and the owner of
    // the message is compared with it below.
    const HWND window = f.form.window();
    f.setText("Text3", L"x");
    f.click();
    // The count has not moved although the first two boxes still hold valid numbers: one bad text
    // stops the click before the first write.
    checkEqual(runtime.writes.size(), tests::support::kRows, "writes after a bad text");
    checkEqual(f.dialogs.shown.size(), 1u, "messages");
    checkEqual(f.dialogs.shown.front().kind, "error", "kind");
    check(f.dialogs.shown.front().owner == window, "the error box is not owned by the window");
    // The -1 stands for no exit code, so a form that is still running fails this check too.
    checkEqual(f.form.exitCode().value_or(-1), 2, "exit code");
    check(!f.form.window(), "the window outlived the error");
}

// The walk-through's first step: the operator types over the first value.
void typingAtStartUpReplacesTheFirstValue()
{
    Runtime runtime;
    Fixture f(&runtime);
    checkEqual(f.load(), -1, "Load ended the program");
    f.form.show(SW_SHOW);
    // Focus needs a visible, active window, which is why this test shows the form with SW_SHOW.
    check(::GetFocus() == f.control("Text1"), "Text1 does not have the focus");
    f.setText("Text4", L"7");  // the runtime's own "abc" is no number
    // Load leaves the "12" in the first box selected, so the 1 replaces it and the 5 follows.
    // Without the selection the digits would be added to the old 12.
    f.press('1');
    f.press('5');
    checkEqual(f.text("Text1"), "15", "Text1");
    f.click();
    checkEqual(std::get<std::int16_t>(runtime.values["VAR00001"]), 15, "VAR00001");
}

// A key of the table as the keyboard driver sends it: keypad Enter is
// Return with the extended-key flag.
struct WinKey {
    WPARAM key;
    // Passed on to press, which turns it into bit 24 of the message.
    bool extended;
};

// There is no default case, so a compiler can warn when a key is added to the enumeration without
// a code here. A value outside it reaches fail, which must not return.
WinKey winKey(tests::support::Key key)
{
    using tests::support::Key;
    switch (key) {
    case Key::Return: return {VK_RETURN, false};
    case Key::KeypadEnter: return {VK_RETURN, true};
    case Key::Space: return {VK_SPACE, false};
    case Key::Escape: return {VK_ESCAPE, false};
    // Letters and digits are their own virtual-key codes, the letters in capitals. These are keys,
    // not characters: without Shift, the S key types a small s.
    case Key::S: return {'S', false};
    case Key::V: return {'V', false};
    case Key::One: return {'1', false};
    }
    tests::windows::fail("a key with no virtual-key code");
}

// Every key either presses "Set Values" (all four rows written) or does
// nothing at all: no text typed, no focus moved, the window still open.
void keyOnTheWindow(const tests::support::KeyCase& row)
{
    Runtime runtime;
    Fixture f(&runtime);
    f.load();
    f.form.show(SW_SHOW);
    f.setText("Text4", L"7");  // every box valid: a press writes
    ::SetFocus(f.control(row.focus));
    // Taken after the test has set Text4 itself, so that change is not counted against the key.
    const std::vector<std::string> before = f.texts();
    const WinKey key = winKey(row.key);
    f.press(key.key, row.alt, key.extended);
    // A press must write the rows exactly once: no writes would mean the key was ignored, and
    // twice as many that it was handled in two places.
    checkEqual(runtime.writes.size(), row.presses ? tests::support::kRows : 0u, "writes");
    check(f.texts() == before, "a text changed");
    check(::GetFocus() == f.control(row.focus), "the focus moved");
    check(!f.form.exitCode(), "the key ended the program");
}

// The mouse as the button gets it: a double click is a press, a release, a
// double-click message and a release. Each of the two presses writes, as
// two clicks do in the Qt window.
void doubleClickPressesTwice()
{
    Runtime runtime;
    Fixture f(&runtime);
    f.load();
    f.form.show(SW_SHOW);
    f.setText("Text4", L"7");
    const HWND button = f.control("Command1");
    RECT inside{};
    ::GetClientRect(button, &inside);
    // Mouse messages carry client coordinates. The centre is inside the button at any resolution,
    // and a release counts as a click only when it is over the button.
    const LPARAM centre = MAKELPARAM(inside.right / 2, inside.bottom / 2);
    // The wParam tells which mouse buttons are down: the left one for the press and the
    // double-click message, none for a release.
    for (const UINT message : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP})
        ::SendMessageW(button, message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON, centre);
    checkEqual(runtime.writes.size(), 2 * tests::support::kRows, "writes");
    check(!f.form.exitCode(), "the double click ended the program");
}

// What moves the focus away from the window and back, or within it.
enum class FocusStep { AwayAndBack, Tab, MinimiseAndRestore };

struct FocusRow {
    std::string name;
    // The rows name controls as C strings because the fixture looks them up that way.
    const char* focus;  // the control given the focus first
    std::vector<FocusStep> steps;
    const char* expected;
};

// Away and back, then Tab from Text3 until the button has the focus, then a
// minimise and restore.
std::vector<FocusStep> tabbedToTheButton()
{
    const std::vector<std::string> order = tests::support::tabOrder();
    const auto from = std::ranges::find(order, "Text3");
    const auto to = std::ranges::find(order, "Command1");
    std::vector<FocusStep> steps{FocusStep::AwayAndBack};
    // One Tab for each place between the two in the tab order; with one control between them that
    // makes two. Text3 has to come before Command1 there, since a negative distance would turn
    // into a huge count.
    steps.insert(steps.end(), std::size_t(to - from), FocusStep::Tab);
    steps.push_back(FocusStep::MinimiseAndRestore);
    return steps;
}

// Another window of the desktop takes the activation, then gives it back.
bool awayAndBack(Fixture& f)
{
    // A top-level window of the same thread, so the test can move the activation itself and pump
    // handles the messages of both windows.
    const HWND other = ::CreateWindowExW(0, L"Static", L"another window", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200,
                                         100, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    check(other != nullptr, "no other window");
    ::SetActiveWindow(other);
    f.pump();
    // Both halves are needed: the other window is active, and the focus has really left the form's
    // controls. This is noted before the activation goes back, because afterwards it can no longer
    // be seen.
    const bool away = ::GetActiveWindow() == other && !::IsChild(f.form.window(), ::GetFocus());
    ::SetActiveWindow(f.form.window());
    f.pump();
    ::DestroyWindow(other);
    // The answer is returned rather than checked here, so the extra window is already destroyed
    // when the caller fails the test.
    return away;
}

// Each step also makes sure that it took place where that could go wrong, so a focus that never
// left cannot pass for one that came back.
void take(Fixture& f, FocusStep step)
{
    switch (step) {
    case FocusStep::AwayAndBack: check(awayAndBack(f), "the other window did not take the activation"); return;
    case FocusStep::Tab: f.press(VK_TAB); return;
    case FocusStep::MinimiseAndRestore:
        ::ShowWindow(f.form.window(), SW_MINIMIZE);
        f.pump();
        // Without this, a minimise that did nothing would make the restore, and the whole row,
        // pass for no reason.
        check(::IsIconic(f.form.window()), "the window is not minimised");
        ::ShowWindow(f.form.window(), SW_RESTORE);
        f.pump();
        return;
    }
}

// The focus goes back to the control that had it last, not to the window
// itself nor to one that had it before.
void focusComesBackOnActivation(const FocusRow& row)
{
    Runtime runtime;
    Fixture f(&runtime);
    f.load();
    f.form.show(SW_SHOW);
    ::SetFocus(f.control(row.focus));
    check(::GetFocus() == f.control(row.focus), "the control did not take the focus");
    for (const FocusStep step : row.steps)
        take(f, step);
    // Read once, before anything else can change it, and used both for the check and for the name
    // in the failure text.
    const HWND back = ::GetFocus();
    check(::GetActiveWindow() == f.form.window(), "the window is not active again");
    // A name for the failure text, from general to exact: the window itself, else the class of
    // whatever has the focus, else below the control's name in the table. With no focus at all the
    // name stays empty.
    std::string where = back == f.form.window() ? "the window itself" : className(back);
    for (const app::ControlSpec& control : app::kControls)
        if (back == f.form.control(control.name))
            where = control.name;
    check(back == f.control(row.expected), "the focus went to " + where);
}

// Screen readers name an edit box after the control just before it in the
// z-order; no caption defines an accelerator.
void everyBoxComesRightAfterItsLabel()
{
    Fixture f(nullptr);
    // An index is used because the entry before a box is needed. The first entry of the table must
    // not be a text box, or index - 1 would wrap around.
    for (std::size_t index = 0; index < app::kControls.size(); ++index) {
        const app::ControlSpec& box = app::kControls[index];
        // In the caption of a label or button, Win32 takes an ampersand as the mark of an
        // accelerator key.
        check(box.caption.find('&') == std::string_view::npos, std::string(box.name) + " has an accelerator");
        if (box.kind != app::ControlKind::TextBox)
            continue;
        const app::ControlSpec& label = app::kControls[index - 1];
        checkEqual(className(f.control(label.name.data())), "Static", std::string(box.name) + "'s label");
        // GW_HWNDPREV gives the sibling just above in the z-order, so the order of the windows is
        // checked as well as the order of the table.
        check(::GetWindow(f.control(box.name.data()), GW_HWNDPREV) == f.control(label.name.data()),
              std::string(box.name) + " does not follow " + std::string(label.name));
    }
}

void longValuesShowTheirBeginning()
{
    Runtime runtime;
    // The values have to be in the runtime before Load, which is when the boxes are filled.
    for (const tests::support::WideValue& wide : tests::support::wideValues())
        runtime.values[wide.path] = wide.value;
    Fixture f(&runtime);
    f.load();
    f.form.show(SW_SHOW);
    for (const tests::support::WideValue& wide : tests::support::wideValues()) {
        const std::string name = wide.box;
        checkEqual(f.wholeText(wide.box).size(), wide.value.size(), name + " length");
        // For a single-line edit box this message answers with the index of the first visible
        // character, not a line. 0 means that the text is not scrolled.
        checkEqual(::SendMessageW(f.control(wide.box), EM_GETFIRSTVISIBLELINE, 0, 0), LRESULT(0),
                   name + "'s first shown character");
    }
    // Both start with values the checks below would refuse, so a message that was not answered
    // cannot pass. The whole first value has to be selected, ready to be typed over.
    DWORD start = 1;
    DWORD end = 0;
    ::SendMessageW(f.control("Text1"), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    checkEqual(start, 0u, "Text1's selection start");
    checkEqual(end, static_cast<DWORD>(f.text("Text1").size()), "Text1's selection end");
}

// Row 3 holds the whole text, from the runtime or from the clipboard, and
// "Set Values" writes the number it spells.
void longValueIsNeverCut(const tests::support::LongValueCase& row)
{
    const std::wstring text = platform::win32::toUtf16(row.text());
    Runtime runtime;
    // For a pasted case the runtime keeps its own value, so the long text can reach the box by the
    // clipboard alone.
    if (!row.pasted)
        runtime.values["ChildPrj\\VAR00001"] = row.text();
    Fixture f(&runtime);
    f.load();
    f.form.show(SW_SHOW);
    f.setText("Text4", L"7");
    const HWND row3 = f.control("Text3");
    if (row.pasted) {
        // The form's window becomes the owner when the clipboard is emptied, which has to happen
        // before data can be set.
        check(::OpenClipboard(f.form.window()), "the clipboard could not be opened");
        ::EmptyClipboard();
        // Clipboard text is null-terminated, so the size counts one more character, in bytes.
        const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
        // The clipboard takes movable memory, which is locked just for the copy. Once
        // SetClipboardData has it, the memory belongs to the system and must not be freed here.
        // The box's text is then selected from 0 to -1, that is all of it, so the paste replaces
        // it.
        const HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
        std::copy_n(text.c_str(), text.size() + 1, static_cast<wchar_t*>(::GlobalLock(memory)));
        ::GlobalUnlock(memory);
        ::SetClipboardData(CF_UNICODETEXT, memory);
        ::CloseClipboard();
        ::SetFocus(row3);
        ::SendMessageW(row3, EM_SETSEL, 0, -1);
        ::SendMessageW(row3, WM_PASTE, 0, 0);
    }
    // The length comes first: a cut text then fails with two numbers that show where it was cut.
    checkEqual(f.wholeText("Text3").size(), text.size(), "length in the box");
    check(f.wholeText("Text3") == text, "the box holds another text");
    f.click();
    check(!f.form.exitCode(), "Set Values ended the program");
    checkEqual(std::get<std::int16_t>(runtime.values["ChildPrj\\VAR00001"]), row.written, "ChildPrj\\VAR00001");
}

// The face a font draws in, as the system names it once the font is chosen:
// a family's name and a face's full name ("Regular" and all) both give the
// same answer here.
std::wstring drawnFace(HFONT font)
{
    // A font has to be selected into a device context before the system can say which face it
    // uses; the screen's will do. The old font goes back in before the context is released, and
    // the font passed in stays the caller's.
    const HDC screen = ::GetDC(nullptr);
    const HGDIOBJ previous = ::SelectObject(screen, font);
    wchar_t face[LF_FACESIZE] = {};
    ::GetTextFaceW(screen, LF_FACESIZE, face);
    ::SelectObject(screen, previous);
    ::ReleaseDC(nullptr, screen);
    return face;
}

// Creates a font for the time of the question. The name is copied out before the font is deleted.
std::wstring drawnFace(const LOGFONTW& shape)
{
    const HFONT font = ::CreateFontIndirectW(&shape);
    std::wstring face = drawnFace(font);
    ::DeleteObject(font);
    return face;
}

std::wstring faceOf(HWND control)
{
    // The font still belongs to the form, so it is looked at and not deleted.
    return drawnFace(reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0)));
}

// The face of the system's message font, as the system now has it.
std::wstring messageFace()
{
    NONCLIENTMETRICSW metrics{};
    // The system reads the size to learn which layout of the structure the caller has, so it must
    // be set before the call.
    metrics.cbSize = sizeof metrics;
    check(::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0), "no message font");
    return drawnFace(metrics.lfMessageFont);
}

// Called once for each font found. A nonzero result asks for the next one, so the enumeration
// stops at the first match. The low two bits of lfPitchAndFamily hold the pitch, and a leading @
// marks a face for vertical text, which would measure differently.
int CALLBACK takeFixedPitch(const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM found)
{
    auto& face = *reinterpret_cast<std::wstring*>(found);
    if ((type & TRUETYPE_FONTTYPE) && (font->lfPitchAndFamily & 3) == FIXED_PITCH && font->lfFaceName[0] != L'@')
        face = font->lfFaceName;
    return face.empty();
}

// A monospace face the system has: much wider than a dialog face.
std::wstring wideFace()
{
    std::wstring face;
    LOGFONTW all{};
    // With this character set and no face name, the enumeration goes through all the faces
    // installed.
    all.lfCharSet = DEFAULT_CHARSET;
    const HDC screen = ::GetDC(nullptr);
    ::EnumFontFamiliesExW(screen, &all, takeFixedPitch, reinterpret_cast<LPARAM>(&face), 0);
    ::ReleaseDC(nullptr, screen);
    check(!face.empty(), "the system has no monospace TrueType face");
    return face;
}

// The system's message font in another face while it lives, as the
// display settings would set it for this session.
class MessageFace {
public:
    explicit MessageFace(const std::wstring& face)
    {
        // The present metrics are read first and kept whole. Changing one copy of them alters the
        // face name and leaves every other setting as the user has it.
        saved_.cbSize = sizeof saved_;
        check(::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof saved_, &saved_, 0), "no message font");
        NONCLIENTMETRICSW changed = saved_;
        face.copy(changed.lfMessageFont.lfFaceName, LF_FACESIZE - 1);
        // The copy above writes no terminator, so it is placed here: at 8 for a name of 8
        // characters, and at 31, the last place, for one of 40.
        changed.lfMessageFont.lfFaceName[std::min<std::size_t>(face.size(), LF_FACESIZE - 1)] = L'\0';
        // The final 0 neither saves the change in the user's profile nor announces it to other
        // windows.
        check(::SystemParametersInfoW(SPI_SETNONCLIENTMETRICS, sizeof changed, &changed, 0),
              "the message font could not be changed");
    }
    // Puts the saved metrics back when the object goes out of scope.
    ~MessageFace() { ::SystemParametersInfoW(SPI_SETNONCLIENTMETRICS, sizeof saved_, &saved_, 0); }
    // A copy would put the metrics back a second time, possibly while the other object still needs
    // its change.
    MessageFace(const MessageFace&) = delete;
    MessageFace& operator=(const MessageFace&) = delete;

private:
    NONCLIENTMETRICSW saved_{};
};

struct CaptionRow {
    std::string name;
    UINT dpi;
    bool wideFace;
};

// Measured in the font each control really has, at each resolution. Boxes
// and the button have the dialog font's size; a label may have a smaller
// one, in the same face, where its caption would not fit otherwise.
void captionsFit(const CaptionRow& row)
{
    // Declared before the fixture, so the changed font is in place when the form is built and is
    // put back after the form is gone. It stays empty for rows that use the system's own face.
    std::optional<MessageFace> face;
    if (row.wideFace) {
        face.emplace(wideFace());
        LOGFONTW wide{};
        wideFace().copy(wide.lfFaceName, LF_FACESIZE - 1);
        // Makes sure that the change took effect; otherwise the wide rows would measure the
        // ordinary face and prove nothing.
        checkEqual(toUtf8(messageFace()), toUtf8(drawnFace(wide)), "message face");
    }
    Fixture f(nullptr);
    RECT suggested{0, 0, 800, 800};
    // The resolution is sent as a message, so each row can be measured on any monitor.
    const UINT dpi = row.dpi;
    ::SendMessageW(f.form.window(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    // A point is 1/72 inch, so a font of 8 points at 144 dpi is 16 pixels high. MulDiv rounds to
    // the nearest pixel.
    const LONG dialogHeight = ::MulDiv(app::kFontPoints, int(dpi), 72);
    for (const app::ControlSpec& entry : app::kControls) {
        const HWND control = f.control(entry.name.data());
        checkEqual(toUtf8(faceOf(control)), toUtf8(messageFace()), std::string(entry.name) + " face");
        // A text box has no caption to fit; its face is all that is checked.
        if (entry.kind == app::ControlKind::TextBox)
            continue;
        // The lower bound keeps a label readable: it may shrink to make its caption fit, but not
        // to half the dialog font or less.
        if (entry.kind == app::ControlKind::Label)
            check(fontHeight(control) <= dialogHeight && fontHeight(control) > dialogHeight / 2,
                  std::string(entry.name) + " font: " + std::to_string(fontHeight(control)));
        else
            checkEqual(fontHeight(control), dialogHeight, std::string(entry.name) + " font");
        const std::wstring caption = platform::win32::toUtf16(entry.caption);
        const HDC dc = ::GetDC(control);
        // A device context fresh from GetDC has the system's stock font, so the control's own font
        // is selected for the measurement and taken out again before the release.
        const HGDIOBJ previous =
            ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(control, WM_GETFONT, 0, 0)));
        SIZE needed{};
        ::GetTextExtentPoint32W(dc, caption.c_str(), int(caption.size()), &needed);
        ::SelectObject(dc, previous);
        ::ReleaseDC(control, dc);
        // The rectangle starts at 0, so its right is the width available. The allowance for the
        // button's frame grows with the resolution: 8 pixels at 96 and 12 at 144.
        RECT room{};
        ::GetClientRect(control, &room);
        // A push button draws its frame and focus rectangle inside its client area.
        const LONG frame = entry.kind == app::ControlKind::Button ? 8 * LONG(dpi) / 96 : 0;
        check(needed.cx <= room.right - frame, std::string(entry.name) + " needs " + std::to_string(needed.cx) +
                                                   " of " + std::to_string(room.right - frame) + " pixels");
    }
}

// The panel's reports, as on Linux (test_panel has every report): the box
// has no owner before the window is shown, and the window after.
void reportOf(const tests::support::ReportCase& row)
{
    Runtime runtime;
    // A case that needs no special runtime has no arrange function.
    if (row.arrange)
        row.arrange(runtime);
    Fixture f(&runtime);
    int exitCode = f.load();
    // Stays null for a report that comes from Load, which is the owner expected then. It is set
    // below, before the click, because the form gives up its window when the click fails.
    HWND shownWindow = nullptr;
    if (row.setValues) {
        checkEqual(exitCode, -1, "Load ended the program");
        f.form.show(SW_SHOWNOACTIVATE);
        shownWindow = f.form.window();
        f.setText("Text4", L"7");
        // Some cases fail through the runtime and not through a text; those name no box.
        if (row.box)
            ::SetWindowTextW(f.control(row.box), platform::win32::toUtf16(row.text).c_str());
        f.click();
        exitCode = f.form.exitCode().value_or(-1);
    }
    checkEqual(exitCode, 2, "exit code");
    checkEqual(f.dialogs.shown.size(), 1u, "messages");
    checkEqual(f.dialogs.shown.front().kind, "error", "kind");
    checkEqual(f.dialogs.shown.front().text, std::string(row.expected), "text");
    check(f.dialogs.shown.front().owner == shownWindow, "owner");
}

// A runtime's message in the box: cut after 500 characters, and escaped so
// that it is one line that nothing can reorder.
void runtimeMessageInTheBox(const tests::support::MessageCase& row)
{
    Runtime runtime;
    // The key names the operation and the variable that fail. It is the first row's write, so the
    // report has to say that nothing was written.
    runtime.failures.emplace("SetVariableValue VAR00001",
                             automation::errors::automationError("Quendra.Error.Busy: " + row.message));
    Fixture f(&runtime);
    f.load();
    f.form.show(SW_SHOWNOACTIVATE);
    f.setText("Text4", L"7");
    f.click();
    checkEqual(f.dialogs.shown.size(), 1u, "messages");
    checkEqual(f.form.exitCode().value_or(-1), 2, "exit code");
    const std::string& text = f.dialogs.shown.front().text;
    // The description lies between the first blank line and the next line break. The first line
    // has 21 characters, so the blank line is found at 21 and the description starts at 23. Since
    // it ends at the next break, a message spread over two lines would come out short here and
    // fail.
    const std::size_t start = text.find("\n\n") + 2;
    checkEqual(text.substr(start, text.find('\n', start) - start), row.inBox, "description");
    check(text.starts_with("Run-time error '440':\n\n"), "the report's first line");
    check(text.ends_with("Set Values stopped while writing VAR00001.\nNothing was written."), "the report's end");
}

// The icon's width and height, from its colour bitmap.
SIZE iconSize(HICON icon)
{
    // GetIconInfo makes new bitmaps that the caller owns, so they are deleted once the size has
    // been read.
    ICONINFO info{};
    check(::GetIconInfo(icon, &info) != 0, "not an icon");
    BITMAP bitmap{};
    ::GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
    if (info.hbmColor)
        ::DeleteObject(info.hbmColor);
    ::DeleteObject(info.hbmMask);
    // An icon without a colour bitmap keeps its two masks one above the other in a single bitmap,
    // so half the height is the icon's: 32 by 64 means an icon of 32 by 32.
    return {bitmap.bmWidth, info.hbmColor ? bitmap.bmHeight : bitmap.bmHeight / 2};
}

// The class icons are the program's own, large and small at the sizes the
// system asks for, not the system's default.
void windowClassCarriesTheProgramIcon()
{
    Runtime runtime;
    Fixture f(&runtime);
    f.load();
    const auto large = reinterpret_cast<HICON>(::GetClassLongPtrW(f.form.window(), GCLP_HICON));
    const auto small = reinterpret_cast<HICON>(::GetClassLongPtrW(f.form.window(), GCLP_HICONSM));
    check(large != nullptr && small != nullptr, "the window class has no icon, or no small one");
    // LoadIconW hands out a shared handle for a system icon, so comparing handles is enough.
    check(large != ::LoadIconW(nullptr, IDI_APPLICATION), "the large icon is the system's default");
    const SIZE largeSize = iconSize(large);
    const SIZE smallSize = iconSize(small);
    checkEqual(largeSize.cx, LONG(::GetSystemMetrics(SM_CXICON)), "large icon width");
    checkEqual(largeSize.cy, LONG(::GetSystemMetrics(SM_CYICON)), "large icon height");
    checkEqual(smallSize.cx, LONG(::GetSystemMetrics(SM_CXSMICON)), "small icon width");
    checkEqual(smallSize.cy, LONG(::GetSystemMetrics(SM_CYSMICON)), "small icon height");
}

void closeReleasesTheReferenceOnce()
{
    Runtime runtime;
    Fixture f(&runtime);
    f.load();
    // Load leaves one document open for as long as the window lives.
    checkEqual(runtime.liveDocuments, 1, "documents while open");
    ::SendMessageW(f.form.window(), WM_CLOSE, 0, 0);
    checkEqual(runtime.liveDocuments, 0, "documents after close");
    // Closing the window is the normal end, with 0; an error ends with 2 and a missing runtime
    // with 1.
    checkEqual(f.form.exitCode().value_or(-1), 0, "exit code");
    check(!f.form.window(), "the window outlived the close");
    checkEqual(f.dialogs.shown.size(), 0u, "messages");
}

std::vector<tests::windows::Case> cases()
{
    std::vector<tests::windows::Case> all;
    // At 96 the Qt window's pixels; at 144 every half pixel rounds away from zero.
    tests::windows::addRows<GeometryRow>(
        all, "geometry",
        {
            {"405,525 1500x465 at 96", {405, 525, 1500, 465}, 96, {27, 35, 100, 31}},
            {"2025,525 2055x465 at 96", {2025, 525, 2055, 465}, 96, {135, 35, 137, 31}},
            {"405,1980 1500x465 at 96", {405, 1980, 1500, 465}, 96, {27, 132, 100, 31}},
            {"2025,2700 2055x465 at 96", {2025, 2700, 2055, 465}, 96, {135, 180, 137, 31}},
            {"1215,4005 2295x735 at 96", {1215, 4005, 2295, 735}, 96, {81, 267, 153, 49}},
            {"405,525 1500x465 at 144", {405, 525, 1500, 465}, 144, {41, 53, 150, 47}},
            {"2025,525 2055x465 at 144", {2025, 525, 2055, 465}, 144, {203, 53, 206, 47}},
            {"2025,1980 2055x465 at 144", {2025, 1980, 2055, 465}, 144, {203, 198, 206, 47}},
            {"1215,4005 2295x735 at 144", {1215, 4005, 2295, 735}, 144, {122, 401, 230, 74}},
        },
        controlPlacedAtDpi);
    tests::windows::addRows<ClientRow>(all, "client area",
                                       {
                                           {"4680x4980 at 96", 4680, 4980, 96, 312, 332},
                                           {"4680x4980 at 144", 4680, 4980, 144, 468, 498},
                                           {"4680x4980 at 120", 4680, 4980, 120, 390, 415},
                                       },
                                       clientAreaAtDpi);
    tests::windows::addRows<ControlRow>(all, "control",
                                        {
                                            {"Label1", "Static", "VAR00001", 0, 0},
                                            {"Label4", "Static", "VAR00002 (Child)", 0, 0},
                                            {"Text1", "Edit", "", ES_AUTOHSCROLL, WS_EX_CLIENTEDGE},
                                            {"Text4", "Edit", "", ES_AUTOHSCROLL, WS_EX_CLIENTEDGE},
                                            {"Command1", "Button", "Set Values", 0, 0},
                                        },
                                        controlFollowsTheTable);
    all.push_back({"window follows the table", windowFollowsTheTable});
    all.push_back({"tab cycles through the boxes and the button", tabCyclesThroughBoxesAndButton});
    all.push_back({"WM_DPICHANGED re-places the controls", dpiChangeReplacesTheControls});
    all.push_back({"no runtime shows the message, never the window", noRuntimeShowsTheMessageAndNeverTheWindow});
    all.push_back({"Load fills the boxes", loadFillsTheBoxes});
    all.push_back({"a click writes; a bad text ends with 2", clickWritesAndErrorEnds});
    all.push_back({"typing at start-up replaces the first value", typingAtStartUpReplacesTheFirstValue});
    // The case runs after this function has returned and keeps a reference to its row, so keyCases
    // has to give out rows that live as long as the program. The same holds for the long values
    // and the runtime messages below.
    for (const tests::support::KeyCase& row : tests::support::keyCases())
        all.push_back({std::string("keys: ") + row.name, [&row] { keyOnTheWindow(row); }});
    using enum FocusStep;
    // In the last row the focus starts in Text3 and ends on the button, so a form that remembered
    // the first control and not the latest would fail there.
    tests::windows::addRows<FocusRow>(
        all, "the focus comes back to",
        {
            {"Text3 after another window's activation", "Text3", {AwayAndBack}, "Text3"},
            {"Set Values after another window's activation", "Command1", {AwayAndBack}, "Command1"},
            {"Set Values, tabbed to from Text3, after a minimise and restore", "Text3", tabbedToTheButton(),
             "Command1"},
        },
        focusComesBackOnActivation);
    all.push_back({"a double click on Set Values presses it twice", doubleClickPressesTwice});
    all.push_back({"every box comes right after its label", everyBoxComesRightAfterItsLabel});
    all.push_back({"long values show their beginning", longValuesShowTheirBeginning});
    // Beyond the default limit of an edit box.
    for (const tests::support::LongValueCase& row : tests::support::longValueCases())
        if (row.underWine)
            all.push_back({std::string("long value ") + row.name, [&row] { longValueIsNeverCut(row); }});
    tests::windows::addRows<CaptionRow>(all, "captions fit",
                                        {
                                            {"at 100 %", 96, false},
                                            {"at 150 %", 144, false},
                                            {"at 200 %", 192, false},
                                            {"in a wide face at 100 %", 96, true},
                                            {"in a wide face at 150 %", 144, true},
                                        },
                                        captionsFit);
    // The rows come as pointers, and the pointer itself is copied into the case, so the report it
    // points to has to outlive this function.
    for (const tests::support::ReportCase* row : tests::support::windowReportCases())
        all.push_back({std::string("report, ") + row->name, [row] { reportOf(*row); }});
    for (const tests::support::MessageCase& row : tests::support::messageCases())
        if (row.underWine)
            all.push_back({"runtime message " + row.name, [&row] { runtimeMessageInTheBox(row); }});
    all.push_back({"close releases the reference once", closeReleasesTheReferenceOnce});
    all.push_back({"the window class carries the program's icon", windowClassCarriesTheProgramIcon});
    return all;
}

}  // namespace

int main()
{
    // Has to come before the first window is created, or the windows would be given scaled
    // coordinates and the pixel checks would not hold. Building the list of cases creates none;
    // running them does.
    app::win32::becomeDpiAware();
    return tests::windows::runCases("form1", cases());
}
