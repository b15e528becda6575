#pragma once

#include <windows.h>
#include <ole2.h>

#include <utility>

namespace automation::com {

// Owns one BSTR. put() frees the old string before it is filled as an
// out-parameter.
class unique_bstr {
public:
    unique_bstr() noexcept = default;
    explicit unique_bstr(BSTR owned) noexcept : bstr_(owned) {}
    unique_bstr(const unique_bstr&) = delete;
    unique_bstr& operator=(const unique_bstr&) = delete;
    unique_bstr(unique_bstr&& other) noexcept : bstr_(std::exchange(other.bstr_, nullptr)) {}
    unique_bstr& operator=(unique_bstr&& other) noexcept
    {
        std::swap(bstr_, other.bstr_);
        return *this;
    }
    ~unique_bstr() { reset(); }

    void reset() noexcept { SysFreeString(std::exchange(bstr_, nullptr)); }
    BSTR* put() noexcept
    {
        reset();
        return &bstr_;
    }
    BSTR release() noexcept { return std::exchange(bstr_, nullptr); }
    BSTR get() const noexcept { return bstr_; }

private:
    BSTR bstr_ = nullptr;
};

}  // namespace automation::com
