/*
 * Maps a Variant's active alternative to its printable name.
 */
#include "automation/variant.h"

#include <iterator>

namespace automation {

const char* kindName(const Variant& value)
{
    // Must keep the order of Variant's alternatives: std::int16_t has index 3, giving "Integer".
    // The assertion compares counts only.
    static constexpr const char* names[] = {"Empty",    "Null",   "Boolean", "Integer", "Long",
                                            "LongLong", "Single", "Double",  "String",  "Object"};
    static_assert(std::size(names) == std::variant_size_v<Variant>);
    return names[value.index()];
}

}  // namespace automation
