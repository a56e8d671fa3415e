// Base pieces of our COM objects: the module's object count, a QueryInterface
// table over the implemented interfaces, and the exception-to-HRESULT guard that
// every COM method runs inside.
#pragma once

#include <unknwn.h>
#include <windows.h>

#include <atomic>
#include <new>
#include <source_location>
#include <stdexcept>

#ifndef ERROR_UNHANDLED_EXCEPTION
#define ERROR_UNHANDLED_EXCEPTION 574L // missing from some SDK headers
#endif

// The module's count of live COM objects and server locks; DllCanUnloadNow
// allows unloading only when it is zero.
void module_lock() noexcept;
void module_unlock() noexcept;
long module_lock_count() noexcept;

// An exception that carries the HRESULT a COM method should return.
class HResultError : public std::runtime_error {
public:
  HResultError(HRESULT code, const char *what) : std::runtime_error(what), code_(code) {}
  HRESULT code() const noexcept { return code_; }

private:
  HRESULT code_;
};

// Must be called inside a catch block: maps the exception in flight to an HRESULT
// (std::bad_alloc -> E_OUTOFMEMORY, HResultError -> its code, anything else ->
// HRESULT_FROM_WIN32(ERROR_UNHANDLED_EXCEPTION)) and writes one debugger-output
// line naming the place.
HRESULT hresult_from_caught_exception(
    const std::source_location &where = std::source_location::current()) noexcept;

// Runs the body of a COM method; no exception leaves it.
template <class Body>
HRESULT
guarded_com_call(Body &&body,
                 const std::source_location &where = std::source_location::current()) noexcept {
  try {
    return body();
  } catch (...) {
    return hresult_from_caught_exception(where);
  }
}

#define PELORIN_RETURN_IF_FAILED(expr)                                                             \
  do {                                                                                             \
    const HRESULT pelorin_hr_ = (expr);                                                            \
    if (FAILED(pelorin_hr_)) return pelorin_hr_;                                                   \
  } while (false)

// IUnknown for an object implementing `Interfaces...`: QueryInterface walks the
// list of interface ids, IUnknown gives the first interface, the reference count
// is atomic, and (when `CountsInModule`) the object counts in the module count
// while it lives.
template <bool CountsInModule, class... Interfaces> class ComObjectImpl : public Interfaces... {
public:
  ComObjectImpl() noexcept {
    if constexpr (CountsInModule) module_lock();
  }
  ComObjectImpl(const ComObjectImpl &) = delete;
  ComObjectImpl &operator=(const ComObjectImpl &) = delete;

  STDMETHODIMP QueryInterface(REFIID riid, void **object) noexcept override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (riid == __uuidof(IUnknown)) {
      *object = static_cast<IUnknown *>(static_cast<FirstInterface *>(this));
    } else {
      // The first matching row of the table wins.
      (void)((riid == __uuidof(Interfaces) ? (*object = static_cast<Interfaces *>(this), true)
                                           : false) ||
             ...);
    }
    if (!*object) return E_NOINTERFACE;
    static_cast<IUnknown *>(*object)->AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() noexcept override { return ++refs_; }
  STDMETHODIMP_(ULONG) Release() noexcept override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

protected:
  virtual ~ComObjectImpl() {
    if constexpr (CountsInModule) module_unlock();
  }

private:
  template <class First, class...> struct Head { using type = First; };
  using FirstInterface = typename Head<Interfaces...>::type;

  std::atomic<ULONG> refs_{1};
};

// The objects of the menus: they keep the module loaded while they live.
template <class... Interfaces> using ComObject = ComObjectImpl<true, Interfaces...>;

// Creates a T (reference count 1), queries it for `riid` and drops the creation
// reference, so a failed query destroys the object and returns the query's code.
template <class T> HRESULT create_com_object(REFIID riid, void **object) noexcept {
  if (!object) return E_POINTER;
  *object = nullptr;
  return guarded_com_call([&]() -> HRESULT {
    T *created = new (std::nothrow) T();
    if (!created) return E_OUTOFMEMORY;
    const HRESULT hr = created->QueryInterface(riid, object);
    created->Release();
    return hr;
  });
}
