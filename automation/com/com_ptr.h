#pragma once

#include <ole2.h>
#include <windows.h>

#include <utility>

namespace automation::com {

// Owns one reference to a COM interface. put() releases the old reference
// before the pointer is filled as an out-parameter.
template <typename T>
class com_ptr {
public:
    com_ptr() noexcept = default;
    com_ptr(std::nullptr_t) noexcept {}
    // Adds a reference of its own to a pointer that someone else holds.
    static com_ptr copy(T* raw) noexcept
    {
        com_ptr owner;
        owner.ptr_ = raw;
        if (raw)
            raw->AddRef();
        return owner;
    }
    // Takes over a reference that the caller already owns.
    static com_ptr attach(T* raw) noexcept
    {
        com_ptr owner;
        owner.ptr_ = raw;
        return owner;
    }

    com_ptr(const com_ptr& other) noexcept : ptr_(other.ptr_)
    {
        if (ptr_)
            ptr_->AddRef();
    }
    com_ptr(com_ptr&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
    com_ptr& operator=(com_ptr other) noexcept
    {
        std::swap(ptr_, other.ptr_);
        return *this;
    }
    ~com_ptr() { reset(); }

    void reset() noexcept
    {
        if (T* old = std::exchange(ptr_, nullptr))
            old->Release();
    }
    T** put() noexcept
    {
        reset();
        return &ptr_;
    }
    void** put_void() noexcept { return reinterpret_cast<void**>(put()); }
    // Gives the reference away, for an out-parameter of our own.
    T* detach() noexcept { return std::exchange(ptr_, nullptr); }

    T* get() const noexcept { return ptr_; }
    T* operator->() const noexcept { return ptr_; }
    explicit operator bool() const noexcept { return ptr_ != nullptr; }

    // Another interface of the same object; empty when it has none.
    template <typename U>
    com_ptr<U> try_query() const noexcept
    {
        com_ptr<U> other;
        if (ptr_)
            ptr_->QueryInterface(__uuidof(U), other.put_void());
        return other;
    }

private:
    T* ptr_ = nullptr;
};

}  // namespace automation::com
