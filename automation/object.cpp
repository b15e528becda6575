/*
 * Supplies the default two-step call, built on the virtual call().
 */
#include "automation/object.h"

#include "automation/error.h"

namespace automation {

Variant Object::callThrough(std::string_view first, std::string_view second, const std::vector<Argument>& arguments,
                            bool& firstAnswered)
{
    // Keeps the object alive through the second call, as `object` points into it.
    const Variant answer = call(first, {});
    const auto* object = std::get_if<ObjectRef>(&answer);
    if (!object || !*object)
        throw errors::objectRequired();
    firstAnswered = true;
    return (*object)->call(second, arguments);
}

}  // namespace automation
