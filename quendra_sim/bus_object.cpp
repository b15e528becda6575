/*
 * Answers the simulated runtime's D-Bus method calls through libdbus. The library hands each
 * message to dispatch, which passes method calls to answer; that picks a handler by object path,
 * or introspects a parent node, or refuses. A handler matches interface and member first, then the
 * signature, and only then reads arguments and calls the runtime. The reply comes back as an owned
 * message that dispatch alone sends; an empty one stands for a lack of memory.
 */
#include "quendra_sim/bus_object.h"

#include <cstring>
#include <string_view>

#include "automation/dbus/bus_mapping.h"
#include "quendra_sim/runtime.h"
#include "quendra_sim/wire_value.h"
#include "runtime_link/contract.h"

namespace quendra_sim {
namespace {

namespace contract = automation::dbus;

constexpr std::string_view kIntrospectable = "org.freedesktop.DBus.Introspectable";

// libdbus returns null for a header field that the message lacks. A string_view must not be built
// from null, so an absent field turns into empty text, which matches no member or path.
std::string_view orEmpty(const char* text) { return text ? std::string_view(text) : std::string_view(); }

std::string_view memberOf(DBusMessage* call) { return orEmpty(dbus_message_get_member(call)); }
std::string_view pathOf(DBusMessage* call) { return orEmpty(dbus_message_get_path(call)); }
std::string_view signatureOf(DBusMessage* call) { return orEmpty(dbus_message_get_signature(call)); }

// Late binding: a call without an interface finds the member by name alone.
bool addressed(DBusMessage* call, std::string_view interface)
{
    const char* named = dbus_message_get_interface(call);
    return !named || interface == named;
}

bool isIntrospect(DBusMessage* call) { return memberOf(call) == "Introspect" && addressed(call, kIntrospectable); }

// `in` is finished argument markup, while `out` is just a type code such as "s". An argument
// without a direction counts as input in a method. Nothing is escaped here, so the names must hold
// no XML special characters.
std::string methodXml(std::string_view name, std::string_view in, std::string_view out)
{
    return R"(<method name=")" + std::string(name) + R"(">)" + std::string(in) + R"(<arg direction="out" type=")" +
           std::string(out) + R"("/></method>)";
}

std::string interfaceXml(std::string_view name, const std::string& methods)
{
    return R"(<interface name=")" + std::string(name) + R"(">)" + methods + "</interface>";
}

// Child names are relative to the node asked about, so a client walks from "/" to Quendra and on
// to its two children. An empty result also tells answer() that the path is not a parent node.
std::string childrenXml(std::string_view path)
{
    if (path == "/")
        return R"(<node name="Quendra"/>)";
    if (path == "/Quendra")
        return R"(<node name="Document"/><node name="RealTimeDB"/>)";
    return {};
}

// The argument types announced here repeat the signatures that the handlers demand: nothing for
// the document's member, "s" for a read, "sn" for a write. Change both places together.
std::string interfacesXml(std::string_view path)
{
    if (path == contract::kDocumentPath)
        return interfaceXml(contract::kDocumentInterface, methodXml(runtime_link::kGetRealTimeDB, "", "o"));
    if (path == runtime_link::kRealTimeDbPath)
        return interfaceXml(contract::kRealTimeDbInterface,
                            methodXml(runtime_link::kGetVariableValue, R"(<arg name="path" type="s"/>)", "v") +
                                methodXml(runtime_link::kSetVariableValue,
                                          R"(<arg name="path" type="s"/><arg name="value" type="n"/>)", "v"));
    return {};
}

unique_message replyWithText(DBusMessage* call, int type, const std::string& text)
{
    unique_message reply(dbus_message_new_method_return(call));
    // libdbus takes a basic value by its address, so text goes in as a pointer to the char
    // pointer, for a string and an object path alike.
    const char* data = text.c_str();
    // A failed append leaves the message unusable. Dropping it gives the caller the same empty
    // result as a reply that could not be created.
    if (reply && !dbus_message_append_args(reply.get(), type, &data, DBUS_TYPE_INVALID))
        reply.reset();
    return reply;
}

unique_message replyWithValue(DBusMessage* call, const Value& value)
{
    unique_message reply(dbus_message_new_method_return(call));
    DBusMessageIter args;
    if (!reply)
        return reply;
    dbus_message_iter_init_append(reply.get(), &args);
    // The partly filled reply is abandoned, and the client gets an error built afresh from the
    // call.
    if (!appendVariant(args, value))
        return unique_message(dbus_message_new_error(call, DBUS_ERROR_NOT_SUPPORTED, "The value has no D-Bus form"));
    return reply;
}

// The arguments of a call whose signature has been checked: a text first,
// then for a write its 16-bit value.
struct VariableArgs {
    // Points into the message's own memory, so it is valid only while the call is alive.
    std::string_view path;
    // Stays 0 for a read, which has no second argument.
    std::int16_t value = 0;
};

// Call only after the signature has matched "s" or "sn". The iterator writes as many bytes as the
// argument's real type has, whatever the target, so a wider second argument would overrun the
// 16-bit field.
VariableArgs variableArgs(DBusMessage* call)
{
    VariableArgs args;
    DBusMessageIter it;
    dbus_message_iter_init(call, &it);
    const char* path = nullptr;
    dbus_message_iter_get_basic(&it, &path);
    args.path = orEmpty(path);
    if (dbus_message_iter_next(&it))
        dbus_message_iter_get_basic(&it, &args.value);
    return args;
}

}  // namespace

