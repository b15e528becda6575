#pragma once

#include <dbus/dbus.h>

#include <string>

#include "automation/dbus/bus_owners.h"

namespace quendra_sim {

using automation::dbus::unique_message;

class Runtime;

// Serves the runtime on a connection. Registered as the fallback for "/", so
// that it answers every call itself: the document, the real-time DB, and
// UnknownObject for any other path. The interface field may be left out.
// Calls are answered where they are dispatched, on the serving thread.
class BusObject {
public:
    explicit BusObject(Runtime& runtime) : runtime_(runtime) {}

    // Registers it on the connection for every path; false when out of memory.
    bool registerOn(DBusConnection* connection);

private:
    static DBusHandlerResult dispatch(DBusConnection* connection, DBusMessage* message, void* self);

    unique_message answer(DBusMessage* call);
    unique_message answerDocument(DBusMessage* call);
    unique_message answerRealTimeDb(DBusMessage* call);
    unique_message answerIntrospect(DBusMessage* call) const;
    unique_message reject(DBusMessage* call, const char* errorName, const std::string& text);

    Runtime& runtime_;
};

}  // namespace quendra_sim
