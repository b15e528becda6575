// The Win32 window in-process, against an in-memory runtime, with its
// message boxes answered by the test. The geometry cases need no window; the
// others create real (mostly hidden) windows, so they need a display.
#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/form_layout.h"
#include "app/win32/dialogs.h"
#include "app/win32/form1.h"
#include "automation/error.h"
#include "platform/win32/text.h"
#include "runtime_link/contract.h"
#include "tests/support/memory_runtime.h"
#include "tests/windows/harness.h"

using app::win32::Form1;
using app::PixelRect;
using automation::Argument;
using automation::Variant;
using platform::win32::toUtf8;
using wintest::check;
using wintest::checkEqual;

namespace {

std::string shownRect(const PixelRect& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.width) + "x" +
           std::to_string(r.height);
}

const app::ControlSpec& entry(std::string_view name)
{
    for (const app::ControlSpec& control : app::kControls)
        if (control.name == name)
            return control;
    wintest::fail("no control " + std::string(name) + " in the table");
}

// Geometry ---------------------------------------------------------------

struct GeometryRow {
    std::string name;  // "<control> at <dpi>"
    std::string control;
    UINT dpi;
    PixelRect expected;
};

void controlPlacedAtDpi(const GeometryRow& row)
{
    checkEqual(shownRect(app::pixelRect(entry(row.control), static_cast<int>(row.dpi))), shownRect(row.expected), "rect");
}

struct ClientRow {
    std::string name;
    UINT dpi;
    LONG width;
    LONG height;
};

void clientAreaAtDpi(const ClientRow& row)
{
    const app::PixelSize size = app::clientSize(static_cast<int>(row.dpi));
    checkEqual(size.width, row.width, "width");
    checkEqual(size.height, row.height, "height");
}

// The window ---------------------------------------------------------------

struct Shown {
    std::string kind;
    HWND owner;
    std::string caption;
    std::string text;
};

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

using Runtime = testsupport::MemoryRuntime;
using Lookup = testsupport::MemoryLookup;

// A window with everything it needs; `running` null means no runtime.
struct Fixture {
    explicit Fixture(Runtime* running) : lookup(running), form(lookup, dialogs, {".", ","}) {}
    int load()
    {
        try {
            form.Load();
        } catch (const app::ProgramEnd& end) {
            return exitStatus(end.exitCode);
        }
        return -1;
    }
    HWND control(const char* name)
    {
        const HWND found = form.control(name);
        check(found != nullptr, std::string("no control ") + name);
        return found;
    }
    std::string text(const char* name)
    {
        wchar_t buffer[256] = {};
        ::GetWindowTextW(control(name), buffer, 256);
        return toUtf8(buffer);
    }
    void setText(const char* name, const wchar_t* text) { ::SetWindowTextW(control(name), text); }
    void click() { ::SendMessageW(control("Command1"), BM_CLICK, 0, 0); }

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

PixelRect placeInClient(HWND child)
{
    RECT rect{};
    ::GetWindowRect(child, &rect);
    ::MapWindowPoints(HWND_DESKTOP, ::GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
    return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

LONG fontHeight(HWND control)
{
    LOGFONTW font{};
    const auto handle = reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0));
    check(handle != nullptr, "the control has no font of its own");
    ::GetObjectW(handle, sizeof font, &font);
    return font.lfHeight < 0 ? -font.lfHeight : font.lfHeight;
}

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
    checkEqual((style & WS_TABSTOP) != 0, entry(row.name).focusOrder != 0, "tab stop");
    if (row.className == "Static")
        checkEqual(style & SS_TYPEMASK, static_cast<DWORD>(SS_RIGHT), "label alignment");
    if (row.className == "Button")
        checkEqual(style & BS_TYPEMASK, static_cast<DWORD>(BS_PUSHBUTTON), "button type (not the default)");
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
    const UINT dpi = ::GetDpiForWindow(f.form.window());
    checkClientArea(f, dpi);
    checkControls(f, dpi);
}

void tabCyclesThroughBoxesAndButton()
{
    Fixture f(nullptr);
    const char* order[] = {"Text1", "Text2", "Text3", "Text4", "Command1", "Text1"};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
        const HWND next = ::GetNextDlgTabItem(f.form.window(), f.control(order[i]), FALSE);
        checkEqual(next == f.control(order[i + 1]), true, std::string("after ") + order[i]);
    }
}

void dpiChangeReplacesTheControls()
{
    Fixture f(nullptr);
    const UINT before = ::GetDpiForWindow(f.form.window());
    const UINT after = before * 3 / 2;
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
    check(message.owner == nullptr, "owned by the hidden window");
    check(!::IsWindowVisible(f.form.window()), "the window was shown");
}

void loadFillsTheBoxes()
{
    Runtime runtime;
    runtime.values["ChildPrj\\VAR00002"] = std::string("Grüße €");
    Fixture f(&runtime);
    checkEqual(f.load(), -1, "Load ended the program");
    checkEqual(f.text("Text1"), "12", "Text1");
    checkEqual(f.text("Text2"), "-5", "Text2");
    checkEqual(f.text("Text3"), "3.75", "Text3");
    checkEqual(f.text("Text4"), "Grüße €", "Text4 (UTF-8 through UTF-16)");
    checkEqual(f.dialogs.shown.size(), 0u, "messages");
}

