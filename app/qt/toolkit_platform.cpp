#include "app/qt/toolkit_platform.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace app::qt {
namespace {

constexpr std::string_view kOffscreen = "offscreen";

bool namesOffscreen(std::string_view name)
{
    return std::ranges::equal(name, kOffscreen, [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == static_cast<unsigned char>(b);
    });
}

// The name of an entry is its first non-empty field before a colon; the
// rest are the platform's options. Empty when the entry has none.
std::string_view nameOf(std::string_view entry)
{
    while (entry.starts_with(':'))
        entry.remove_prefix(1);
    return entry.substr(0, entry.find(':'));
}

}  // namespace

bool isSet(const char* variable)
{
    const char* value = std::getenv(variable);
    return value && *value;
}

bool onlyOffscreen(std::string_view platforms)
{
    bool any = false;
    while (!platforms.empty()) {
        const std::size_t end = platforms.find(';');
        const std::string_view name = nameOf(platforms.substr(0, end));
        platforms.remove_prefix(end == std::string_view::npos ? platforms.size() : end + 1);
        if (name.empty())
            continue;
        if (!namesOffscreen(name))
            return false;
        any = true;
    }
    return any;
}

bool toolkitStartsAccessibilityBridge()
{
    const char* platforms = std::getenv("QT_QPA_PLATFORM");
    return !platforms || !onlyOffscreen(platforms);
}

bool toolkitOpensBusConnections()
{
    return toolkitStartsAccessibilityBridge() || isSet("QT_IM_MODULE") || isSet("QT_QPA_PLATFORMTHEME");
}

}  // namespace app::qt
