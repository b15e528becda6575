// The Windows start-up yardstick: a bare Win32 window of the panel's size
// with its nine controls, of the same classes and styles, in the same
// places and font (the message face at the panel's size), and nothing else: no COM, no runtime, no values. It
// reports its first paint through the same probe as the panel's.
//   bare_window.exe [--com]
// With --com it first does the panel's COM work raw (bench/windows/raw_client.h):
// the apartment, the lookup and the four reads, their values put in the boxes.
// That shows what of the panel's start is the platform's COM under Wine.
#include <windows.h>

#include <commctrl.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/form_layout.h"
#include "bench/windows/raw_client.h"

namespace {

constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW;

std::wstring wide(std::string_view text) { return std::wstring(text.begin(), text.end()); }

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY) {
        ::PostQuitMessage(0);
        return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

// The values of the four rows as text, read raw.
std::vector<std::wstring> readRaw()
{
    bench::RawClient client;
    std::vector<std::wstring> texts;
    for (const wchar_t* path : {L"VAR00001", L"VAR00002", L"ChildPrj\\VAR00001", L"ChildPrj\\VAR00002"}) {
        VARIANT value;
        ::VariantInit(&value);
        client.read(path, &value);
        ::VariantChangeType(&value, &value, 0, VT_BSTR);
        texts.emplace_back(value.vt == VT_BSTR ? value.bstrVal : L"");
        ::VariantClear(&value);
    }
    return texts;
}

HWND addControl(HWND parent, const app::ControlSpec& entry, HFONT font, int dpi)
{
    const DWORD child = WS_CHILD | WS_VISIBLE | (entry.focusOrder ? WS_TABSTOP : 0);
    const wchar_t* className = L"STATIC";
    DWORD style = child | SS_RIGHT | SS_CENTERIMAGE;
    DWORD exStyle = 0;
    if (entry.kind == app::ControlKind::TextBox) {
        className = L"EDIT";
        style = child | ES_LEFT | ES_AUTOHSCROLL;
        exStyle = WS_EX_CLIENTEDGE;
    } else if (entry.kind == app::ControlKind::Button) {
        className = L"BUTTON";
        style = child | BS_PUSHBUTTON;
    }
    const app::PixelRect place = app::pixelRect(entry, dpi);
    const HWND control =
        ::CreateWindowExW(exStyle, className, wide(entry.caption).c_str(), style, place.left, place.top, place.width,
                          place.height, parent, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return control;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int showCommand)
{
    const bool withCom = std::wstring_view(commandLine).find(L"--com") != std::wstring_view::npos;
    if (withCom)
        ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    const std::vector<std::wstring> values = withCom ? readRaw() : std::vector<std::wstring>{};
    ::SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&controls);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = ::LoadIconW(nullptr, IDI_APPLICATION);
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = ::GetSysColorBrush(COLOR_BTNFACE);
    windowClass.lpszClassName = L"Bench.BareWindow";
    ::RegisterClassExW(&windowClass);
    const HWND window =
        ::CreateWindowExW(0, windowClass.lpszClassName, L"Kesmira", kStyle, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                          CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
    const UINT dpi = ::GetDpiForWindow(window);
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    ::SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi);
    LOGFONTW face = metrics.lfMessageFont;
    face.lfHeight = -::MulDiv(app::kFontPoints, static_cast<int>(dpi), 72);
    face.lfWidth = 0;
    const HFONT font = ::CreateFontIndirectW(&face);
    std::size_t row = 0;
    for (const app::ControlSpec& entry : app::kControls) {
        const HWND control = addControl(window, entry, font, static_cast<int>(dpi));
        if (entry.kind == app::ControlKind::TextBox && row < values.size())
            ::SetWindowTextW(control, values[row++].c_str());
    }
    const app::PixelSize client = app::clientSize(static_cast<int>(dpi));
    RECT rect{0, 0, client.width, client.height};
    ::AdjustWindowRectExForDpi(&rect, kStyle, FALSE, 0, dpi);
    ::SetWindowPos(window, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::ShowWindow(window, showCommand);
    ::UpdateWindow(window);
    MSG message{};
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (::IsDialogMessageW(window, &message))
            continue;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    ::DeleteObject(font);
    return static_cast<int>(message.wParam);
}
