#pragma once

#include "automation/com/com_ptr.h"
#include "quendra_sim/com/dispatch_object.h"

namespace quendra_sim::com {

// The document that the runtime registers as its active object. Its one
// member, GetRealTimeDB, answers the real-time database object, whose
// faults leave their details to a deferred fill-in with deferredErrors.
class DocumentObject : public DispatchObject {
public:
    explicit DocumentObject(Runtime& runtime, bool deferredErrors = false);

    // Cuts every client off this object and the database it handed out, so
    // that they fail at once instead of waiting on a runtime that is going.
    void disconnect();

protected:
    std::span<const Member> members() const override;
    Outcome invoke(DISPID id, const Arguments& arguments, VARIANT& result, EXCEPINFO* exception) override;

private:
    automation::com::com_ptr<IDispatch> realTimeDb_;
};

}  // namespace quendra_sim::com
