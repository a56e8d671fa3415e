// The Windows 11 menu: IExplorerCommand over a menu node, its per-call
// context, and the enumerator of a submenu's children.
#include "Libs/ExplorerMenuLib/NVExplorerCommand.h"

#include <cstring>

#include "Libs/ExplorerMenuLib/menu_invoke.h"
#include "core/long_path.h"
#include "core/platform/win32_text.h"

// Presents a menu tree to the shell as IExplorerCommand objects. Each command wraps one node and
// answers title, state and invoke calls through a context built for that call, while a submenu
// hands out its children through an enumerator. A command shares its SharedSelection with the
// children it makes, so calls with the same item array use one ShellItemSelection. Outputs get a
// neutral value before the work starts, so a failing call leaves nothing stale behind.
HRESULT copy_to_co_task_text(const std::u16string &text, LPWSTR *out) noexcept {
  *out = nullptr;
  // The extra unit is for the terminator, which c_str() supplies: three characters need 8 bytes.
  // The memory comes from the COM task allocator because the shell frees the returned text with
  // CoTaskMemFree.
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  auto *copy = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
  if (!copy) return E_OUTOFMEMORY;
  std::memcpy(copy, text.c_str(), bytes);
  *out = copy;
  return S_OK;
}

// Remembers just the latest array. Contexts still working on an earlier one hold their own
// shared_ptr, so replacing it here does not disturb them.
std::shared_ptr<ShellItemSelection> SharedSelection::of(IShellItemArray *items) {
  // The kept selection holds a reference to its array, so an array at the same
  // address is the same array.
  if (!current_ || current_->items() != items)
    current_ = std::make_shared<ShellItemSelection>(items);
  return current_;
}

// Used for the top of a tree, which starts a new shared selection; EnumSubCommands passes that one
// on through the other constructor.
NVExplorerCommand::NVExplorerCommand(MenuNodePtr command, std::u16string title)
    : NVExplorerCommand(std::move(command), std::move(title), std::make_shared<SharedSelection>()) {
}

NVExplorerCommand::NVExplorerCommand(MenuNodePtr command, std::u16string title,
                                     std::shared_ptr<SharedSelection> selection)
    : command_(std::move(command)), title_(std::move(title)), selection_(std::move(selection)) {}

std::shared_ptr<ShellItemSelection> NVExplorerCommand::selection_of(IShellItemArray *items) const {
  return selection_->of(items);
}

STDMETHODIMP NVExplorerCommand::GetTitle(IShellItemArray *items, LPWSTR *name) noexcept {
  if (!name) return E_POINTER;
  *name = nullptr;
  return guarded_com_call([&] {
    std::u16string text;
    // Without a node the call still succeeds, with an empty title.
    if (command_) {
      NVExplorerCommandContextShell context(*this, items);
      text = escape_menu_text(command_->title(context));
    }
    return copy_to_co_task_text(text, name);
  });
}

STDMETHODIMP NVExplorerCommand::GetIcon(IShellItemArray *, LPWSTR *icon) noexcept {
  if (icon) *icon = nullptr;
  return E_NOTIMPL;
}

STDMETHODIMP NVExplorerCommand::GetToolTip(IShellItemArray *, LPWSTR *tip) noexcept {
  if (tip) *tip = nullptr;
  return E_NOTIMPL;
}

// GUID_NULL with S_OK means that the command has no canonical name.
STDMETHODIMP NVExplorerCommand::GetCanonicalName(GUID *name) noexcept {
  if (!name) return E_POINTER;
  *name = GUID_NULL;
  return S_OK;
}

STDMETHODIMP NVExplorerCommand::GetState(IShellItemArray *items, BOOL,
                                         EXPCMDSTATE *state) noexcept {
  // Hidden is the starting answer, so it also stands when there is no node, when there are no
  // items and the background is not accepted, or when is_visible throws.
  if (!state) return E_POINTER;
  *state = ECS_HIDDEN;
  return guarded_com_call([&]() -> HRESULT {
    if ((items || accepts_background_) && command_) {
      NVExplorerCommandContextShell context(*this, items);
      if (command_->is_visible(context)) *state = ECS_ENABLED;
    }
    return S_OK;
  });
}

