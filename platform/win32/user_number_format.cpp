#include <windows.h>

#include <optional>
#include <string>

#include "platform/user_number_format.h"
#include "platform/win32/text.h"

namespace platform {
namespace {

// The user's own choice, where the Region settings keep it. Read anew each
// time: a process's locale data may be what it was when the process
// started (Wine 8.0 keeps it so; a later change made elsewhere never
// reaches it), while the settings' values are always today's.
std::optional<std::string> regionSetting(const wchar_t* name)
{
    wchar_t buffer[16];
    DWORD size = sizeof buffer;
    if (::RegGetValueW(HKEY_CURRENT_USER, L"Control Panel\\International", name, RRF_RT_REG_SZ, nullptr, buffer,
                       &size) != ERROR_SUCCESS)
        return std::nullopt;
    std::wstring_view value(buffer, size / sizeof(wchar_t));
    while (!value.empty() && value.back() == L'\0')
        value.remove_suffix(1);
    if (value.empty())
        return std::nullopt;
    return platform::win32::toUtf8(value);
}

std::string localeText(LCTYPE item, const char* fallback)
{
    wchar_t buffer[16];
    const int length = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, item, buffer, static_cast<int>(std::size(buffer)));
    if (length <= 0)
        return fallback;
    return platform::win32::toUtf8({buffer, static_cast<std::size_t>(length - 1)});
}

std::string separator(const wchar_t* setting, LCTYPE item, const char* fallback)
{
    if (std::optional<std::string> chosen = regionSetting(setting))
        return *std::move(chosen);
    return localeText(item, fallback);
}

}  // namespace

// The user's default locale, as Control Panel's Region settings set it.
automation::NumberFormat userNumberFormat()
{
    return automation::NumberFormat{separator(L"sDecimal", LOCALE_SDECIMAL, "."),
                                    separator(L"sThousand", LOCALE_STHOUSAND, ",")};
}

}  // namespace platform
