// The classic context menu: selection from the data object, one popup with the
// visible nodes, and the chosen node carried out.
#include "Libs/ExplorerMenuLib/NVClassicContextMenu.h"

#include <shellapi.h>

#include <cstdint>
#include <optional>

#include "Libs/ExplorerMenuLib/NVExplorerCommandContext.h"
#include "Libs/ExplorerMenuLib/drop_files.h"
#include "Libs/ExplorerMenuLib/menu_invoke.h"
#include "core/long_path.h"
#include "core/platform/win32_text.h"

namespace {

// Destroys a popup menu unless it was handed to the host menu.
class PopupMenu {
public:
  PopupMenu() noexcept : menu_(CreatePopupMenu()) {}
  ~PopupMenu() {
    if (menu_) DestroyMenu(menu_);
  }
  PopupMenu(const PopupMenu &) = delete;
  PopupMenu &operator=(const PopupMenu &) = delete;

  HMENU get() const noexcept { return menu_; }
  void release() noexcept { menu_ = nullptr; }

private:
  HMENU menu_;
};

// A storage medium with its global block locked; both undone on scope exit.
class LockedMedium {
public:
  explicit LockedMedium(STGMEDIUM &medium) noexcept : medium_(medium) {
    if (medium_.tymed == TYMED_HGLOBAL) data_ = GlobalLock(medium_.hGlobal);
  }
  ~LockedMedium() {
    if (data_) GlobalUnlock(medium_.hGlobal);
    ReleaseStgMedium(&medium_);
  }
  LockedMedium(const LockedMedium &) = delete;
  LockedMedium &operator=(const LockedMedium &) = delete;

  bool locked() const noexcept { return data_ != nullptr; }
  const void *data() const noexcept { return data_; }

private:
  STGMEDIUM &medium_;
  void *data_ = nullptr;
};

} // namespace

NVClassicContextMenu::NVClassicContextMenu(std::u16string title, MenuNodePtr root)
    : title_(std::move(title)), root_(std::move(root)),
      paths_(std::make_shared<const std::vector<std::u16string>>()) {}

STDMETHODIMP NVClassicContextMenu::Initialize(PCIDLIST_ABSOLUTE folder, IDataObject *data,
                                              HKEY) noexcept {
  return guarded_com_call([&] { return initialize(folder, data); });
}

HRESULT NVClassicContextMenu::initialize(PCIDLIST_ABSOLUTE folder, IDataObject *data) {
  paths_ = std::make_shared<const std::vector<std::u16string>>();
  background_ = false;

  if (data) {
    FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    PELORIN_RETURN_IF_FAILED(data->GetData(&format, &medium));
    const LockedMedium locked(medium);
    if (!locked.locked()) return E_FAIL;
    // One pass over the block, never past its size. DragQueryFileW walks the
    // list from its start for every index, which makes a big selection
    // quadratic, and trusts the block to end in its NULs.
    std::optional<std::vector<std::u16string>> dropped =
        read_drop_files(locked.data(), GlobalSize(medium.hGlobal));
    if (!dropped) return E_FAIL;
    paths_ = std::make_shared<const std::vector<std::u16string>>(std::move(*dropped));
    return S_OK;
  }

  if (!folder || !accepts_background_) return E_INVALIDARG;
  std::wstring path(32768, L'\0');
  if (!SHGetPathFromIDListEx(folder, path.data(), static_cast<DWORD>(path.size()), GPFIDL_DEFAULT))
    return E_FAIL;
  path.resize(wcslen(path.c_str()));
  paths_ = std::make_shared<const std::vector<std::u16string>>(
      1, remove_long_path_prefix(platform::from_wide(path)));
  background_ = true;
  return S_OK;
}

STDMETHODIMP NVClassicContextMenu::QueryContextMenu(HMENU menu, UINT index, UINT id_first,
                                                    UINT id_last, UINT flags) noexcept {
  return guarded_com_call(
      [&] { return query_context_menu(menu, index, id_first, id_last, flags); });
}