bool BusObject::registerOn(DBusConnection* connection)
{
    static const DBusObjectPathVTable table = {nullptr, &BusObject::dispatch, nullptr, nullptr, nullptr, nullptr};
    // The connection keeps `this` as a raw pointer and gives it back to dispatch as `self`, so the
    // object must stay in place while it is registered. The table's empty first entry means that
    // no notice comes when the registration ends.
    return dbus_connection_register_fallback(connection, "/", &table, this);
}

DBusHandlerResult BusObject::dispatch(DBusConnection* connection, DBusMessage* message, void* self)
{
    // Signals and replies are left to the connection's other handlers.
    if (dbus_message_get_type(message) != DBUS_MESSAGE_TYPE_METHOD_CALL)
        return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    const unique_message reply = static_cast<BusObject*>(self)->answer(message);
    // Tells libdbus to dispatch the same message again later, when there may be memory for a
    // reply.
    if (!reply)
        return DBUS_HANDLER_RESULT_NEED_MEMORY;
    // A caller may flag that it wants no reply. The call has been carried out by then all the
    // same; only the sending is skipped.
    if (!dbus_message_get_no_reply(message))
        dbus_connection_send(connection, reply.get(), nullptr);
    return DBUS_HANDLER_RESULT_HANDLED;
}

unique_message BusObject::answer(DBusMessage* call)
{
    const std::string_view path = pathOf(call);
    if (path == contract::kDocumentPath)
        return answerDocument(call);
    if (path == runtime_link::kRealTimeDbPath)
        return answerRealTimeDb(call);
    // Parent nodes answer introspection and nothing else: Introspect on "/" succeeds, while
    // GetRealTimeDB on "/" falls through to UnknownObject.
    if (isIntrospect(call) && !childrenXml(path).empty())
        return answerIntrospect(call);
    return reject(call, DBUS_ERROR_UNKNOWN_OBJECT, "No object at path " + std::string(path));
}

unique_message BusObject::answerDocument(DBusMessage* call)
{
    if (isIntrospect(call))
        return answerIntrospect(call);
    const std::string_view member = memberOf(call);
    if (!addressed(call, contract::kDocumentInterface) || member != runtime_link::kGetRealTimeDB)
        return reject(call, DBUS_ERROR_UNKNOWN_METHOD,
                      "No method " + std::string(member) + " on " + std::string(pathOf(call)));
    if (!signatureOf(call).empty())
        return reject(call, DBUS_ERROR_INVALID_ARGS,
                      "GetRealTimeDB takes no arguments, not (" + std::string(signatureOf(call)) + ")");
    // Sent as an object path, not a string, to match the "o" in the introspection data; the
    // runtime's text must therefore be a well-formed path.
    return replyWithText(call, DBUS_TYPE_OBJECT_PATH, runtime_.getRealTimeDb());
}

unique_message BusObject::answerRealTimeDb(DBusMessage* call)
{
    if (isIntrospect(call))
        return answerIntrospect(call);
    const std::string_view member = memberOf(call);
    const bool get = member == runtime_link::kGetVariableValue;
    const bool set = member == runtime_link::kSetVariableValue;
    if (!addressed(call, contract::kRealTimeDbInterface) || !(get || set))
        return reject(call, DBUS_ERROR_UNKNOWN_METHOD,
                      "No method " + std::string(member) + " on " + std::string(pathOf(call)));
    const std::string_view expected = get ? "s" : "sn";
    // The match is exact, with no conversion: a write with a 32-bit integer arrives as "si" and is
    // refused, not narrowed. variableArgs relies on this check.
    if (signatureOf(call) != expected)
        return reject(call, DBUS_ERROR_INVALID_ARGS,
                      std::string(member) + " takes (" + std::string(expected) + "), not (" +
                          std::string(signatureOf(call)) + ")");
    const VariableArgs args = variableArgs(call);
    // A fault comes from a call that the runtime did see, so it becomes an error reply directly
    // and does not pass through reject().
    try {
        return replyWithValue(
            call, get ? runtime_.getVariableValue(args.path) : runtime_.setVariableValue(args.path, args.value));
    } catch (const Fault& fault) {
        return unique_message(dbus_message_new_error(call, fault.errorName.c_str(), fault.message.c_str()));
    }
}

unique_message BusObject::answerIntrospect(DBusMessage* call) const
{
    const std::string_view path = pathOf(call);
    // The two helpers return empty text where they do not apply, so one template serves parent
    // nodes and objects alike.
    const std::string xml =
        "<!DOCTYPE node PUBLIC \"-//freedesktop//DTD D-BUS Object Introspection "
        "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/introspect.dtd\">\n"
        "<node>" +
        interfaceXml(kIntrospectable, methodXml("Introspect", "", "s")) + interfacesXml(path) + childrenXml(path) +
        "</node>\n";
    return replyWithText(call, DBUS_TYPE_STRING, xml);
}

// For calls refused before they reach the runtime: it is told the member and the error name, while
// the longer text goes to the client only.
unique_message BusObject::reject(DBusMessage* call, const char* errorName, const std::string& text)
{
    runtime_.reportRejected(memberOf(call), errorName);
    return unique_message(dbus_message_new_error(call, errorName, text.c_str()));
}

}  // namespace quendra_sim
