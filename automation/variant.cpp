#include "automation/variant.h"

namespace automation {

const char* kindName(const Variant& value)
{
    static constexpr const char* names[] = {"Empty",  "Null",   "Boolean", "Integer", "Long",
                                            "LongLong", "Double", "String", "Object"};
    return names[value.index()];
}

}  // namespace automation
