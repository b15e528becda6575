/*
 * Turns a class identifier into a bus name, asks the bus which connection owns it, and wraps that
 * owner in an object that shares this lookup's connection. Failure is thrown as an Error, so the
 * result is never null.
 */
#include "automation/dbus/dbus_lookup.h"

#include <algorithm>
#include <new>
#include <utility>

#include "automation/dbus/bus_call.h"
#include "automation/dbus/bus_mapping.h"
#include "automation/dbus/dbus_object.h"
#include "automation/error.h"

namespace automation::dbus {

DBusObjectLookup::DBusObjectLookup() : bus_(std::make_shared<BusConnection>()) {}

DBusObjectLookup::DBusObjectLookup(std::shared_ptr<BusConnection> bus) : bus_(std::move(bus)), oneBound_(true) {}

DBusObjectLookup::~DBusObjectLookup() = default;

ObjectRef DBusObjectLookup::getActiveObject(std::string_view classId)
{
    const std::string busName = busNameForClassId(classId);
    unique_message ask = newMethodCall(std::string(kBusName), std::string(kBusPath), kBusName.data(), "GetNameOwner");
    const char* name = busName.c_str();
    // An identifier with no dot, such as "Quendra", ends here, since a bus name needs two
    // elements.
    if (!dbus_validate_bus_name(name, nullptr))
        throw errors::serverUnavailable();  // no runtime can own a name the bus would refuse
    if (!dbus_message_append_args(ask.get(), DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID))
        throw std::bad_alloc();
    // No owner raises here (NameHasNoOwner), which is the lookup's failure.
    const unique_message reply = callOnBus(*bus_, ask.get(), bound());
    const char* owner = nullptr;
    // The owner becomes the destination of the object's calls, so it must be a valid name. It
    // points into the reply, which must outlive its use below.
    if (!dbus_message_get_args(reply.get(), nullptr, DBUS_TYPE_STRING, &owner, DBUS_TYPE_INVALID) ||
        !dbus_validate_bus_name(owner, nullptr))
        throw errors::serverUnavailable();
    return std::make_shared<DBusObject>(bus_, owner, std::string(kDocumentPath));
}

std::chrono::milliseconds DBusObjectLookup::bound()
{
    if (!oneBound_)
        return kCallBound;
    const auto now = std::chrono::steady_clock::now();
    if (!notPast_)
        notPast_ = now + kCallBound;
    // Rounded down so as not to overrun the shared end: 1.7 ms left gives 1 ms, and a spent bound
    // gives zero.
    return std::max(std::chrono::milliseconds::zero(), std::chrono::floor<std::chrono::milliseconds>(*notPast_ - now));
}

}  // namespace automation::dbus
