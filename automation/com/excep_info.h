#pragma once

#include <ole2.h>
#include <windows.h>

namespace automation::com {

// Owns the strings of the EXCEPINFO that a failed Invoke fills in.
class unique_excepinfo {
public:
    unique_excepinfo() noexcept = default;
    unique_excepinfo(const unique_excepinfo&) = delete;
    unique_excepinfo& operator=(const unique_excepinfo&) = delete;
    ~unique_excepinfo() { reset(); }

    void reset() noexcept
    {
        SysFreeString(info_.bstrSource);
        SysFreeString(info_.bstrDescription);
        SysFreeString(info_.bstrHelpFile);
        info_ = EXCEPINFO{};
    }
    EXCEPINFO* put() noexcept
    {
        reset();
        return &info_;
    }
    // A server may leave the details to be filled in only when asked for,
    // by a function of its own. Only a server in this process can be asked:
    // through a proxy the address is one in the server's process, and
    // calling it would run whatever lies at that address in ours. The
    // details are then what the EXCEPINFO holds.
    const EXCEPINFO& filled(bool serverInThisProcess) noexcept
    {
        if (info_.pfnDeferredFillIn && serverInThisProcess)
            info_.pfnDeferredFillIn(&info_);
        info_.pfnDeferredFillIn = nullptr;
        return info_;
    }

private:
    EXCEPINFO info_{};
};

}  // namespace automation::com
