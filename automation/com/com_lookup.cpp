#include "automation/com/com_lookup.h"

#include <windows.h>
#include <ole2.h>

#include "automation/com/call_thread.h"
#include "automation/com/com_error.h"
#include "automation/com/com_object.h"
#include "automation/com/com_ptr.h"
#include "platform/win32/text.h"

namespace automation::com {

using platform::win32::toUtf16;

namespace {

void check(HRESULT result)
{
    if (FAILED(result))
        throw errorOf(result);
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
    com_ptr<IDispatch> dispatch = answerWithinTimeout("GetActiveObject", [clsid] { return runningDispatch(clsid); });
    return std::make_shared<ComObject>(std::move(dispatch));
}

}  // namespace automation::com
