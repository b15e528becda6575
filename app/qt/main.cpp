#include <QApplication>
#include <QTimer>
#include <chrono>

#include "app/qt/bus_start.h"
#include "app/qt/dialogs.h"
#include "app/qt/display_check.h"
#include "app/qt/form1.h"
#include "automation/dbus/dbus_lookup.h"
#include "automation/error.h"
#include "platform/linux/standard_descriptors.h"
#include "platform/user_number_format.h"

int main(int argc, char* argv[])
{
    platform::keepStandardDescriptorsOpen();
    // Finding the runtime, or finding that there is none, takes no longer
    // than one call, counted from here.
    const auto startBound =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(automation::errors::kCallTimeoutMs);
    if (const auto noDisplay = app::qt::endWithoutDisplay())
        return *noDisplay;
    app::qt::BusStart busStart(argv, startBound);
    QApplication application(argc, argv);
    automation::dbus::DBusObjectLookup lookup(busStart.bus(), startBound);
    app::qt::MessageBoxDialogs dialogs;
    app::qt::Form1 form(lookup, dialogs, platform::userNumberFormat());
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
