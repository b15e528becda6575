#include "automation/dbus/dbus_lookup.h"

#include <QDBusConnection>
#include <QDBusMessage>

#include "automation/dbus/bus_mapping.h"
#include "automation/dbus/dbus_object.h"

namespace automation::dbus {

DBusObjectLookup::DBusObjectLookup()
    : openBus_([] { (void)QDBusConnection::sessionBus().isConnected(); })
{
}

ObjectRef DBusObjectLookup::getActiveObject(std::string_view classId)
{
    const std::string busName = busNameForClassId(classId);
    QDBusMessage ask = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetNameOwner"));
    ask << QString::fromStdString(busName);
    // No owner raises here (NameHasNoOwner), which is the lookup's failure.
    const QDBusMessage reply = callOnBus(ask);
    const QString owner = reply.arguments().value(0).toString();
    return std::make_shared<DBusObject>(owner, QString::fromUtf8(kDocumentPath.data(),
                                                                 qsizetype(kDocumentPath.size())));
}

}  // namespace automation::dbus
