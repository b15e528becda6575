#pragma once

#include <chrono>
#include <memory>

#include "automation/object.h"

namespace automation::dbus {

class BusConnection;

// The active-object lookup on the user's session bus: the runtime that owns
// the bus name of a class identifier right now. The object it gives is bound
// to that owner's unique connection, so a runtime that has restarted since
// is a different object, and the old reference fails.
class DBusObjectLookup : public ActiveObjectLookup {
public:
    DBusObjectLookup();
    // On a connection opened before, and with every lookup done by
    // `notPast`: the start of the program as a whole keeps to one bound,
    // however much of it the connection has taken.
    DBusObjectLookup(std::shared_ptr<BusConnection> bus, std::chrono::steady_clock::time_point notPast);
    ~DBusObjectLookup() override;
    ObjectRef getActiveObject(std::string_view classId) override;

private:
    std::chrono::milliseconds bound() const;

    // Opened by the first lookup, unless given, and shared with every object
    // found.
    std::shared_ptr<BusConnection> bus_;
    std::chrono::steady_clock::time_point notPast_ = std::chrono::steady_clock::time_point::max();
};

}  // namespace automation::dbus
