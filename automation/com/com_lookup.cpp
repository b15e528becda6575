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

}  // namespace

ObjectRef ComObjectLookup::getActiveObject(std::string_view classId)
{
    CLSID clsid{};
    check(CLSIDFromProgID(toUtf16(classId).c_str(), &clsid));  // the registry only
    // A class identifier with no running object fails at once
    // (MK_E_UNAVAILABLE); only a registered runtime can keep it waiting.
    // A runtime that is in the table but does not hand its object over in
    // time runs and does not answer: the lookup under this class identifier
    // failed, which is not finding none.
    return std::make_shared<ComObject>(
        answerWithinTimeout("GetActiveObject", [clsid] { return runningDispatch(clsid); }));
}

}  // namespace automation::com
