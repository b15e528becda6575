/*
 * Shows the program's messages in modal boxes under the application's title. The free functions
 * turn UTF-8 into UTF-16 and call through the Dialogs interface; MessageBoxDialogs then adds only
 * the icon, and show blocks until the box is closed.
 */
#include "app/win32/dialogs.h"

#include <string>

#include "app/form_layout.h"
#include "platform/win32/text.h"

namespace app::win32 {
namespace {

using platform::win32::toUtf16;

void show(HWND owner, std::wstring_view caption, std::wstring_view text, UINT icon)
{
    // MessageBoxW wants terminated strings; views need not be.
    const std::wstring captionText(caption);
    const std::wstring bodyText(text);
    ::MessageBoxW(owner, bodyText.c_str(), captionText.c_str(), MB_OK | icon);
}

}  // namespace

void MessageBoxDialogs::information(HWND owner, std::wstring_view caption, std::wstring_view text)
{
    show(owner, caption, text, MB_ICONINFORMATION);
}

void MessageBoxDialogs::error(HWND owner, std::wstring_view caption, std::wstring_view text)
{
    show(owner, caption, text, MB_ICONERROR);
}

void showInformation(Dialogs& dialogs, HWND owner, std::string_view text)
{
    // The converted strings may be temporaries that end with this statement, so an implementation
    // that keeps the text must copy it.
    dialogs.information(owner, toUtf16(kApplicationTitle), toUtf16(text));
}

void showError(Dialogs& dialogs, HWND owner, std::string_view text)
{
    dialogs.error(owner, toUtf16(kApplicationTitle), toUtf16(text));
}

}  // namespace app::win32
