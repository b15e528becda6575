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
    // A server may leave the details to be filled in only when asked for.
    const EXCEPINFO& filled() noexcept
    {
        if (info_.pfnDeferredFillIn) {
            info_.pfnDeferredFillIn(&info_);
            info_.pfnDeferredFillIn = nullptr;
        }
        return info_;
    }

private:
    EXCEPINFO info_{};
};

}  // namespace automation::com
