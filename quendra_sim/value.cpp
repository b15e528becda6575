/*
 * Turns a Value into the text shown on output lines. describe puts the name of the kind first and
 * adds the content unless the kind has none. The content is formatted by the type held, while the
 * name is picked by the position of that type in the variant.
 */
#include "quendra_sim/value.h"

#include <charconv>
#include <iterator>
#include <type_traits>

#include "quendra_sim/shown_text.h"

namespace quendra_sim {
namespace {

std::string shownDouble(double value)
{
    // to_chars gives the shortest digits that read back as the same double, in any locale; they
    // take far fewer than 64 characters.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return {buffer, result.ptr};
}

std::string shownList(const TextList& list)
{
    std::string out = "[";
    // Two texts a and b give ["a", "b"], an empty list gives [].
    for (std::size_t i = 0; i < list.size(); ++i)
        out += (i == 0 ? "" : ", ") + shownText(list[i]);
    return out + "]";
}

std::string shownContent(const Value& value)
{
    return std::visit(
        [](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            // bool needs its own branch, as std::to_string would show 1 or 0. A Byte does reach
            // that last branch and shows as a number, not as a character.
            if constexpr (std::is_same_v<T, bool>)
                return v ? "true" : "false";
            else if constexpr (std::is_same_v<T, double>)
                return shownDouble(v);
            else if constexpr (std::is_same_v<T, std::string>)
                return shownText(v);
            else if constexpr (std::is_same_v<T, TextList>)
                return shownList(v);
            else if constexpr (std::is_same_v<T, NullValue> || std::is_same_v<T, EmptyValue> ||
                               std::is_same_v<T, ErrorValue> || std::is_same_v<T, ObjectValue>)
                return {};
            else
                return std::to_string(v);
        },
        value);
}

}  // namespace

const char* kindName(const Value& value)
{
    // Must follow the order of the alternatives in Value, since index() picks the entry. The
    // assertion below checks the count, not the order.
    static constexpr const char* names[] = {"Boolean", "Int16",  "Int32", "Int64", "Double", "Text",  "Byte",  "UInt16",
                                            "UInt32",  "UInt64", "Array", "Null",  "Empty",  "Error", "Object"};
    static_assert(std::size(names) == std::variant_size_v<Value>);
    return names[value.index()];
}

bool hasNoContent(const Value& value)
{
    return std::holds_alternative<NullValue>(value) || std::holds_alternative<EmptyValue>(value) ||
           std::holds_alternative<ErrorValue>(value) || std::holds_alternative<ObjectValue>(value);
}

std::string describe(const Value& value)
{
    if (hasNoContent(value))
        return kindName(value);
    return std::string(kindName(value)) + ' ' + shownContent(value);
}

}  // namespace quendra_sim
