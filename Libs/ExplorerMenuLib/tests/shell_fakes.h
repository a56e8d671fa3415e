// Stand-ins for what File Explorer hands to a shell extension: shell items and
// item arrays, a data object holding CF_HDROP paths, and a site with a window
// and a folder view. Header-only so the DLL harness can use them too.
#pragma once

#include <shlobj.h>
#include <shobjidl.h>
#include <windows.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Libs/ExplorerMenuLib/com_object.h"
#include "Libs/ExplorerMenuLib/com_ptr.h"

namespace shell_fakes {

// Fakes stay out of the module count, so counts seen by tests are the menus' own.
template <class... Interfaces> using Fake = ComObjectImpl<false, Interfaces...>;

// A zeroed invocation record for `verb`, sized as the shell sizes it.
inline CMINVOKECOMMANDINFO invoke_info(LPCSTR verb) {
  CMINVOKECOMMANDINFO info{};
  info.cbSize = sizeof info;
  info.lpVerb = verb;
  return info;
}

inline LPWSTR co_task_copy(const std::wstring &text) {
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  auto *copy = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
  if (copy) std::memcpy(copy, text.c_str(), bytes);
  return copy;
}

// A shell item with a file-system path, or a virtual one without. `on_query`
// runs at each GetDisplayName (a test clock can advance there).
class FakeShellItem final : public Fake<IShellItem> {
public:
  explicit FakeShellItem(std::optional<std::wstring> path, std::function<void()> on_query = {})
      : path_(std::move(path)), on_query_(std::move(on_query)) {}

  static ComPtr<IShellItem> make(std::optional<std::wstring> path,
                                 std::function<void()> on_query = {}) {
    return ComPtr<IShellItem>::adopt(new FakeShellItem(std::move(path), std::move(on_query)));
  }

