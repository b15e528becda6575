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
// Text is UTF-8. A Single (float) stays one, since its text has fewer
// digits than the Double it would widen to.
using Variant =
    std::variant<Empty, Null, bool, std::int16_t, std::int32_t, std::int64_t, float, double, std::string, ObjectRef>;

// The name of a value's kind, for error descriptions ("Integer", "Single", ...).
const char* kindName(const Variant& value);

}  // namespace automation
