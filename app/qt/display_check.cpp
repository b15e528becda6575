#include "app/qt/display_check.h"

#include <unistd.h>

#include <QString>
#include <QtGlobal>
#include <cstdlib>

#include "app/qt/toolkit_platform.h"
#include "app/standard_error.h"

namespace app::qt {
namespace {

QtMessageHandler toolkitHandler = nullptr;

// The toolkit's fatal message when no platform could be started: the
// display named cannot be opened (or its plugin is missing). Every other
// message goes where it always goes.
void reportUnopenedDisplay(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtFatalMsg && message.contains(QLatin1String("platform plugin"))) {
        writeToStandardError(
            "kesmira: the display could not be opened; set DISPLAY (X11) or WAYLAND_DISPLAY "
            "(Wayland) to a running display\n");
        ::_exit(kNoDisplayExitCode);
    }
    if (toolkitHandler)
        toolkitHandler(type, context, message);
}

}  // namespace

std::optional<int> endWithoutDisplay()
{
    if (isSet("DISPLAY") || isSet("WAYLAND_DISPLAY") || isSet("QT_QPA_PLATFORM")) {
        toolkitHandler = qInstallMessageHandler(&reportUnopenedDisplay);
        return std::nullopt;
    }
    writeToStandardError("kesmira: no display found; set DISPLAY (X11) or WAYLAND_DISPLAY (Wayland)\n");
    return kNoDisplayExitCode;
}

}  // namespace app::qt