STDMETHODIMP NVExplorerCommand::Invoke(IShellItemArray *items, IBindCtx *) noexcept {
  return guarded_com_call([&]() -> HRESULT {
    // Having nothing to act on is not an error, so the shell gets S_OK.
    if (!command_ || (!items && !accepts_background_)) return S_OK;
    NVExplorerCommandContextShell context(*this, items);
    // Hold the node for the call even if the shell drops the tree meanwhile.
    const MenuNodePtr node = command_;
    invoke_reporting_errors(*node, context, title_);
    return S_OK;
  });
}

// The subcommand flag is what makes the shell call EnumSubCommands. A missing node casts to null
// and counts as an ordinary command.
STDMETHODIMP NVExplorerCommand::GetFlags(EXPCMDFLAGS *flags) noexcept {
  if (!flags) return E_POINTER;
  *flags = dynamic_cast<const NVContextMenuCommandSubmenu *>(command_.get()) ? ECF_HASSUBCOMMANDS
                                                                             : ECF_DEFAULT;
  return S_OK;
}

STDMETHODIMP NVExplorerCommand::EnumSubCommands(IEnumExplorerCommand **commands) noexcept {
  if (!commands) return E_POINTER;
  *commands = nullptr;
  return guarded_com_call([&]() -> HRESULT {
    const auto *submenu = dynamic_cast<const NVContextMenuCommandSubmenu *>(command_.get());
    if (!submenu) return E_NOTIMPL;
    std::vector<ComPtr<IExplorerCommand>> children;
    children.reserve(submenu->children().size());
    // Children are not filtered by visibility: no item array is at hand here, and each child
    // answers for itself in GetState.
    for (const MenuNodePtr &child : submenu->children()) {
      // A child that cannot be made fails the whole call: the shell never
      // receives a partial or null list.
      auto *command = new (std::nothrow) NVExplorerCommand(child, title_, selection_);
      if (!command) return E_OUTOFMEMORY;
      children.push_back(ComPtr<IExplorerCommand>::adopt(command));
    }
    auto *enumerator = new (std::nothrow) NVExplorerEnumCommands(std::move(children));
    if (!enumerator) return E_OUTOFMEMORY;
    *commands = enumerator;
    return S_OK;
  });
}

// A null site drops the stored one. owner_window and site_folder_path both depend on the site set
// here.
STDMETHODIMP NVExplorerCommand::SetSite(IUnknown *site) noexcept {
  site_ = ComPtr<IUnknown>(site);
  return S_OK;
}

STDMETHODIMP NVExplorerCommand::GetSite(REFIID riid, void **site) noexcept {
  if (!site) return E_POINTER;
  *site = nullptr;
  // Without a site there is nothing to ask.
  if (!site_) return E_FAIL;
  // QueryInterface adds the reference that the caller must release.
  return site_->QueryInterface(riid, site);
}

// Prefers the window of the site, so that dialogs belong to the window showing the menu. The
// foreground window is the fallback and can itself be null for a moment.
HWND NVExplorerCommand::owner_window() const {
  if (const ComPtr<IOleWindow> window = site_.query<IOleWindow>()) {
    HWND owner = nullptr;
    if (SUCCEEDED(window->GetWindow(&owner)) && owner) return owner;
  }
  return GetForegroundWindow();
}

// Keeps a plain reference to the command, so a context must not outlive it; the command's methods
// make theirs as locals. A null array leaves selection_ empty, which the other methods read as "no
// items".
NVExplorerCommandContextShell::NVExplorerCommandContextShell(const NVExplorerCommand &command,
                                                             IShellItemArray *items)
    : command_(command), selection_(items ? command.selection_of(items) : nullptr) {}

