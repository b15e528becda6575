#pragma once

#include "quendra_sim/com/dispatch_object.h"

namespace quendra_sim::com {

// The real-time database: GetVariableValue(path) answers the variable's
// VARIANT; SetVariableValue(path, value) takes any value that converts to
// VT_I2 (the panel passes VT_I2 | VT_BYREF) and answers the set-answer. A
// runtime fault is DISP_E_EXCEPTION, its error name the EXCEPINFO source;
// with deferredErrors, source and description are left to the EXCEPINFO's
// deferred fill-in.
class RealTimeDb : public DispatchObject {
public:
    RealTimeDb(Runtime& runtime, bool deferredErrors) : DispatchObject(runtime), deferredErrors_(deferredErrors) {}

protected:
    std::span<const Member> members() const override;
    Outcome invoke(DISPID id, const Arguments& arguments, VARIANT& result, EXCEPINFO* exception) override;

private:
    Outcome get(const Arguments& arguments, VARIANT& result);
    Outcome set(const Arguments& arguments, VARIANT& result);

    bool deferredErrors_;
};

}  // namespace quendra_sim::com