void loadErrorIsReportedAndEnds()
{
    Runtime runtime;
    runtime.values["VAR00002"] = std::string("x");
    Fixture f(&runtime);
    checkEqual(f.load(), 2, "exit code");
    checkEqual(f.dialogs.shown.size(), 1u, "messages");
    checkEqual(f.dialogs.shown.front().kind, "error", "kind");
    checkEqual(f.dialogs.shown.front().text,
               "Run-time error '13':\n\nType mismatch\n\n"
               "Start-up stopped while converting the value of VAR00002.\nNothing was written.",
               "text");
    checkEqual(f.text("Text1"), "", "Text1 was filled before the failure");
}

void clickWritesAndErrorEnds()
{
    Runtime runtime;
    Fixture f(&runtime);
    f.load();
    f.form.show(SW_SHOWNOACTIVATE);
    f.setText("Text1", L"15");
    f.setText("Text2", L" -300 ");
    f.setText("Text4", L"007");
    f.click();
    checkEqual(runtime.writes.size(), 4u, "writes");
    checkEqual(std::get<std::int16_t>(runtime.values["VAR00001"]), 15, "VAR00001");
    checkEqual(std::get<std::int16_t>(runtime.values["VAR00002"]), -300, "VAR00002");
    checkEqual(std::get<std::int16_t>(runtime.values["ChildPrj\\VAR00001"]), 4, "ChildPrj\\VAR00001");
    checkEqual(std::get<std::int16_t>(runtime.values["ChildPrj\\VAR00002"]), 7, "ChildPrj\\VAR00002");
    check(!f.form.exitCode(), "ended after a good click");

    const HWND window = f.form.window();
    f.setText("Text3", L"x");
    f.click();
    checkEqual(runtime.writes.size(), 4u, "writes after a bad text");
    checkEqual(f.dialogs.shown.size(), 1u, "messages");
    checkEqual(f.dialogs.shown.front().kind, "error", "kind");
    check(f.dialogs.shown.front().owner == window, "the error box is not owned by the window");
    checkEqual(f.form.exitCode().value_or(-1), 2, "exit code");
    check(!f.form.window(), "the window outlived the error");
}

struct KeyRow {
    std::string name;
    const char* focus;
    WPARAM key;
};

// Through the dialog manager, as the message loop passes them.
void keyDoesNotPressTheButton(const KeyRow& row)
{
    Runtime runtime;
    Fixture f(&runtime);
    f.load();
    f.form.show(SW_SHOWNOACTIVATE);
    f.setText("Text4", L"7");  // every box valid: a press would write
    ::SetFocus(f.control(row.focus));
    MSG down{f.control(row.focus), WM_KEYDOWN, row.key, 1, 0, {}};
    MSG up{f.control(row.focus), WM_KEYUP, row.key, static_cast<LPARAM>(0xC0000001), 0, {}};
    check(::IsDialogMessageW(f.form.window(), &down), "the dialog manager did not take the key");
    ::IsDialogMessageW(f.form.window(), &up);
    checkEqual(runtime.writes.size(), 0u, "writes");
    check(!f.form.exitCode(), "the key ended the program");
}

void closeReleasesTheReferenceOnce()
{
    Runtime runtime;
    Fixture f(&runtime);
    f.load();
    checkEqual(runtime.liveDocuments, 1, "documents while open");
    ::SendMessageW(f.form.window(), WM_CLOSE, 0, 0);
    checkEqual(runtime.liveDocuments, 0, "documents after close");
    checkEqual(f.form.exitCode().value_or(-1), 0, "exit code");
    check(!f.form.window(), "the window outlived the close");
    checkEqual(f.dialogs.shown.size(), 0u, "messages");
}

std::vector<wintest::Case> cases()
{
    std::vector<wintest::Case> all;
    // At 96 the Qt window's pixels; at 144 every half pixel rounds away from zero.
    wintest::addRows<GeometryRow>(all, "geometry",
                                  {
                                      {"Label1 at 96", "Label1", 96, {27, 35, 100, 31}},
                                      {"Text1 at 96", "Text1", 96, {135, 35, 137, 31}},
                                      {"Label3 at 96", "Label3", 96, {27, 132, 100, 31}},
                                      {"Text4 at 96", "Text4", 96, {135, 180, 137, 31}},
                                      {"Command1 at 96", "Command1", 96, {81, 267, 153, 49}},
                                      {"Label1 at 144", "Label1", 144, {41, 53, 150, 47}},
                                      {"Text1 at 144", "Text1", 144, {203, 53, 206, 47}},
                                      {"Text3 at 144", "Text3", 144, {203, 198, 206, 47}},
                                      {"Command1 at 144", "Command1", 144, {122, 401, 230, 74}},
                                  },
                                  controlPlacedAtDpi);
    wintest::addRows<ClientRow>(all, "client area",
                                {
                                    {"at 96", 96, 312, 332},
                                    {"at 144", 144, 468, 498},
                                    {"at 120", 120, 390, 415},
                                },
                                clientAreaAtDpi);
    wintest::addRows<ControlRow>(all, "control",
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
    all.push_back({"a Load error is reported and ends with 2", loadErrorIsReportedAndEnds});
    all.push_back({"a click writes; a bad text ends with 2", clickWritesAndErrorEnds});
    wintest::addRows<KeyRow>(all, "key",
                             {
                                 {"Return in Text1", "Text1", VK_RETURN},
                                 {"Escape in Text1", "Text1", VK_ESCAPE},
                                 {"Return in Text4", "Text4", VK_RETURN},
                             },
                             keyDoesNotPressTheButton);
    all.push_back({"close releases the reference once", closeReleasesTheReferenceOnce});
    return all;
}

}  // namespace

int main()
{
    app::win32::becomeDpiAware();
    return wintest::runCases("form1", cases());
}
