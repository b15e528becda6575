#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "automation/variant.h"

namespace automation {

// One argument of a late-bound call. A by-reference argument lets the callee
// see it as a reference to the caller's value; nothing here reads it back.
struct Argument {
    Variant value;
    bool byReference = false;
};

// A late-bound object: members are found by name at the moment of the call,
// and invoked as a method or a property read. Errors are raised as Error.
class Object {
public:
    virtual ~Object() = default;
    virtual Variant call(std::string_view member, const std::vector<Argument>& arguments) = 0;
    // Where the object is served, in its transport's own words (on a bus,
    // its owner's unique connection name); empty where the transport names
    // no such place.
    virtual std::string location() const { return {}; }

    // Calls `first` with no arguments, then `second` on the object that
    // `first` answers, and lets that object go: one operation, which a
    // backend may carry out in one step. `firstAnswered` is set once `first`
    // has answered with an object, so that a failure tells which of the two
    // it came from; an answer that is no object raises Object required.
    virtual Variant callThrough(std::string_view first, std::string_view second, const std::vector<Argument>& arguments,
                                bool& firstAnswered);
};

// The running-object lookup: the object that a running program has registered
// under a class identifier. It never starts anything; a class identifier with
// no running object raises an Error.
class ActiveObjectLookup {
public:
    virtual ~ActiveObjectLookup() = default;
    virtual ObjectRef getActiveObject(std::string_view classId) = 0;
};

}  // namespace automation
