#pragma once

#include <windows.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "app/panel.h"
#include "app/win32/dialogs.h"
#include "automation/number_format.h"
#include "exchange/text_field.h"
#include "platform/system_log.h"
#include "platform/win32/unique_any.h"

namespace app::win32 {

using platform::win32::unique_hfont;
using platform::win32::unique_hwnd;

// A single-line EDIT control as the exchange sees it.
class EditField : public exchange::TextField {
public:
    explicit EditField(HWND edit) : edit_(edit) {}

    std::string text() const override;
    void setText(std::string_view text) override;

private:
    HWND edit_;
};

// The one window, created hidden. Load fills it; show puts it on screen and
// run handles its messages until the program ends. Every end after Load
// goes through end(): it destroys the window, and the exit code becomes the
// message loop's WM_QUIT. What the events do is the panel's.
class Form1 : private PanelWindow {
public:
    // The records of its rounds go to `log`.
    Form1(automation::ActiveObjectLookup& lookup, Dialogs& dialogs, automation::NumberFormat format,
          platform::SystemLog& log = noSystemLog());
    ~Form1();
    Form1(const Form1&) = delete;
    Form1& operator=(const Form1&) = delete;

    // Attaches to the runtime and fills the boxes; throws ProgramEnd when the
    // program must end instead of showing the window.
    void Load();
    void show(int showCommand);
    // Runs the thread's messages until the window has ended; the exit code.
    int run();
    // What run does with one message: keyboard navigation first, as the
    // dialog manager does it, then the message's window.
    void dispatch(MSG& message);

    HWND window() const { return window_.get(); }
    // The control of a name from the table ("Text1"), or null.
    HWND control(std::string_view name) const;
    // Set once the window has ended: the code the program ends with.
    std::optional<int> exitCode() const;

private:
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);

    bool OnCreate();
    void OnCommand(int id, UINT notification, HWND from);
    void OnSetFocus();
    bool OnSetCursor();
    void OnDpiChanged(UINT dpi, const RECT& suggested);
    void OnSettingChange(const wchar_t* area);
    LRESULT OnGetDefId();
    void OnClose();
    LRESULT OnQueryEndSession();
    void OnEndSession(bool ending);
    void OnDestroy();
    void OnNcDestroy();

    void createControls();
    void applyDpi(UINT dpi);
    void end(ExitCode exitCode) noexcept;
    HWND dialogOwner() const;

    void showInformation(std::string_view text) override;
    void showError(const std::string& text) override;
    void busyBegins() override;
    void busyEnds() noexcept override;

    Dialogs& dialogs_;
    Panel panel_;
    std::map<std::string, HWND, std::less<>> controls_;
    HWND lastFocus_ = nullptr;
    bool busy_ = false;
    HCURSOR cursorBeforeBusy_ = nullptr;
    std::optional<ExitCode> exitCode_;
    std::exception_ptr createError_;
    // Declared before the window, so the controls are gone before their font.
    unique_hfont font_;
    unique_hfont labelFont_;  // only where the labels need a smaller one
    unique_hwnd window_;
};

}  // namespace app::win32