  STDMETHODIMP BindToHandler(IBindCtx *, REFGUID, REFIID, void **out) noexcept override {
    *out = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP GetParent(IShellItem **out) noexcept override {
    *out = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP GetDisplayName(SIGDN kind, LPWSTR *name) noexcept override {
    *name = nullptr;
    if (on_query_) on_query_();
    if (kind != SIGDN_FILESYSPATH || !path_) return E_INVALIDARG;
    *name = co_task_copy(*path_);
    return *name ? S_OK : E_OUTOFMEMORY;
  }
  STDMETHODIMP GetAttributes(SFGAOF, SFGAOF *attributes) noexcept override {
    *attributes = 0;
    return S_OK;
  }
  STDMETHODIMP Compare(IShellItem *, SICHINTF, int *order) noexcept override {
    *order = 0;
    return E_NOTIMPL;
  }

private:
  std::optional<std::wstring> path_;
  std::function<void()> on_query_;
};

class FakeEnumShellItems final : public Fake<IEnumShellItems> {
public:
  explicit FakeEnumShellItems(std::vector<ComPtr<IShellItem>> items) : items_(std::move(items)) {}

  STDMETHODIMP Next(ULONG count, IShellItem **out, ULONG *fetched) noexcept override {
    ULONG handed = 0;
    while (handed < count && cursor_ < items_.size())
      out[handed++] = ComPtr<IShellItem>(items_[cursor_++].get()).detach();
    if (fetched) *fetched = handed;
    return handed == count ? S_OK : S_FALSE;
  }
  STDMETHODIMP Skip(ULONG count) noexcept override {
    cursor_ += count;
    return S_OK;
  }
  STDMETHODIMP Reset() noexcept override {
    cursor_ = 0;
    return S_OK;
  }
  STDMETHODIMP Clone(IEnumShellItems **out) noexcept override {
    *out = nullptr;
    return E_NOTIMPL;
  }

private:
  std::vector<ComPtr<IShellItem>> items_;
  std::size_t cursor_ = 0;
};

class FakeShellItemArray final : public Fake<IShellItemArray> {
public:
  explicit FakeShellItemArray(std::vector<ComPtr<IShellItem>> items) : items_(std::move(items)) {}

  static ComPtr<IShellItemArray> make(std::vector<ComPtr<IShellItem>> items) {
    return ComPtr<IShellItemArray>::adopt(new FakeShellItemArray(std::move(items)));
  }
  // An array of items with these file-system paths.
  static ComPtr<IShellItemArray> of_paths(const std::vector<std::wstring> &paths) {
    std::vector<ComPtr<IShellItem>> items;
    for (const std::wstring &path : paths)
      items.push_back(FakeShellItem::make(path));
    return make(std::move(items));
  }

  int enumerations = 0;

  STDMETHODIMP BindToHandler(IBindCtx *, REFGUID, REFIID, void **out) noexcept override {
    *out = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP GetPropertyStore(GETPROPERTYSTOREFLAGS, REFIID, void **out) noexcept override {
    *out = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP GetPropertyDescriptionList(REFPROPERTYKEY, REFIID, void **out) noexcept override {
    *out = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP GetAttributes(SIATTRIBFLAGS, SFGAOF, SFGAOF *attributes) noexcept override {
    *attributes = 0;
    return E_NOTIMPL;
  }
  STDMETHODIMP GetCount(DWORD *count) noexcept override {
    *count = static_cast<DWORD>(items_.size());
    return S_OK;
  }
  STDMETHODIMP GetItemAt(DWORD index, IShellItem **item) noexcept override {
    *item = nullptr;
    if (index >= items_.size()) return E_INVALIDARG;
    *item = ComPtr<IShellItem>(items_[index].get()).detach();
    return S_OK;
  }
  STDMETHODIMP EnumItems(IEnumShellItems **out) noexcept override {
    ++enumerations;
    *out = new FakeEnumShellItems(items_);
    return S_OK;
  }

private:
  std::vector<ComPtr<IShellItem>> items_;
};

// An item array over these paths (none for a virtual item) whose items count
// how often they are turned into paths, one counter per item; `cost` runs at
// each conversion. Lives where it was made: the items point back at it.
class CountingItems {
public:
  explicit CountingItems(const std::vector<std::optional<std::wstring>> &paths,
                         std::function<void()> cost = {})
      : conversions(paths.size(), 0) {
    std::vector<ComPtr<IShellItem>> items;
    items.reserve(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i)
      items.push_back(FakeShellItem::make(paths[i], [this, i, cost] {
        if (cost) cost();
        ++conversions[i];
      }));
    fake_ = new FakeShellItemArray(std::move(items));
    array = ComPtr<IShellItemArray>::adopt(fake_);
  }
  CountingItems(const CountingItems &) = delete;
  CountingItems &operator=(const CountingItems &) = delete;

  int enumerations() const { return fake_->enumerations; }
  // Items converted at least once.
  int converted() const {
    int total = 0;
    for (int n : conversions)
      total += n > 0;
    return total;
  }
  int most_conversions() const {
    int most = 0;
    for (int n : conversions)
      most = n > most ? n : most;
    return most;
  }

  std::vector<int> conversions;
  ComPtr<IShellItemArray> array;

private:
  FakeShellItemArray *fake_;
};

// A movable global block holding a copy of `bytes`; null when out of memory.
inline HGLOBAL global_copy(const std::vector<unsigned char> &bytes) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  if (!block) return nullptr;
  std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
  GlobalUnlock(block);
  return block;
}

// A CF_HDROP block as the shell makes it: the DROPFILES header, then the wide
// names each with its NUL, then one more NUL.
inline std::vector<unsigned char> drop_block(const std::vector<std::wstring> &paths) {
  DROPFILES header{};
  header.pFiles = sizeof(DROPFILES);
  header.fWide = TRUE;
  std::wstring names;
  for (const std::wstring &path : paths) {
    names += path;
    names.push_back(L'\0');
  }
  names.push_back(L'\0');
  std::vector<unsigned char> block(sizeof header + names.size() * sizeof(wchar_t));
  std::memcpy(block.data(), &header, sizeof header);
  std::memcpy(block.data() + sizeof header, names.data(), names.size() * sizeof(wchar_t));
  return block;
}

// What a data object hands out for CF_HDROP.
enum class DropOffer {
  Paths,       // the paths in a global block
  Nothing,     // every format refused
  WrongMedium, // success, but a medium that is not a global block
};

// A data object offering its paths as CF_HDROP as `offer` says.
class FakeDataObject final : public Fake<IDataObject> {
public:
  explicit FakeDataObject(const std::vector<std::wstring> &paths,
                          DropOffer offer = DropOffer::Paths)
      : block_(drop_block(paths)), offer_(offer) {}

  static ComPtr<IDataObject> make(const std::vector<std::wstring> &paths,
                                  DropOffer offer = DropOffer::Paths) {
    return ComPtr<IDataObject>::adopt(new FakeDataObject(paths, offer));
  }
  // A data object whose CF_HDROP block holds exactly these bytes.
  static ComPtr<IDataObject> of_block(std::vector<unsigned char> block) {
    auto *data = new FakeDataObject({});
    data->block_ = std::move(block);
    return ComPtr<IDataObject>::adopt(data);
  }

  STDMETHODIMP GetData(FORMATETC *format, STGMEDIUM *medium) noexcept override {
    std::memset(medium, 0, sizeof *medium);
    if (offer_ == DropOffer::Nothing || format->cfFormat != CF_HDROP ||
        !(format->tymed & TYMED_HGLOBAL))
      return DV_E_FORMATETC;
    if (offer_ == DropOffer::WrongMedium) {
      medium->tymed = TYMED_NULL;
      return S_OK;
    }
    HGLOBAL block = global_copy(block_);
    if (!block) return E_OUTOFMEMORY;
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = block;
    return S_OK;
  }
  STDMETHODIMP GetDataHere(FORMATETC *, STGMEDIUM *) noexcept override { return E_NOTIMPL; }
  STDMETHODIMP QueryGetData(FORMATETC *format) noexcept override {
    return offer_ != DropOffer::Nothing && format->cfFormat == CF_HDROP ? S_OK : DV_E_FORMATETC;
  }
  STDMETHODIMP GetCanonicalFormatEtc(FORMATETC *, FORMATETC *out) noexcept override {
    out->ptd = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP SetData(FORMATETC *, STGMEDIUM *, BOOL) noexcept override { return E_NOTIMPL; }
  STDMETHODIMP EnumFormatEtc(DWORD, IEnumFORMATETC **out) noexcept override {
    *out = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP DAdvise(FORMATETC *, DWORD, IAdviseSink *, DWORD *) noexcept override {
    return OLE_E_ADVISENOTSUPPORTED;
  }
  STDMETHODIMP DUnadvise(DWORD) noexcept override { return OLE_E_ADVISENOTSUPPORTED; }
  STDMETHODIMP EnumDAdvise(IEnumSTATDATA **out) noexcept override {
    *out = nullptr;
    return OLE_E_ADVISENOTSUPPORTED;
  }

private:
  std::vector<unsigned char> block_;
  DropOffer offer_;
};

// A folder view whose folder is a shell item with the given path.
class FakeFolderView final : public Fake<IFolderView> {
public:
  explicit FakeFolderView(std::optional<std::wstring> folder) : folder_(std::move(folder)) {}

  STDMETHODIMP GetCurrentViewMode(UINT *mode) noexcept override {
    *mode = 0;
    return E_NOTIMPL;
  }
  STDMETHODIMP SetCurrentViewMode(UINT) noexcept override { return E_NOTIMPL; }
  STDMETHODIMP GetFolder(REFIID riid, void **out) noexcept override {
    *out = nullptr;
    if (!folder_) return E_FAIL;
    return FakeShellItem::make(folder_)->QueryInterface(riid, out);
  }
  STDMETHODIMP Item(int, PITEMID_CHILD *item) noexcept override {
    *item = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP ItemCount(UINT, int *count) noexcept override {
    *count = 0;
    return E_NOTIMPL;
  }
  STDMETHODIMP Items(UINT, REFIID, void **out) noexcept override {
    *out = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP GetSelectionMarkedItem(int *item) noexcept override {
    *item = -1;
    return E_NOTIMPL;
  }
  STDMETHODIMP GetFocusedItem(int *item) noexcept override {
    *item = -1;
    return E_NOTIMPL;
  }
  STDMETHODIMP GetItemPosition(PCUITEMID_CHILD, POINT *) noexcept override { return E_NOTIMPL; }
  STDMETHODIMP GetSpacing(POINT *) noexcept override { return E_NOTIMPL; }
  STDMETHODIMP GetDefaultSpacing(POINT *) noexcept override { return E_NOTIMPL; }
  STDMETHODIMP GetAutoArrange() noexcept override { return E_NOTIMPL; }
  STDMETHODIMP SelectItem(int, DWORD) noexcept override { return E_NOTIMPL; }
  STDMETHODIMP SelectAndPositionItems(UINT, PCUITEMID_CHILD_ARRAY, POINT *,
                                      DWORD) noexcept override {
    return E_NOTIMPL;
  }

private:
  std::optional<std::wstring> folder_;
};

// The window hosting a command: its window handle and a folder view service.
class FakeSite final : public Fake<IOleWindow, IServiceProvider> {
public:
  FakeSite(HWND window, std::optional<std::wstring> folder)
      : window_(window), folder_(std::move(folder)) {}

  static ComPtr<IUnknown> make(HWND window, std::optional<std::wstring> folder = {}) {
    auto *site = new FakeSite(window, std::move(folder));
    return ComPtr<IUnknown>::adopt(static_cast<IOleWindow *>(site));
  }

  STDMETHODIMP GetWindow(HWND *window) noexcept override {
    *window = window_;
    return window_ ? S_OK : E_FAIL;
  }
  STDMETHODIMP ContextSensitiveHelp(BOOL) noexcept override { return E_NOTIMPL; }
  STDMETHODIMP QueryService(REFGUID service, REFIID riid, void **out) noexcept override {
    *out = nullptr;
    if (service != SID_SFolderView) return E_NOINTERFACE;
    auto view = ComPtr<IFolderView>::adopt(new FakeFolderView(folder_));
    return view->QueryInterface(riid, out);
  }

private:
  HWND window_;
  std::optional<std::wstring> folder_;
};

} // namespace shell_fakes
