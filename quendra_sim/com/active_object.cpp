/*
 * Puts an object into COM's running object table and takes it out again, and looks up whether a
 * ProgID has an entry there.
 */
#include "quendra_sim/com/active_object.h"

#include <ole2.h>
#include <windows.h>

#include <stdexcept>

#include "automation/com/com_error.h"
#include "automation/com/com_ptr.h"

namespace quendra_sim::com {

ActiveObject::ActiveObject(IUnknown* object, const CLSID& clsid)
{
    const HRESULT result = RegisterActiveObject(object, clsid, ACTIVEOBJECT_STRONG, &cookie_);
    if (FAILED(result))
        throw std::runtime_error("cannot register the running object: " + automation::com::hresultText(result));
    // This is a success code: a second entry now exists beside the other one. It is revoked by
    // hand because a constructor that throws gets no destructor call.
    if (result == MK_S_MONIKERALREADYREGISTERED) {
        revoke();
        throw std::runtime_error("another process registered the same class id first");
    }
}

void ActiveObject::revoke()
{
    // Zero means no entry, so revoking twice does no harm.
    if (cookie_ != 0)
        RevokeActiveObject(cookie_, nullptr);
    cookie_ = 0;
}

bool hasRunningObject(const wchar_t* progId)
{
    CLSID clsid{};
    if (FAILED(CLSIDFromProgID(progId, &clsid)))
        return false;
    automation::com::com_ptr<IUnknown> running;
    return SUCCEEDED(GetActiveObject(clsid, nullptr, running.put()));
}

}  // namespace quendra_sim::com
