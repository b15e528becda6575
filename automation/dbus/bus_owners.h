#pragma once

#include <dbus/dbus.h>

#include <memory>

namespace automation::dbus {

// Owners for libdbus's reference-counted objects: one reference each,
// dropped on destruction. The panel's backend and the stand-in share them.
template <auto unref>
struct DBusUnref {
    template <typename T>
    void operator()(T* object) const noexcept
    {
        unref(object);
    }
};

using unique_message = std::unique_ptr<DBusMessage, DBusUnref<dbus_message_unref>>;

// A private connection is closed before its last reference goes, as libdbus
// asks; nobody else shares it.
inline void closePrivate(DBusConnection* connection) noexcept
{
    dbus_connection_close(connection);
    dbus_connection_unref(connection);
}

using unique_private_connection = std::unique_ptr<DBusConnection, DBusUnref<closePrivate>>;

}  // namespace automation::dbus
