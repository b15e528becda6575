/*
 * Gives libdbus calls an error, through get(), that is already initialised, as they require, and
 * that lives as long as its scope.
 */
#pragma once

#include <dbus/dbus.h>

namespace automation::dbus {

// Frees what a DBusError holds, if anything.
class BusError {
public:
    BusError() { dbus_error_init(&error_); }
    ~BusError() { dbus_error_free(&error_); }
    // A copy would free the same message text a second time.
    BusError(const BusError&) = delete;
    BusError& operator=(const BusError&) = delete;

    DBusError* get() { return &error_; }
    bool isSet() const { return dbus_error_is_set(&error_) != 0; }
    const char* message() const { return error_.message ? error_.message : "unknown error"; }

private:
    DBusError error_;
};

}  // namespace automation::dbus
