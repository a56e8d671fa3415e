// A small owning pointer for COM interfaces: one reference, released on scope exit.
#pragma once

#if !defined(_WIN32)
#error "win32_com_ptr.h is for the Win32 side of the platform layer only"
#endif

#include <unknwn.h>

#include <cstddef>
#include <utility>

namespace platform {

template <class T> class ComPtr {
public:
  ComPtr() noexcept = default;
  ComPtr(std::nullptr_t) noexcept {}
  // Takes a new reference on `p`.
  explicit ComPtr(T *p) noexcept : p_(p) {
    if (p_) p_->AddRef();
  }
  ComPtr(const ComPtr &other) noexcept : ComPtr(other.p_) {}
  ComPtr(ComPtr &&other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  ~ComPtr() { reset(); }

  ComPtr &operator=(ComPtr other) noexcept {
    std::swap(p_, other.p_);
    return *this;
  }

  // Adopts a reference the caller already owns (no AddRef).
  static ComPtr adopt(T *p) noexcept {
    ComPtr result;
    result.p_ = p;
    return result;
  }

  void reset() noexcept {
    if (T *old = std::exchange(p_, nullptr)) old->Release();
  }
  // Hands the reference to the caller.
  T *detach() noexcept { return std::exchange(p_, nullptr); }

  // For out parameters: releases what is held and returns the slot.
  T **put() noexcept {
    reset();
    return &p_;
  }
  void **put_void() noexcept { return reinterpret_cast<void **>(put()); }

  T *get() const noexcept { return p_; }
  T *operator->() const noexcept { return p_; }
  explicit operator bool() const noexcept { return p_ != nullptr; }

  // QueryInterface into another pointer type; an empty pointer when unsupported.
  template <class U> ComPtr<U> query() const noexcept {
    ComPtr<U> result;
    if (p_) p_->QueryInterface(__uuidof(U), result.put_void());
    return result;
  }

private:
  T *p_ = nullptr;
};

} // namespace platform
