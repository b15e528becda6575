#pragma once

#include <ole2.h>
#include <windows.h>

namespace quendra_sim::com {

// The object's entry in the running object table under a CLSID, held
// strongly, from construction until revoke() or the end of its life.
// Raises std::runtime_error when the CLSID already has a running object.
class ActiveObject {
public:
    ActiveObject(IUnknown* object, const CLSID& clsid);
    ActiveObject(const ActiveObject&) = delete;
    ActiveObject& operator=(const ActiveObject&) = delete;
    ~ActiveObject() { revoke(); }

    void revoke();

private:
    DWORD cookie_ = 0;
};

// Whether some process serves this class identifier right now.
bool hasRunningObject(const wchar_t* progId);

}  // namespace quendra_sim::com
