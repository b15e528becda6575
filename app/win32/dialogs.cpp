#include "app/win32/dialogs.h"

#include <string>

namespace app::win32 {
namespace {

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

}  // namespace app::win32
