// quendra-sim on Linux: the shared core served on the session bus with
// libdbus, on one thread. Calls are read, answered and written where they
// arrive, with no hop to another thread and no toolkit in between.
#include <dbus/dbus.h>
#include <poll.h>

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "automation/dbus/bus_error.h"
#include "automation/dbus/bus_mapping.h"
#include "automation/dbus/bus_owners.h"
#include "platform/linux/standard_descriptors.h"
#include "platform/utf8.h"
#include "quendra_sim/bus_object.h"
#include "quendra_sim/program.h"
#include "quendra_sim/runtime.h"
#include "quendra_sim/stop_signals.h"

namespace {

// The bus carries UTF-8 only; a byte that is not is replaced, as it would be
// for any text in a UTF-8 locale.
std::vector<std::string> arguments(int argc, char** argv)
{
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.push_back(platform::withValidUtf8(argv[i]));
    return args;
}

// A private connection, so that nothing else in the process shares or
// closes it, and one that does not end the process when the bus goes.
automation::dbus::unique_private_connection sessionBus(automation::dbus::BusError& error)
{
    automation::dbus::unique_private_connection bus(dbus_bus_get_private(DBUS_BUS_SESSION, error.get()));
    if (bus)
        dbus_connection_set_exit_on_disconnect(bus.get(), FALSE);
    return bus;
}

// Asks for the name, never queued and never given up to another process.
bool requestName(DBusConnection* bus, const std::string& name, int& exitCode)
{
    automation::dbus::BusError error;
    const int result = dbus_bus_request_name(bus, name.c_str(), DBUS_NAME_FLAG_DO_NOT_QUEUE, error.get());
    if (error.isSet())
        exitCode = quendra_sim::complain("cannot request the bus name " + name + ": " + error.message());
    else if (result != DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER)
        exitCode = quendra_sim::complain("the bus name " + name + " is already owned by another process");
    return !error.isSet() && result == DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER;
}

// Answers everything that has come in, writes the answers out, then waits
// for more or for a stop signal. False when the bus connection was lost.
bool serveUntilStopped(DBusConnection* bus, int stopFd)
{
    int busFd = -1;
    dbus_connection_get_unix_fd(bus, &busFd);
    for (;;) {
        while (dbus_connection_dispatch(bus) == DBUS_DISPATCH_DATA_REMAINS) {
        }
        dbus_connection_flush(bus);
        if (!dbus_connection_get_is_connected(bus))
            return false;
        pollfd watch[] = {{busFd, POLLIN, 0}, {stopFd, POLLIN, 0}};
        if (::poll(watch, stopFd < 0 ? 1 : 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (watch[1].revents != 0)
            return true;
        if (watch[0].revents != 0)
            dbus_connection_read_write(bus, 0);
    }
}

int serve(quendra_sim::Options options)
{
    const quendra_sim::StopSignals stopSignals;
    automation::dbus::BusError error;
    const automation::dbus::unique_private_connection bus = sessionBus(error);
    if (!bus)
        return quendra_sim::complain(std::string("no session bus: ") + error.message());
    const std::string name = automation::dbus::busNameForClassId(options.classId);
    const int holdFirstWriteMs = options.holdFirstWriteMs;
    quendra_sim::Runtime runtime(std::move(options), quendra_sim::HeldFirstWrite(holdFirstWriteMs));
    quendra_sim::BusObject object(runtime);
    if (!object.registerOn(bus.get()))
        return quendra_sim::complain("cannot register the objects on the bus");
    int exitCode = 0;
    if (!requestName(bus.get(), name, exitCode))
        return exitCode;
    runtime.reportReady(name);
    if (!serveUntilStopped(bus.get(), stopSignals.fd()))
        return quendra_sim::complain("the session bus connection was lost");
    automation::dbus::BusError released;
    dbus_bus_release_name(bus.get(), name.c_str(), released.get());
    dbus_connection_flush(bus.get());
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    platform::keepStandardDescriptorsOpen();
    int exitCode = 0;
    std::optional<quendra_sim::Options> options = quendra_sim::optionsOrExit(arguments(argc, argv), exitCode);
    if (!options)
        return exitCode;
    return serve(std::move(*options));
}