HRESULT NVClassicContextMenu::query_context_menu(HMENU menu, UINT index, UINT id_first,
                                                 UINT id_last, UINT flags) {
  const auto items_added = [](UINT count) { return MAKE_HRESULT(SEVERITY_SUCCESS, 0, count); };
  if ((flags & CMF_DEFAULTONLY) || !root_) return items_added(0);

  NVExplorerCommandContextDirect context(GetForegroundWindow(), paths_, background_);
  commands_.clear();
  if (id_first > id_last) return items_added(0);

  if (const auto *submenu = dynamic_cast<const NVContextMenuCommandSubmenu *>(root_.get())) {
    PopupMenu popup;
    if (!popup.get()) return E_OUTOFMEMORY;
    // Counted wide: id_first 0 with id_last UINT_MAX offers 2^32 ids.
    const std::uint64_t id_count = std::uint64_t{id_last - id_first} + 1;
    for (const MenuNodePtr &child : submenu->children()) {
      // Children left over when the ids run out are not shown.
      if (commands_.size() == id_count) break;
      if (!child || !child->is_visible(context)) continue;
      // Each shown child takes the next id, so the ids are id_first + k.
      const UINT id = id_first + static_cast<UINT>(commands_.size());
      if (!AppendMenuW(popup.get(), MF_STRING, id,
                       platform::as_wide(escape_menu_text(child->title(context)))))
        continue;
      commands_.push_back(child);
    }
    if (commands_.empty()) return items_added(0);
    if (!InsertMenuW(menu, index, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(popup.get()),
                     platform::as_wide(escape_menu_text(root_->title(context))))) {
      commands_.clear();
      return items_added(0);
    }
    popup.release();
    return items_added(static_cast<UINT>(commands_.size()));
  }

  if (!root_->is_visible(context)) return items_added(0);
  if (!InsertMenuW(menu, index, MF_BYPOSITION, id_first,
                   platform::as_wide(escape_menu_text(root_->title(context)))))
    return items_added(0);
  commands_.push_back(root_);
  return items_added(1);
}

STDMETHODIMP NVClassicContextMenu::InvokeCommand(CMINVOKECOMMANDINFO *info) noexcept {
  return guarded_com_call([&]() -> HRESULT {
    if (!info) return E_INVALIDARG;
    const auto verb = reinterpret_cast<UINT_PTR>(info->lpVerb);
    if (verb > 0xFFFF) return E_INVALIDARG;
    const UINT_PTR offset = verb & 0xFFFF;
    if (offset >= commands_.size()) return E_INVALIDARG;
    const HWND owner = info->hwnd ? info->hwnd : GetForegroundWindow();
    NVExplorerCommandContextDirect context(owner, paths_, background_);
    // Keep the node alive even if the call re-enters QueryContextMenu.
    const MenuNodePtr node = commands_[offset];
    invoke_reporting_errors(*node, context, title_);
    return S_OK;
  });
}

STDMETHODIMP NVClassicContextMenu::GetCommandString(UINT_PTR offset, UINT type, UINT *,
                                                    CHAR *buffer, UINT size) noexcept {
  return guarded_com_call([&]() -> HRESULT {
    if (type != GCS_HELPTEXTW) return E_NOTIMPL;
    if (!buffer || size == 0) return E_INVALIDARG;
    if (offset >= commands_.size()) return E_NOTIMPL;
    NVExplorerCommandContextDirect context(GetForegroundWindow(), paths_, background_);
    const std::u16string text = commands_[offset]->help_text(context);
    if (text.empty()) return E_NOTIMPL;
    // The buffer is wide for GCS_HELPTEXTW; copy with truncation and a NUL.
    auto *out = reinterpret_cast<wchar_t *>(buffer);
    const std::size_t n = std::min<std::size_t>(text.size(), size - 1);
    for (std::size_t i = 0; i < n; ++i)
      out[i] = static_cast<wchar_t>(text[i]);
    out[n] = L'\0';
    return S_OK;
  });
}
