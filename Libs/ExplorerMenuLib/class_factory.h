// One generic class factory over a table of {CLSID, create} rows.
#pragma once

#include <unknwn.h>
#include <windows.h>

#include <memory>
#include <mutex>
#include <span>
#include <vector>

using CreateComObjectFunction = HRESULT (*)(REFIID riid, void **object);

struct ComClassRow {
  const CLSID *clsid;
  CreateComObjectFunction create;
};

class ClassFactory;

// Serves DllGetClassObject for the rows it was given. Each row's factory is made
// on the first request for that class and kept (same object) for the table's life.
// Factories do not count in the module count; their LockServer does.
class ComClassTable {
public:
  explicit ComClassTable(std::span<const ComClassRow> rows);
  ~ComClassTable();
  ComClassTable(const ComClassTable &) = delete;
  ComClassTable &operator=(const ComClassTable &) = delete;

  // CLASS_E_CLASSNOTAVAILABLE for a CLSID outside the table; *object is null on failure.
  HRESULT get_class_object(REFCLSID clsid, REFIID riid, void **object) noexcept;

private:
  std::span<const ComClassRow> rows_;
  std::vector<ClassFactory *> factories_;
  std::mutex mutex_;
};
