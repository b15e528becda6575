#include "automation/dbus/bus_call.h"

#include <initializer_list>
#include <new>
#include <string>

#include "automation/call_bound.h"
#include "automation/dbus/bus_mapping.h"
#include "automation/error.h"

namespace automation::dbus {
namespace {

constexpr std::string_view kErrorPrefix = "org.freedesktop.DBus.Error.";

bool isOneOf(std::string_view fault, std::initializer_list<std::string_view> names)
{
    for (std::string_view name : names)
        if (fault == name)
            return true;
    return false;
}

// True only when the bus says, in time, that the connection has no owner
// any more; a question it fails to answer proves nothing.
bool hasLeft(BusConnection& bus, const std::string& uniqueName)
{
    unique_message ask(dbus_message_new_method_call(kBusName.data(), kBusPath.data(), kBusName.data(), "NameHasOwner"));
    const char* name = uniqueName.c_str();
    if (!ask || !dbus_message_append_args(ask.get(), DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID))
        throw std::bad_alloc();
    const BusConnection::Exchange answer = bus.exchange(ask.get(), kFollowUpQuestionBound);
    dbus_bool_t owned = TRUE;
    return answer.outcome == BusConnection::Outcome::Answered &&
           dbus_message_get_type(answer.reply.get()) == DBUS_MESSAGE_TYPE_METHOD_RETURN &&
           dbus_message_get_args(answer.reply.get(), nullptr, DBUS_TYPE_BOOLEAN, &owned, DBUS_TYPE_INVALID) && !owned;
}

// True only when the bus says, in time, that a connection other than
// `uniqueName` now owns `name`.
bool ownedByAnother(BusConnection& bus, std::string_view name, const std::string& uniqueName)
{
    unique_message ask(dbus_message_new_method_call(kBusName.data(), kBusPath.data(), kBusName.data(), "GetNameOwner"));
    const std::string asked(name);
    const char* text = asked.c_str();
    if (!ask || !dbus_message_append_args(ask.get(), DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID))
        throw std::bad_alloc();
    const BusConnection::Exchange answer = bus.exchange(ask.get(), kFollowUpQuestionBound);
    const char* owner = nullptr;
    return answer.outcome == BusConnection::Outcome::Answered &&
           dbus_message_get_type(answer.reply.get()) == DBUS_MESSAGE_TYPE_METHOD_RETURN &&
           dbus_message_get_args(answer.reply.get(), nullptr, DBUS_TYPE_STRING, &owner, DBUS_TYPE_INVALID) &&
           uniqueName != owner;
}

// What the bus said the destination is: gone, or gone with a new runtime
// under the name it was found by.
Error goneOrStartedAnew(BusConnection& bus, const std::string& destination, std::string_view foundAs)
{
    if (!foundAs.empty() && ownedByAnother(bus, foundAs, destination))
        return errors::startedAnew();
    return errors::serverUnavailable();
}

Error timedOut(BusConnection& bus, const std::string& destination, const char* member, std::string_view foundAs)
{
    if (destination == kBusName) {
        // A bus that does not answer its own methods is of no further use:
        // it is no bus, and no runtime can be found on it.
        bus.giveUp();
        return errors::automationError(std::string("the session bus did not answer '") + member + "' within " +
                                       std::to_string(kCallBoundSeconds) + " seconds")
            .foundAs(Error::Finding::NotRunning);
    }
    if (hasLeft(bus, destination))
        return goneOrStartedAnew(bus, destination, foundAs).sentUnanswered();
    return errors::noAnswer(member);
}

std::string errorText(DBusMessage* reply)
{
    DBusMessageIter iter;
    if (!dbus_message_iter_init(reply, &iter) || dbus_message_iter_get_arg_type(&iter) != DBUS_TYPE_STRING)
        return {};
    const char* text = nullptr;
    dbus_message_iter_get_basic(&iter, &text);
    return text;
}

// An error reply, read by its name. Which peer sent it matters for the
// runtime gone: only the bus can say that a name has no owner, and a
// NoReply from the bus means the runtime left without answering, if the bus
// confirms it has gone. From the runtime these are just its own errors,
// numbered alike, while it still runs.
// Whether the call reached the runtime matters to a write: the bus does not
// deliver to a name that has no owner, so after ServiceUnknown or
// NameHasNoOwner the call went nowhere; a NoReply or a Disconnected from the
// bus comes after the call was delivered, and what it did is unknown.
Error errorOf(BusConnection& bus, DBusMessage* reply, const std::string& destination, std::string_view foundAs)
{
    const std::string name = dbus_message_get_error_name(reply) ? dbus_message_get_error_name(reply) : "";
    const std::string_view fault =
        std::string_view(name).starts_with(kErrorPrefix) ? std::string_view(name).substr(kErrorPrefix.size()) : "";
    const char* sender = dbus_message_get_sender(reply);
    const bool fromBus = sender && sender == kBusName;
    if (isOneOf(fault, {"UnknownMethod", "UnknownObject", "UnknownInterface"}))
        return errors::notSupported();
    const bool gone = isOneOf(fault, {"ServiceUnknown", "NameHasNoOwner", "Disconnected"});
    const Error refused = errors::automationError(name + ": " + errorText(reply));
    if (!fromBus)
        return gone ? errors::serverUnavailable().foundAs(Error::Finding::None) : refused;
    if (destination == kBusName)
        return gone ? errors::serverUnavailable() : refused;
    if (isOneOf(fault, {"ServiceUnknown", "NameHasNoOwner"}))
        return goneOrStartedAnew(bus, destination, foundAs);
    if (fault == "Disconnected")
        return errors::serverUnavailable().sentUnanswered();
    if (fault == "NoReply" && hasLeft(bus, destination))
        return goneOrStartedAnew(bus, destination, foundAs).sentUnanswered();
    return fault == "NoReply" ? refused.sentUnanswered() : refused;
}

}  // namespace

unique_message callOnBus(BusConnection& bus, DBusMessage* call, std::chrono::milliseconds bound,
                         std::string_view foundAs)
{
    const std::string destination = dbus_message_get_destination(call) ? dbus_message_get_destination(call) : "";
    BusConnection::Exchange answer = bus.exchange(call, bound);
    switch (answer.outcome) {
    case BusConnection::Outcome::NotSent: throw bus.lost() ? errors::busGone() : errors::serverUnavailable();
    case BusConnection::Outcome::Disconnected: throw errors::busGone().sentUnanswered();
    case BusConnection::Outcome::TimedOut: throw timedOut(bus, destination, dbus_message_get_member(call), foundAs);
    case BusConnection::Outcome::Answered: break;
    }
    if (dbus_message_get_type(answer.reply.get()) == DBUS_MESSAGE_TYPE_ERROR)
        throw errorOf(bus, answer.reply.get(), destination, foundAs);
    return std::move(answer.reply);
}

unique_message newMethodCall(const std::string& destination, const std::string& path, const char* interface,
                             std::string_view member)
{
    const std::string name(member);
    if (name.find('\0') != std::string::npos || !dbus_validate_member(name.c_str(), nullptr))
        throw errors::notSupported();
    unique_message call(dbus_message_new_method_call(destination.c_str(), path.c_str(), interface, name.c_str()));
    if (!call)
        throw std::bad_alloc();
    return call;
}

}  // namespace automation::dbus
