#include "automation/dbus/accessibility_bus.h"

#include <cstdlib>
#include <new>
#include <optional>
#include <string>

#include "automation/dbus/bus_connection.h"

namespace automation::dbus {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kLauncherName = "org.a11y.Bus";
constexpr const char* kLauncherPath = "/org/a11y/bus";

bool answersAt(const std::string& address, std::chrono::milliseconds bound)
{
    BusConnection probe(address);
    return probe.connect(Clock::now() + bound);
}

unique_message newCall(const char* destination, const char* path, const char* interface, const char* member)
{
    unique_message call(dbus_message_new_method_call(destination, path, interface, member));
    if (!call)
        throw std::bad_alloc();
    return call;
}

struct Answer {
    bool answered = false;
    // The one string that a method return carries, if it carries one; an
    // error's text is none.
    std::optional<std::string> text;
};

Answer answerTo(BusConnection& bus, DBusMessage* call, std::chrono::milliseconds bound)
{
    const BusConnection::Exchange answer = bus.exchange(call, bound);
    if (answer.outcome != BusConnection::Outcome::Answered)
        return {};
    const char* text = nullptr;
    if (dbus_message_get_type(answer.reply.get()) != DBUS_MESSAGE_TYPE_METHOD_RETURN ||
        !dbus_message_get_args(answer.reply.get(), nullptr, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID))
        return {true, std::nullopt};
    return {true, text};
}

// The launcher's unique name, when the bus says in time that it runs: its
// answers come from that name, not from the one it owns.
std::optional<std::string> launcher(BusConnection& session, std::chrono::milliseconds bound)
{
    unique_message ask = newCall(kBusName.data(), kBusPath.data(), kBusName.data(), "GetNameOwner");
    const char* name = kLauncherName;
    if (!dbus_message_append_args(ask.get(), DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID))
        throw std::bad_alloc();
    return answerTo(session, ask.get(), bound).text;
}

}  // namespace

bool accessibilityBusAnswers(BusConnection* session, std::chrono::milliseconds bound)
{
    if (const char* set = std::getenv("AT_SPI_BUS_ADDRESS"); set && *set)
        return answersAt(set, bound);
    // A session bus that does not answer here is no fault of the
    // accessibility bus: the start's watchdog finds it.
    if (!session || !session->connect(Clock::now()))
        return true;
    const std::optional<std::string> owner = launcher(*session, bound);
    if (!owner || !dbus_validate_bus_name(owner->c_str(), nullptr))
        return true;
    unique_message ask = newCall(owner->c_str(), kLauncherPath, kLauncherName, "GetAddress");
    const Answer address = answerTo(*session, ask.get(), bound);
    // An error, or no address, is what the bridge takes for no accessibility.
    return address.answered && (!address.text || address.text->empty() || answersAt(*address.text, bound));
}

}  // namespace automation::dbus
