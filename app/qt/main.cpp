#include <QApplication>

#include "app/qt/dialogs.h"
#include "app/qt/form1.h"
#include "automation/dbus/dbus_lookup.h"
#include "platform/user_number_format.h"

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    automation::dbus::DBusObjectLookup lookup;
    app::MessageBoxDialogs dialogs;
    app::Form1 form(lookup, dialogs, platform::userNumberFormat());
    try {
        form.Load();
    } catch (const app::ProgramEnd& end) {
        return exitStatus(end.exitCode);
    }
    QObject::connect(&form, &app::Form1::ended, &application, &QCoreApplication::exit);
    form.show();
    return application.exec();
}
