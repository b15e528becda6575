#include "app/qt/display_check.h"

#include <cstdlib>

#include "app/standard_error.h"

namespace app::qt {
namespace {

bool isSet(const char* variable)
{
    const char* value = std::getenv(variable);
    return value && *value;
}

}  // namespace

std::optional<int> endWithoutDisplay()
{
    if (isSet("DISPLAY") || isSet("WAYLAND_DISPLAY") || isSet("QT_QPA_PLATFORM"))
        return std::nullopt;
    writeToStandardError("kesmira: no display found; set DISPLAY (X11) or WAYLAND_DISPLAY (Wayland)\n");
    return kNoDisplayExitCode;
}

}  // namespace app::qt
