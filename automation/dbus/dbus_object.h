#pragma once

#include <QDBusMessage>
#include <QString>

#include "automation/object.h"

namespace automation::dbus {

// A late-bound object on the bus: a connection's unique name and an object
// path. Members are called by name, with no interface and no introspection.
class DBusObject : public Object {
public:
    DBusObject(QString uniqueName, QString path);

    Variant call(std::string_view member, const std::vector<Argument>& arguments) override;

private:
    Variant decodeReply(const QDBusMessage& reply, std::string_view member) const;

    QString uniqueName_;
    QString path_;
};

// Sends a call with NO_AUTO_START and a bounded wait, and maps a failed call
// to an automation Error. The reply is returned only when it is no error.
QDBusMessage callOnBus(QDBusMessage message);

}  // namespace automation::dbus
