#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace quendra_sim {

using TextList = std::vector<std::string>;

// The two values with no content that an automation runtime may answer with:
// Null, a value known to be absent, and Empty, one never set. Only the COM
// transport can serve them (VT_NULL, VT_EMPTY); the D-Bus contract has none.
struct NullValue {
    bool operator==(const NullValue&) const = default;
};
struct EmptyValue {
    bool operator==(const EmptyValue&) const = default;
};
// Two more that only the COM stand-in serves, as answers that convert to
// nothing a write's answer must: an error value (VT_ERROR, the one meaning
// "no value given") and an object (the real-time database itself).
struct ErrorValue {
    bool operator==(const ErrorValue&) const = default;
};
struct ObjectValue {
    bool operator==(const ObjectValue&) const = default;
};

// A variable's value as the stand-in runtime holds and serves it. Besides the
// kinds the panel knows, it holds a few wire types the panel must refuse, so
// that tests can put those in front of it. Text is UTF-8.
using Value =
    std::variant<bool, std::int16_t, std::int32_t, std::int64_t, double, std::string, std::uint8_t, std::uint16_t,
                 std::uint32_t, std::uint64_t, TextList, NullValue, EmptyValue, ErrorValue, ObjectValue>;

// True for the values with no content: Null, Empty, Error and Object.
bool hasNoContent(const Value& value);

// "Boolean", "Int16", "Int32", "Int64", "Double", "Text", "Byte", "UInt16",
// "UInt32", "UInt64", "Array", "Null", "Empty", "Error", "Object".
const char* kindName(const Value& value);

// The value as output lines show it: "Int16 12", "Double 3.75",
// "Text \"abc\"", "Array [\"x\"]", "Null".
std::string describe(const Value& value);

}  // namespace quendra_sim
