#pragma once

#include <chrono>
#include <memory>
#include <optional>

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
    // On a connection opened before, for the program's start: every lookup
    // is done within one call's bound, counted from the first one, so that
    // the whole chain of class identifiers costs no more than one call,
    // however long the program took before it asked.
    explicit DBusObjectLookup(std::shared_ptr<BusConnection> bus);
    ~DBusObjectLookup() override;
    ObjectRef getActiveObject(std::string_view classId) override;

private:
    std::chrono::milliseconds bound();

    // Opened by the first lookup, unless given, and shared with every object
    // found.
    std::shared_ptr<BusConnection> bus_;
    // Whether the lookups share one bound, and its end once the first has
    // been asked.
    bool oneBound_ = false;
    std::optional<std::chrono::steady_clock::time_point> notPast_;
};

}  // namespace automation::dbus
