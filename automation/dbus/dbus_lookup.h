#pragma once

#include <thread>

#include "automation/object.h"

namespace automation::dbus {

// The active-object lookup on the user's session bus: the runtime that owns
// the bus name of a class identifier right now. The object it gives is bound
// to that owner's unique connection, so a runtime that has restarted since
// is a different object, and the old reference fails.
class DBusObjectLookup : public ActiveObjectLookup {
public:
    DBusObjectLookup();
    ObjectRef getActiveObject(std::string_view classId) override;

private:
    // Opens the session bus connection while the program builds its window,
    // so that the first lookup finds it open instead of waiting for it.
    std::jthread openBus_;
};

}  // namespace automation::dbus
