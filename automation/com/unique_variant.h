#pragma once

#include <ole2.h>
#include <windows.h>

namespace automation::com {

// Owns one VARIANT and whatever it holds. put() clears the old content
// before the VARIANT is filled as an out-parameter.
class unique_variant {
public:
    unique_variant() noexcept { VariantInit(&value_); }
    unique_variant(const unique_variant&) = delete;
    unique_variant& operator=(const unique_variant&) = delete;
    unique_variant(unique_variant&& other) noexcept : value_(other.value_) { VariantInit(&other.value_); }
    unique_variant& operator=(unique_variant&& other) noexcept
    {
        if (this != &other) {
            reset();
            value_ = other.value_;
            VariantInit(&other.value_);
        }
        return *this;
    }
    ~unique_variant() { reset(); }

    void reset() noexcept
    {
        VariantClear(&value_);
        VariantInit(&value_);
    }
    VARIANT* put() noexcept
    {
        reset();
        return &value_;
    }
    // Hands the content to a caller's VARIANT, which then owns it.
    void releaseTo(VARIANT* out) noexcept
    {
        *out = value_;
        VariantInit(&value_);
    }
    VARIANT* get() noexcept { return &value_; }
    const VARIANT* get() const noexcept { return &value_; }
    VARTYPE type() const noexcept { return V_VT(&value_); }

private:
    VARIANT value_;
};

}  // namespace automation::com
