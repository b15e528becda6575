#include "automation/dbus/accessibility_bus.h"

#include <cstdlib>
#include <new>
#include <optional>
#include <string>
#include <string_view>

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

Answer textOf(const BusConnection::Exchange& answer)
{
    if (answer.outcome != BusConnection::Outcome::Answered)
        return {};
    const char* text = nullptr;
    if (dbus_message_get_type(answer.reply.get()) != DBUS_MESSAGE_TYPE_METHOD_RETURN ||
        !dbus_message_get_args(answer.reply.get(), nullptr, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID))
        return {true, std::nullopt};
    return {true, text};
}

// Who owns the launcher's name. Its owner's answers come from that unique
// name, not from the one it owns.
unique_message launcherQuestion()
{
    unique_message ask = newCall(kBusName.data(), kBusPath.data(), kBusName.data(), "GetNameOwner");
    const char* name = kLauncherName;
    if (!dbus_message_append_args(ask.get(), DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID))
        throw std::bad_alloc();
    return ask;
}

// Whether the launcher says that accessibility is on (a screen reader, or
// any assistive technology, runs), which is when the bridge connects to the
// accessibility bus; nothing when it does not answer in time. The bridge
// asks the same, unless it is always on.
std::optional<bool> accessibilityOn(BusConnection& session, const std::string& owner, std::chrono::milliseconds bound)
{
    unique_message ask = newCall(owner.c_str(), kLauncherPath, "org.freedesktop.DBus.Properties", "GetAll");
    const char* interface = "org.a11y.Status";
    if (!dbus_message_append_args(ask.get(), DBUS_TYPE_STRING, &interface, DBUS_TYPE_INVALID))
        throw std::bad_alloc();
    const BusConnection::Exchange answer = session.exchange(ask.get(), bound);
    if (answer.outcome != BusConnection::Outcome::Answered)
        return std::nullopt;
    DBusMessageIter properties;
    if (dbus_message_get_type(answer.reply.get()) != DBUS_MESSAGE_TYPE_METHOD_RETURN ||
        !dbus_message_iter_init(answer.reply.get(), &properties) ||
        dbus_message_iter_get_arg_type(&properties) != DBUS_TYPE_ARRAY)
        return true;  // a launcher of another kind: the bridge may still connect
    DBusMessageIter entry;
    for (dbus_message_iter_recurse(&properties, &entry); dbus_message_iter_get_arg_type(&entry) == DBUS_TYPE_DICT_ENTRY;
         dbus_message_iter_next(&entry)) {
        DBusMessageIter field, value;
        dbus_message_iter_recurse(&entry, &field);
        const char* name = nullptr;
        dbus_message_iter_get_basic(&field, &name);
        dbus_message_iter_next(&field);
        dbus_message_iter_recurse(&field, &value);
        dbus_bool_t on = FALSE;
        if (dbus_message_iter_get_arg_type(&value) == DBUS_TYPE_BOOLEAN) {
            dbus_message_iter_get_basic(&value, &on);
            if (on && (std::string_view(name) == "IsEnabled" || std::string_view(name) == "ScreenReaderEnabled"))
                return true;
        }
    }
    return false;
}

// From the launcher's unique name on, when the bus gave one in time.
bool launcherAnswers(BusConnection& session, const std::optional<std::string>& owner, bool alwaysOn,
                     std::chrono::milliseconds bound)
{
    // A session bus that does not answer here is no fault of the
    // accessibility bus: the start's watchdog finds it.
    if (!owner || !dbus_validate_bus_name(owner->c_str(), nullptr))
        return true;
    if (!alwaysOn) {
        const std::optional<bool> on = accessibilityOn(session, *owner, bound);
        if (!on || !*on)
            return on.has_value();
    }
    unique_message ask = newCall(owner->c_str(), kLauncherPath, kLauncherName, "GetAddress");
    const Answer address = textOf(session.exchange(ask.get(), bound));
    // An error, or no address, is what the bridge takes for no accessibility.
    return address.answered && (!address.text || address.text->empty() || answersAt(*address.text, bound));
}

const char* setAddress()
{
    const char* set = std::getenv("AT_SPI_BUS_ADDRESS");
    return set && *set ? set : nullptr;
}

}  // namespace

bool accessibilityBusAnswers(BusConnection* session, bool alwaysOn, std::chrono::milliseconds bound)
{
    if (const char* set = setAddress())
        return answersAt(set, bound);
    if (!session || !session->connect(Clock::now()))
        return true;
    const unique_message ask = launcherQuestion();
    return launcherAnswers(*session, textOf(session->exchange(ask.get(), bound)).text, alwaysOn, bound);
}

SessionStart connectCheckingAccessibility(BusConnection& session, Clock::time_point deadline, bool alwaysOn,
                                          std::chrono::milliseconds bound)
{
    if (const char* set = setAddress()) {
        const bool connected = session.connect(deadline);
        return {connected, answersAt(set, bound)};
    }
    const unique_message ask = launcherQuestion();
    std::uint32_t serial = 0;
    if (!session.connect(deadline, ask.get(), serial))
        return {false, true};
    if (serial == 0)  // opened before: asked as on any open connection
        return {true, accessibilityBusAnswers(&session, alwaysOn, bound)};
    return {true,
            launcherAnswers(session, textOf(session.answerTo(serial, kBusName.data(), bound)).text, alwaysOn, bound)};
}

}  // namespace automation::dbus
