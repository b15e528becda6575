/*
 * Pairs CoInitializeEx with CoUninitialize, so construction and destruction belong on one thread.
 */
#include "automation/com/apartment.h"

#include <ole2.h>
#include <windows.h>

#include "automation/com/call_thread.h"
#include "automation/com/com_error.h"

namespace automation::com {

Apartment::Apartment(Kind kind) : kind_(kind)
{
    const HRESULT result =
        CoInitializeEx(nullptr, kind == Kind::Server ? COINIT_APARTMENTTHREADED : COINIT_MULTITHREADED);
    // S_FALSE passes and still owes a CoUninitialize; after a throw no destructor runs.
    if (FAILED(result))
        throw errorOf(result);
}

Apartment::~Apartment()
{
    if (kind_ == Kind::Caller)
        finishQueuedCalls();
    CoUninitialize();
}

}  // namespace automation::com
