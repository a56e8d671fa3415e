// The generic class factory and the table that hands out one factory per class.
#include "Libs/ExplorerMenuLib/class_factory.h"

#include <new>

#include "Libs/ExplorerMenuLib/com_object.h"

// Left out of the module count: the table keeps each factory for its whole life, so a factory
// must not hold the module in memory. Server locks do.
class ClassFactory final : public ComObjectImpl<false, IClassFactory> {
public:
  explicit ClassFactory(CreateComObjectFunction create) noexcept : create_(create) {}

  STDMETHODIMP CreateInstance(IUnknown *outer, REFIID riid, void **object) noexcept override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    return create_(riid, object);
  }
  STDMETHODIMP LockServer(BOOL lock) noexcept override {
    if (lock)
      module_lock();
    else
      module_unlock();
    return S_OK;
  }

private:
  CreateComObjectFunction create_;
};

ComClassTable::ComClassTable(std::span<const ComClassRow> rows)
    : rows_(rows), factories_(rows.size(), nullptr) {}

ComClassTable::~ComClassTable() {
  for (ClassFactory *factory : factories_)
    if (factory) factory->Release();
}

HRESULT ComClassTable::get_class_object(REFCLSID clsid, REFIID riid, void **object) noexcept {
  if (!object) return E_POINTER;
  *object = nullptr;
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (*rows_[i].clsid != clsid) continue;
    std::lock_guard lock(mutex_);
    if (!factories_[i]) {
      factories_[i] = new (std::nothrow) ClassFactory(rows_[i].create);
      if (!factories_[i]) return E_OUTOFMEMORY;
    }
    return factories_[i]->QueryInterface(riid, object);
  }
  return CLASS_E_CLASSNOTAVAILABLE;
}
