// Changes the user's number format as the Region settings page does: the
// two separators through SetLocaleInfoW, then WM_SETTINGCHANGE "intl" to
// every top-level window, which returns once they have all handled it.
//
//   set_number_format.exe DECIMAL GROUP
#include <windows.h>

#include <cstdio>

int wmain(int argc, wchar_t** argv)
{
    if (argc != 3) {
        std::fputs("usage: set_number_format DECIMAL GROUP\n", stderr);
        return 2;
    }
    if (!SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, argv[1]) ||
        !SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, argv[2])) {
        std::fprintf(stderr, "SetLocaleInfoW failed: %lu\n", GetLastError());
        return 1;
    }
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"intl"), SMTO_ABORTIFHUNG, 5000,
                        &ignored);
    return 0;
}