const std::vector<std::u16string> &NVExplorerCommandContextShell::paths() {
  if (selection_) return selection_->paths();
  // The optional tells "not looked up yet" from "looked up, nothing found", so the site is asked
  // at most once per context. The returned reference lives no longer than its owner.
  if (!background_paths_) {
    background_paths_.emplace();
    if (command_.accepts_background()) {
      std::u16string folder = site_folder_path(command_);
      if (!folder.empty()) background_paths_->push_back(std::move(folder));
    }
  }
  return *background_paths_;
}

HWND NVExplorerCommandContextShell::owner_window() {
  return command_.owner_window();
}

// Stays 0 for a folder background, even though paths() may then return one folder.
std::size_t NVExplorerCommandContextShell::item_count() {
  return selection_ ? selection_->item_count() : 0;
}

bool NVExplorerCommandContextShell::is_background() {
  return !selection_ && command_.accepts_background();
}

// The selection object is shared with the other commands of the tree, so it takes the search
// whenever there is one.
PathSearch NVExplorerCommandContextShell::search_paths(const PathTest &test, const void *key) {
  if (selection_) return selection_->search(test, key);
  return NVExplorerCommandContext::search_paths(test, key);
}

// Without an item array nothing is classified: a folder background finds no kind.
SelectionKinds NVExplorerCommandContextShell::classify_selection() {
  return selection_ ? selection_->kinds() : SelectionKinds{};
}

bool NVExplorerCommandContextShell::has(SelectionKind kind) {
  return selection_ && selection_->has(kind);
}

// Goes from the site to its service provider, the folder view, the folder and then its path. A
// failure at any step gives an empty string, which paths() takes as no folder.
std::u16string site_folder_path(const NVExplorerCommand &command) {
  IUnknown *site = command.site();
  if (!site) return {};
  ComPtr<IServiceProvider> provider = ComPtr<IUnknown>(site).query<IServiceProvider>();
  if (!provider) return {};
  ComPtr<IFolderView> view;
  if (FAILED(provider->QueryService(SID_SFolderView, __uuidof(IFolderView), view.put_void())) ||
      !view)
    return {};
  ComPtr<IShellItem> folder;
  if (FAILED(view->GetFolder(__uuidof(IShellItem), folder.put_void())) || !folder) return {};
  // Virtual folders have no file system path and so end up empty too.
  const std::optional<std::u16string> path = shell_item_file_system_path(folder.get());
  return path ? remove_long_path_prefix(*path) : std::u16string();
}

NVExplorerEnumCommands::NVExplorerEnumCommands(std::vector<ComPtr<IExplorerCommand>> items) noexcept
    : items_(std::move(items)) {}

// With three commands, Next(2) hands out two and returns S_OK; a further Next(2) hands out the
// last one and returns S_FALSE with fetched at 1. A count of 0 succeeds even with a null `out`.
STDMETHODIMP NVExplorerEnumCommands::Next(ULONG count, IExplorerCommand **out,
                                          ULONG *fetched) noexcept {
  if (fetched) *fetched = 0;
  if (count > 0 && !out) return E_POINTER;
  ULONG handed = 0;
  while (handed < count && cursor_ < items_.size()) {
    // By COM rules the caller gets a reference of its own, while items_ keeps its entry so that
    // Reset can hand out the same commands again.
    out[handed] = ComPtr<IExplorerCommand>(items_[cursor_].get()).detach();
    ++handed;
    ++cursor_;
  }
  if (fetched) *fetched = handed;
  return handed == count ? S_OK : S_FALSE;
}

// Unsupported, and the cursor stays where it was.
STDMETHODIMP NVExplorerEnumCommands::Skip(ULONG) noexcept {
  return E_NOTIMPL;
}

STDMETHODIMP NVExplorerEnumCommands::Reset() noexcept {
  cursor_ = 0;
  return S_OK;
}

// Clears the output before declining, so a caller that ignores the result finds null.
STDMETHODIMP NVExplorerEnumCommands::Clone(IEnumExplorerCommand **out) noexcept {
  if (out) *out = nullptr;
  return E_NOTIMPL;
}
