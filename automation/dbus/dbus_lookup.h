#pragma once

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
    ~DBusObjectLookup() override;
    ObjectRef getActiveObject(std::string_view classId) override;

private:
    // Opened by the first lookup, and shared with every object found.
    std::shared_ptr<BusConnection> bus_;
};

}  // namespace automation::dbus
