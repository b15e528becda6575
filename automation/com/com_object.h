#pragma once

#include <windows.h>
#include <ole2.h>

#include "automation/com/com_ptr.h"
#include "automation/object.h"

namespace automation::com {

// A late-bound COM object: each call looks the member up by name
// (GetIDsOfNames) and invokes it as a method or a property read, on the
// call thread, and fails with 440 when the two get no answer within the
// call timeout. Its reference is released there too, never by the caller.
class ComObject : public Object {
public:
    explicit ComObject(com_ptr<IDispatch> dispatch) : dispatch_(std::move(dispatch)) {}
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;
    ~ComObject() override;

    Variant call(std::string_view member, const std::vector<Argument>& arguments) override;

    IDispatch* dispatch() const { return dispatch_.get(); }

private:
    com_ptr<IDispatch> dispatch_;
};

}  // namespace automation::com
