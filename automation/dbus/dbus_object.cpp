#include "automation/dbus/dbus_object.h"

#include <limits>
#include <new>

#include "automation/dbus/bus_call.h"
#include "automation/error.h"

namespace automation::dbus {
namespace {

// Text travels as a D-Bus string, which is UTF-8 with no NUL in it; any
// other text would arrive changed or cut, so it is not sent at all.
void appendText(DBusMessageIter& iter, const std::string& text)
{
    if (text.find('\0') != std::string::npos || !dbus_validate_utf8(text.c_str(), nullptr))
        throw errors::typeMismatch("a text that is no valid UTF-8 cannot be passed to the runtime");
    const char* data = text.c_str();
    if (!dbus_message_iter_append_basic(&iter, DBUS_TYPE_STRING, &data))
        throw std::bad_alloc();
}

template <typename T>
void appendBasic(DBusMessageIter& iter, int type, T value)
{
    if (!dbus_message_iter_append_basic(&iter, type, &value))
        throw std::bad_alloc();
}

// The bus has no references: a by-reference argument travels as its value.
void appendArgument(DBusMessageIter& iter, const Variant& value)
{
    if (auto* v = std::get_if<bool>(&value))
        return appendBasic(iter, DBUS_TYPE_BOOLEAN, dbus_bool_t(*v ? TRUE : FALSE));
    if (auto* v = std::get_if<std::int16_t>(&value))
        return appendBasic(iter, DBUS_TYPE_INT16, dbus_int16_t(*v));
    if (auto* v = std::get_if<std::int32_t>(&value))
        return appendBasic(iter, DBUS_TYPE_INT32, dbus_int32_t(*v));
    if (auto* v = std::get_if<std::int64_t>(&value))
        return appendBasic(iter, DBUS_TYPE_INT64, dbus_int64_t(*v));
    if (auto* v = std::get_if<double>(&value))
        return appendBasic(iter, DBUS_TYPE_DOUBLE, *v);
    if (auto* v = std::get_if<std::string>(&value))
        return appendText(iter, *v);
    throw errors::typeMismatch(std::string("a value of kind ") + kindName(value) + " cannot be passed to the runtime");
}

template <typename T>
T basicOf(DBusMessageIter& iter)
{
    T value{};
    dbus_message_iter_get_basic(&iter, &value);
    return value;
}

std::string signatureOf(DBusMessageIter& iter)
{
    char* signature = dbus_message_iter_get_signature(&iter);
    if (!signature)
        throw std::bad_alloc();
    std::string text = signature;
    dbus_free(signature);
    return text;
}

// An answer has come back, so the call was carried out; only the answer
// cannot be taken.
Error notUnderstood(Error error) { return error.foundAs(Error::Finding::AnswerNotUnderstood); }

Error noAutomationValue(std::string_view member, const std::string& signature)
{
    return notUnderstood(errors::typeMismatch("the runtime answered '" + std::string(member) +
                                              "' with a value of D-Bus type '" + signature +
                                              "', which has no automation value"));
}

// The connection an object reference in an answer lives on.
struct Where {
    const std::shared_ptr<BusConnection>& bus;
    const std::string& uniqueName;
    const std::string& foundAs;
};

Variant decodeValue(DBusMessageIter& iter, std::string_view member, const Where& where)
{
    switch (dbus_message_iter_get_arg_type(&iter)) {
    case DBUS_TYPE_BOOLEAN: return basicOf<dbus_bool_t>(iter) != 0;
    case DBUS_TYPE_BYTE: return std::int16_t(basicOf<unsigned char>(iter));
    case DBUS_TYPE_INT16: return std::int16_t(basicOf<dbus_int16_t>(iter));
    case DBUS_TYPE_UINT16: return std::int32_t(basicOf<dbus_uint16_t>(iter));
    case DBUS_TYPE_INT32: return std::int32_t(basicOf<dbus_int32_t>(iter));
    case DBUS_TYPE_UINT32: return std::int64_t(basicOf<dbus_uint32_t>(iter));
    case DBUS_TYPE_INT64: return std::int64_t(basicOf<dbus_int64_t>(iter));
    case DBUS_TYPE_UINT64: {
        const dbus_uint64_t big = basicOf<dbus_uint64_t>(iter);
        if (big <= dbus_uint64_t(std::numeric_limits<std::int64_t>::max()))
            return std::int64_t(big);
        return double(big);
    }
    case DBUS_TYPE_DOUBLE: return basicOf<double>(iter);
    case DBUS_TYPE_STRING: return std::string(basicOf<const char*>(iter));
    case DBUS_TYPE_OBJECT_PATH:
        return ObjectRef(
            std::make_shared<DBusObject>(where.bus, where.uniqueName, basicOf<const char*>(iter), where.foundAs));
    default: throw noAutomationValue(member, signatureOf(iter));
    }
}

// An answer is one value: a variant, or a single bare value. No value, or
// more than one, is not an answer the panel can take as any value at all.
Variant decodeReply(DBusMessage* reply, std::string_view member, const Where& where)
{
    DBusMessageIter iter;
    if (!dbus_message_iter_init(reply, &iter) || dbus_message_iter_has_next(&iter)) {
        const char* signature = dbus_message_get_signature(reply);
        throw notUnderstood(
            errors::typeMismatch("the runtime answered '" + std::string(member) + "' with the D-Bus signature '" +
                                 std::string(signature ? signature : "") + "'; one value was expected"));
    }
    DBusMessageIter inner;
    if (dbus_message_iter_get_arg_type(&iter) == DBUS_TYPE_VARIANT) {
        dbus_message_iter_recurse(&iter, &inner);
        return decodeValue(inner, member, where);
    }
    return decodeValue(iter, member, where);
}

}  // namespace

DBusObject::DBusObject(std::shared_ptr<BusConnection> bus, std::string uniqueName, std::string path,
                       std::string foundAs)
    : bus_(std::move(bus)), uniqueName_(std::move(uniqueName)), path_(std::move(path)), foundAs_(std::move(foundAs))
{
}

Variant DBusObject::call(std::string_view member, const std::vector<Argument>& arguments)
{
    // No interface: the member is found by its name, as a late-bound call is.
    unique_message message = newMethodCall(uniqueName_, path_, nullptr, member);
    DBusMessageIter iter;
    dbus_message_iter_init_append(message.get(), &iter);
    for (const Argument& argument : arguments)
        appendArgument(iter, argument.value);
    const unique_message reply = callOnBus(*bus_, message.get(), kCallBound, foundAs_);
    return decodeReply(reply.get(), member, Where{bus_, uniqueName_, foundAs_});
}

}  // namespace automation::dbus
