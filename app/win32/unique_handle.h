#pragma once

// Owners for the window-manager handles the program creates, in the manner
// of WIL's unique_any: one owner per handle, closed on destruction, movable
// and never copied.

#include <windows.h>

#include <utility>

namespace app::win32 {

template <typename Handle, auto close>
class unique_any {
public:
    unique_any() noexcept = default;
    explicit unique_any(Handle handle) noexcept : handle_(handle) {}
    unique_any(unique_any&& other) noexcept : handle_(other.release()) {}
    unique_any& operator=(unique_any&& other) noexcept
    {
        reset(other.release());
        return *this;
    }
    unique_any(const unique_any&) = delete;
    unique_any& operator=(const unique_any&) = delete;
    ~unique_any() { reset(); }

    Handle get() const noexcept { return handle_; }
    explicit operator bool() const noexcept { return handle_ != nullptr; }

    void reset(Handle handle = nullptr) noexcept
    {
        if (handle_)
            close(handle_);
        handle_ = handle;
    }
    // Gives the handle up without closing it (say, a window already destroyed).
    Handle release() noexcept { return std::exchange(handle_, nullptr); }

private:
    Handle handle_ = nullptr;
};

inline void destroyWindow(HWND window) noexcept { ::DestroyWindow(window); }
inline void deleteFont(HFONT font) noexcept { ::DeleteObject(font); }

using unique_hwnd = unique_any<HWND, destroyWindow>;
using unique_hfont = unique_any<HFONT, deleteFont>;

}  // namespace app::win32
