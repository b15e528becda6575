#pragma once

#include <memory>
#include <string>

#include "automation/object.h"

namespace automation::dbus {

class BusConnection;

// A late-bound object on the bus: a connection's unique name and an object
// path. Members are called by name, with no interface and no introspection.
class DBusObject : public Object {
public:
    DBusObject(std::shared_ptr<BusConnection> bus, std::string uniqueName, std::string path);

    Variant call(std::string_view member, const std::vector<Argument>& arguments) override;
    std::string location() const override { return uniqueName_; }

private:
    std::shared_ptr<BusConnection> bus_;
    std::string uniqueName_;
    std::string path_;
};

}  // namespace automation::dbus
