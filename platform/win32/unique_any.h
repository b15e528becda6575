#pragma once

// Owners for the handles the program gets from the system, in the manner of
// WIL's unique_any: one owner per handle, closed on destruction, movable and
// never copied. Every owner is an alias of the one template.

#include <windows.h>

#include <utility>

namespace platform::win32 {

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
    // Closes the old handle, then lends the slot to a call that fills it.
    Handle* put() noexcept
    {
        reset();
        return &handle_;
    }
    // Gives the handle up without closing it (say, a window already destroyed).
    Handle release() noexcept { return std::exchange(handle_, nullptr); }

private:
    Handle handle_ = nullptr;
};

inline void destroyWindow(HWND window) noexcept { ::DestroyWindow(window); }
inline void deleteFont(HFONT font) noexcept { ::DeleteObject(font); }
inline void closeKey(HKEY key) noexcept { ::RegCloseKey(key); }
inline void closeHandle(HANDLE handle) noexcept { ::CloseHandle(handle); }

using unique_hwnd = unique_any<HWND, destroyWindow>;
using unique_hfont = unique_any<HFONT, deleteFont>;
using unique_hkey = unique_any<HKEY, closeKey>;
// A kernel object's handle (an event, say); null when there is none.
using unique_handle = unique_any<HANDLE, closeHandle>;

}  // namespace platform::win32
