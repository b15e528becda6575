#include "automation/com/com_lookup.h"

#include <ole2.h>
#include <windows.h>

#include "automation/com/call_thread.h"
#include "automation/com/com_error.h"
#include "automation/com/com_object.h"
#include "automation/com/com_ptr.h"
#include "platform/win32/text.h"

namespace automation::com {

using platform::win32::toUtf16;

namespace {

// No ProgID registered, or nothing running under its CLSID: no runtime is
// there, which is not a failure of one.
bool meansNothingThere(HRESULT result)
{
    return result == CO_E_CLASSSTRING || result == REGDB_E_CLASSNOTREG || result == MK_E_UNAVAILABLE;
}

void check(HRESULT result)
{
    if (FAILED(result))
        throw meansNothingThere(result) ? errorOf(result).foundAs(Error::Finding::NotRunning) : errorOf(result);
}

// Taking the object out of the running object table and asking it for
// IDispatch are calls into the runtime, which may not answer.
com_ptr<IDispatch> runningDispatch(const CLSID& clsid)
{
    com_ptr<IUnknown> running;
    check(GetActiveObject(clsid, nullptr, running.put()));
    com_ptr<IDispatch> dispatch;
    check(running->QueryInterface(IID_IDispatch, dispatch.put_void()));
    return dispatch;
}

// The document of a runtime that is in the running object table but did
// not hand its object over within the call timeout: it runs and does not
// answer, which every call to it reports at once. The panel then tells the
// operator so, as for a runtime that stops answering later, rather than
// that no runtime runs.
class UnansweredDocument : public Object {
public:
    Variant call(std::string_view, const std::vector<Argument>&) override { throw errors::noAnswer("GetActiveObject"); }
};

}  // namespace

ObjectRef ComObjectLookup::getActiveObject(std::string_view classId)
{
    CLSID clsid{};
    check(CLSIDFromProgID(toUtf16(classId).c_str(), &clsid));  // the registry only
    // A class identifier with no running object fails at once
    // (MK_E_UNAVAILABLE); only a registered runtime can keep it waiting.
    std::optional<com_ptr<IDispatch>> dispatch = answerOrNothing([clsid] { return runningDispatch(clsid); });
    if (!dispatch)
        return std::make_shared<UnansweredDocument>();
    return std::make_shared<ComObject>(std::move(*dispatch));
}

}  // namespace automation::com
