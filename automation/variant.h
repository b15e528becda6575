#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>

namespace automation {

class Object;

struct Empty {
    bool operator==(const Empty&) const = default;
};
struct Null {
    bool operator==(const Null&) const = default;
};

using ObjectRef = std::shared_ptr<Object>;

// An automation value: what a late-bound call takes and gives back.
// Text is UTF-8.
using Variant = std::variant<Empty, Null, bool, std::int16_t, std::int32_t, std::int64_t, double,
                             std::string, ObjectRef>;

// The name of a value's kind, for error descriptions ("Integer", "Double", ...).
const char* kindName(const Variant& value);

}  // namespace automation
