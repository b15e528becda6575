#pragma once

#include "automation/call_bound.h"
#include "automation/dbus/bus_connection.h"
#include "automation/error.h"

namespace automation::dbus {

// Sends a call and waits for its reply within the bound, the call bound
// unless a shorter one is given, and maps a failed call to an automation
// Error. The reply is returned only when it is no error. `foundAs` is the
// well-known name the destination was found under, if any: when the
// destination has gone and another connection owns that name, the error
// says that the runtime was started anew.
unique_message callOnBus(BusConnection& bus, DBusMessage* call, std::chrono::milliseconds bound = kCallBound,
                         std::string_view foundAs = {});

// A new method call, or Error 438 when the member is no D-Bus member name:
// such a member cannot exist on any object.
unique_message newMethodCall(const std::string& destination, const std::string& path, const char* interface,
                             std::string_view member);

}  // namespace automation::dbus
