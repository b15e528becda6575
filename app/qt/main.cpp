#include <QApplication>
#include <QTimer>
#include <optional>

#include "app/command_line.h"
#include "app/qt/bus_start.h"
#include "app/qt/dialogs.h"
#include "app/qt/display_check.h"
#include "app/qt/form1.h"
#include "app/qt/termination_signals.h"
#include "app/qt/toolkit_platform.h"
#include "app/qt/window_icon.h"
#include "automation/dbus/dbus_lookup.h"
#include "platform/linux/journal.h"
#include "platform/linux/standard_descriptors.h"
#include "platform/user_number_format.h"

namespace {

// A desktop shell matches the window to its menu entry, and so to its icon,
// by the desktop file's name: on Wayland it is the window's app id. The
// window's own icon is the one built in, then the installed theme's under
// the same name once the window is on screen.
void identifyToTheDesktop(QWidget& window)
{
    const QString desktopFile = QStringLiteral("org.kesmira.Kesmira");
    QGuiApplication::setDesktopFileName(desktopFile);
    app::qt::useWindowIcons(window, desktopFile);
}

}  // namespace

int main(int argc, char* argv[])
{
    platform::keepStandardDescriptorsOpen();
    app::qt::TerminationSignals terminations;
    // --help, --version and a usage error are answered before anything
    // opens a display or a bus, so the toolkit sees only what was let through.
    if (const auto answer = app::answerCommandLine(app::argumentsAfterName(argc, argv)))
        return app::printAnswer(*answer);
    if (const auto noDisplay = app::qt::endWithoutDisplay())
        return *noDisplay;
    // Only a toolkit that opens connections of its own can be held up in its
    // start by a bus or a display that does not answer.
    const bool toolkitConnects = app::qt::toolkitOpensBusConnections();
    app::qt::BusStart busStart;
    if (toolkitConnects)
        terminations.watchTheStart();
    QApplication application(argc, argv);
    // Finding the runtime, or finding that there is none, takes no longer
    // than one call, counted from the first question: the time the desktop
    // takes to start the toolkit is not the runtime's.
    automation::dbus::DBusObjectLookup lookup(busStart.bus());
    app::qt::MessageBoxDialogs dialogs;
    platform::Journal journal;
    app::qt::Form1 form(lookup, dialogs, platform::userNumberFormat(), journal);
    identifyToTheDesktop(form);
    terminations.closeWith([&form] { form.close(); });
    // The rest of the start: the window with its values, or the status the
    // program ends with instead.
    const auto finishStart = [&]() -> std::optional<int> {
        busStart.toolkitStarted();
        if (terminations.received())
            return exitStatus(app::ExitCode::Closed);
        try {
            form.Load();
        } catch (const app::ProgramEnd& end) {
            return exitStatus(end.exitCode);
        }
        QObject::connect(&form, &app::qt::Form1::ended, &application, &QCoreApplication::exit);
        form.show();
        return std::nullopt;
    };
    // Where the toolkit opens D-Bus connections of its own, Load runs from
    // the event loop, not before it: until the loop has started, such a
    // connection holds every message it is sent instead of handling it, and
    // anyone on the bus could fill it while Load waits for the runtime.
    // Without one, nothing is held, and the start need not wait for the loop.
    if (toolkitConnects) {
        QTimer::singleShot(0, &form, [&] {
            if (const auto status = finishStart())
                QCoreApplication::exit(*status);
        });
    } else if (const auto status = finishStart()) {
        return terminations.endWith(*status);
    }
    return terminations.endWith(application.exec());
}
