#include <windows.h>

#include <string>

#include "platform/user_number_format.h"
#include "platform/win32/text.h"

namespace platform {
namespace {

std::string localeText(LCTYPE item, const char* fallback)
{
    wchar_t buffer[16];
    const int length = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, item, buffer, static_cast<int>(std::size(buffer)));
    if (length <= 0)
        return fallback;
    return platform::win32::toUtf8({buffer, static_cast<std::size_t>(length - 1)});
}

}  // namespace

// The user's default locale, as Control Panel's Region settings set it.
automation::NumberFormat userNumberFormat()
{
    return automation::NumberFormat{localeText(LOCALE_SDECIMAL, "."), localeText(LOCALE_STHOUSAND, ",")};
}

}  // namespace platform
