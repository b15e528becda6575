#pragma once

#include "automation/object.h"

namespace automation::com {

// The running-object lookup: the class identifier is a ProgID, found in the
// registry, whose running object is asked of the running object table. It
// never creates an object and never starts a program. A running object
// that is not handed over within the call timeout gives a document whose
// every call fails with 440, naming GetActiveObject.
class ComObjectLookup : public ActiveObjectLookup {
public:
    ObjectRef getActiveObject(std::string_view classId) override;
};

}  // namespace automation::com
