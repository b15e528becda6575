// Calls to the runtime against the cheapest round trip to the same process:
// org.freedesktop.DBus.Peer.Ping, sent through the same client path. Each
// figure's samples alternate with Ping samples, so machine noise hits both.
//   bench_calls [ROUNDS]   (quendra-sim must be serving on the session bus)
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>

#include "automation/dbus/bus_call.h"
#include "automation/dbus/bus_mapping.h"
#include "automation/dbus/dbus_lookup.h"
#include "bench/bench_table.h"
#include "exchange/variable_exchange.h"
#include "runtime_link/contract.h"

namespace {

constexpr int kBatch = 20;  // calls per sample
constexpr int kWarmUp = 200;

class BenchHost : public runtime_link::Host {
    void showInformation(std::string_view) override {}
    [[noreturn]] void endProgram(runtime_link::ExitCode) override { throw std::runtime_error("no runtime on the bus"); }
};

class Boxes : public exchange::TextFields {
public:
    exchange::TextField& field(std::string_view name) override { return boxes_[std::string(name)]; }

private:
    struct Box : exchange::TextField {
        std::string text() const override { return value; }
        void setText(std::string_view text) override { value = text; }
        std::string value;
    };
    std::map<std::string, Box> boxes_;
};

namespace bus = automation::dbus;

bus::unique_message methodCall(const std::string& destination, std::string_view path, const char* interface,
                               std::string_view member)
{
    return bus::newMethodCall(destination, std::string(path), interface, member);
}

std::string runtimeOwner(bus::BusConnection& connection)
{
    const std::string name = bus::busNameForClassId(runtime_link::kClassIds[0]);
    bus::unique_message ask = methodCall(std::string(bus::kBusName), bus::kBusPath, "org.freedesktop.DBus",
                                         "GetNameOwner");
    const char* text = name.c_str();
    dbus_message_append_args(ask.get(), DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID);
    const bus::unique_message reply = bus::callOnBus(connection, ask.get());
    const char* owner = "";
    dbus_message_get_args(reply.get(), nullptr, DBUS_TYPE_STRING, &owner, DBUS_TYPE_INVALID);
    return owner;
}

// Microseconds per call over one batch.
double timeBatch(const std::function<void()>& action)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kBatch; ++i)
        action();
    const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / kBatch;
}

struct Figure {
    const char* name;
    std::optional<double> goal;
    std::function<void()> action;
    std::vector<double> samples;
    std::vector<double> yardstick;
};

}  // namespace

int main(int argc, char* argv[])
{
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 300;
    const automation::NumberFormat format{".", ","};
    automation::dbus::DBusObjectLookup lookup;
    BenchHost host;
    runtime_link::RuntimeLink link(lookup, host, format);
    link.Attach();
    Boxes boxes;
    bus::BusConnection connection;
    const std::string owner = runtimeOwner(connection);
    const bus::unique_message ping = methodCall(owner, "/", "org.freedesktop.DBus.Peer", "Ping");
    const auto pingOnce = [&] { bus::callOnBus(connection, ping.get()); };
    // The same two calls as a read, sent bare: what the runtime's answers
    // cost beyond a Ping, before any of the panel's own work.
    const bus::unique_message bareDb = methodCall(owner, bus::kDocumentPath, nullptr, runtime_link::kGetRealTimeDB);
    const bus::unique_message bareGet =
        methodCall(owner, runtime_link::kRealTimeDbPath, nullptr, runtime_link::kGetVariableValue);
    const char* path = "VAR00001";
    dbus_message_append_args(bareGet.get(), DBUS_TYPE_STRING, &path, DBUS_TYPE_INVALID);
    const auto barePair = [&] {
        bus::callOnBus(connection, bareDb.get());
        bus::callOnBus(connection, bareGet.get());
    };

    std::vector<Figure> figures{
        {"RuntimeLink::ReadVariable", 2.2, [&] { link.ReadVariable("VAR00001"); }, {}, {}},
        {"RuntimeLink::WriteVariable", 2.2, [&] { link.WriteVariable("VAR00001", 12); }, {}, {}},
        {"ReadAll (four rows)", 8.8, [&] { exchange::ReadAll(link, boxes, format); }, {}, {}},
        {"two bare calls, as a read makes them", std::nullopt, barePair, {}, {}},
    };
    for (int i = 0; i < kWarmUp; ++i) {
        pingOnce();
        for (Figure& figure : figures)
            figure.action();
    }
    for (int round = 0; round < rounds; ++round) {
        for (Figure& figure : figures) {
            // Alternate which goes first, so that neither always follows the other.
            if (round % 2 == 0)
                figure.yardstick.push_back(timeBatch(pingOnce));
            figure.samples.push_back(timeBatch(figure.action));
            if (round % 2 != 0)
                figure.yardstick.push_back(timeBatch(pingOnce));
        }
    }
    for (const Figure& figure : figures)
        bench::printRatio(figure.name, figure.samples, figure.yardstick, figure.goal, "us");
    return 0;
}
