#include <QApplication>
#include <QIcon>
#include <QTimer>
#include <chrono>

#include "app/command_line.h"
#include "app/qt/bus_start.h"
#include "app/qt/dialogs.h"
#include "app/qt/display_check.h"
#include "app/qt/form1.h"
#include "automation/call_bound.h"
#include "automation/dbus/dbus_lookup.h"
#include "platform/linux/journal.h"
#include "platform/linux/standard_descriptors.h"
#include "platform/user_number_format.h"

namespace {

// A desktop shell matches the window to its menu entry, and so to its icon,
// by the desktop file's name: on Wayland it is the window's app id. The
// window's own icon is the installed theme's, or the same one built in when
// no theme has it (a build that was never installed).
void identifyToTheDesktop()
{
    const QString desktopFile = QStringLiteral("org.kesmira.Kesmira");
    QGuiApplication::setDesktopFileName(desktopFile);
    QApplication::setWindowIcon(QIcon::fromTheme(desktopFile, QIcon(QStringLiteral(":/kesmira/kesmira.svg"))));
}

}  // namespace

int main(int argc, char* argv[])
{
    platform::keepStandardDescriptorsOpen();
    // --help, --version and a usage error are answered before anything
    // opens a display or a bus, so the toolkit sees only what was let through.
    if (const auto answer = app::answerCommandLine(app::argumentsAfterName(argc, argv)))
        return app::printAnswer(*answer);
    // Finding the runtime, or finding that there is none, takes no longer
    // than one call, counted from here.
    const auto startBound = std::chrono::steady_clock::now() + automation::kCallBound;
    if (const auto noDisplay = app::qt::endWithoutDisplay())
        return *noDisplay;
    app::qt::BusStart busStart(argv, startBound);
    QApplication application(argc, argv);
    identifyToTheDesktop();
    automation::dbus::DBusObjectLookup lookup(busStart.bus(), startBound);
    app::qt::MessageBoxDialogs dialogs;
    platform::Journal journal;
    app::qt::Form1 form(lookup, dialogs, platform::userNumberFormat(), journal);
    // Load runs from the event loop, not before it: until the loop has
    // started, the D-Bus connection that the toolkit opens for itself (on a
    // display, to find the accessibility bus) holds every message it is sent
    // instead of handling it, and anyone on the bus could fill it while Load
    // waits for the runtime.
    QTimer::singleShot(0, &form, [&] {
        busStart.toolkitStarted();
        try {
            form.Load();
        } catch (const app::ProgramEnd& end) {
            QCoreApplication::exit(exitStatus(end.exitCode));
            return;
        }
        QObject::connect(&form, &app::qt::Form1::ended, &application, &QCoreApplication::exit);
        form.show();
    });
    return application.exec();
}
