#pragma once

#include <windows.h>

#include <string_view>

namespace app::win32 {

// The modal messages the program shows. Tests put a scripted answer in its
// place, so that no message box waits for a person. The owner, when there is
// one, stays disabled while the message is up, so it cannot be clicked again.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual void information(HWND owner, std::wstring_view caption, std::wstring_view text) = 0;
    virtual void error(HWND owner, std::wstring_view caption, std::wstring_view text) = 0;
};

class MessageBoxDialogs : public Dialogs {
public:
    void information(HWND owner, std::wstring_view caption, std::wstring_view text) override;
    void error(HWND owner, std::wstring_view caption, std::wstring_view text) override;
};

// A message from the program (UTF-8) under the application's title.
void showInformation(Dialogs& dialogs, HWND owner, std::string_view text);
void showError(Dialogs& dialogs, HWND owner, std::string_view text);

}  // namespace app::win32
