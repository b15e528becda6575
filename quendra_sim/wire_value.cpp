/*
 * Writes a Value into a D-Bus message as a variant. appendVariant looks up the signature of the
 * kind, opens a container with it, has appendContent write the value held, and closes the
 * container. False means that the kind has no wire form or that libdbus could not append, which
 * happens when memory runs out; a message that failed partway must be dropped, not sent.
 */
#include "quendra_sim/wire_value.h"

#include <type_traits>

namespace quendra_sim {
namespace {

// Declared without a body, so that a kind added to Value fails to compile until it gets a
// specialisation here or a branch of its own in appendContent.
template <typename T>
struct WireType;
template <>
struct WireType<std::int16_t> {
    static constexpr int code = DBUS_TYPE_INT16;
};
template <>
struct WireType<std::int32_t> {
    static constexpr int code = DBUS_TYPE_INT32;
};
template <>
struct WireType<std::int64_t> {
    static constexpr int code = DBUS_TYPE_INT64;
};
template <>
struct WireType<double> {
    static constexpr int code = DBUS_TYPE_DOUBLE;
};
template <>
struct WireType<std::uint8_t> {
    static constexpr int code = DBUS_TYPE_BYTE;
};
template <>
struct WireType<std::uint16_t> {
    static constexpr int code = DBUS_TYPE_UINT16;
};
template <>
struct WireType<std::uint32_t> {
    static constexpr int code = DBUS_TYPE_UINT32;
};
template <>
struct WireType<std::uint64_t> {
    static constexpr int code = DBUS_TYPE_UINT64;
};

// The texts the runtime holds are valid UTF-8 without NUL (made so where
// they come in), which is all that libdbus asks of a string.
bool appendText(DBusMessageIter& into, const std::string& text)
{
    // libdbus wants the address of the value, which for a string is the address of a char pointer,
    // so the pointer needs a variable.
    const char* data = text.c_str();
    return dbus_message_iter_append_basic(&into, DBUS_TYPE_STRING, &data);
}

bool appendList(DBusMessageIter& into, const TextList& list)
{
    DBusMessageIter array;
    if (!dbus_message_iter_open_container(&into, DBUS_TYPE_ARRAY, DBUS_TYPE_STRING_AS_STRING, &array))
        return false;
    // After a failed append the remaining texts are skipped, but the container is still closed, as
    // libdbus requires for one that was opened. An empty list gives a valid empty array, because
    // the element type was named on opening.
    bool ok = true;
    for (const auto& text : list)
        ok = ok && appendText(array, text);
    return dbus_message_iter_close_container(&into, &array) && ok;
}

// Null, Empty, Error and Object have none: the command line refuses them on
// this system.
const char* signatureOf(const Value& value)
{
    // Same order as the alternatives in Value, since index() picks the entry: a TextList is the
    // eleventh and gives "as".
    static constexpr const char* signatures[] = {"b", "n", "i",  "x",     "d",     "s",     "y",    "q",
                                                 "u", "t", "as", nullptr, nullptr, nullptr, nullptr};
    static_assert(std::size(signatures) == std::variant_size_v<Value>);
    return signatures[value.index()];
}

bool appendContent(DBusMessageIter& into, const Value& value)
{
    return std::visit(
        [&into](const auto& v) -> bool {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::string>)
                return appendText(into, v);
            else if constexpr (std::is_same_v<T, TextList>)
                return appendList(into, v);
            else if constexpr (std::is_same_v<T, NullValue> || std::is_same_v<T, EmptyValue> ||
                               std::is_same_v<T, ErrorValue> || std::is_same_v<T, ObjectValue>)
                return false;
            else if constexpr (std::is_same_v<T, bool>) {
                // dbus_bool_t is 32 bits wide, so passing the address of a one-byte bool would
                // make libdbus read past it.
                const dbus_bool_t wire = v ? TRUE : FALSE;
                return dbus_message_iter_append_basic(&into, DBUS_TYPE_BOOLEAN, &wire);
            } else
                return dbus_message_iter_append_basic(&into, WireType<T>::code, &v);
        },
        value);
}

}  // namespace

bool appendVariant(DBusMessageIter& into, const Value& value)
{
    DBusMessageIter variant;
    // A null signature returns before the container is opened, which leaves the message as it was.
    if (!signatureOf(value) ||
        !dbus_message_iter_open_container(&into, DBUS_TYPE_VARIANT, signatureOf(value), &variant))
        return false;
    const bool ok = appendContent(variant, value);
    // The close stands left of && so that it runs even when the content failed.
    return dbus_message_iter_close_container(&into, &variant) && ok;
}

}  // namespace quendra_sim
