// The Windows 11 context menu: one IExplorerCommand per menu node, an
// enumerator for a submenu's children, and the per-call invocation context.
#pragma once

#include <shobjidl.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "Libs/ExplorerMenuLib/NVContextMenuCommandBase.h"
#include "Libs/ExplorerMenuLib/NVExplorerCommandContext.h"
#include "Libs/ExplorerMenuLib/com_object.h"
#include "Libs/ExplorerMenuLib/com_ptr.h"

// Copies `text` with its NUL into CoTaskMemAlloc memory for the shell to free.
HRESULT copy_to_co_task_text(const std::u16string &text, LPWSTR *out) noexcept;

// The selection a menu's commands share. The shell asks each entry for its
// title and state, every call with the item array again; the items of one
// array are converted and classified once for all of them. A different array
// replaces the one kept.
class SharedSelection {
public:
  std::shared_ptr<ShellItemSelection> of(IShellItemArray *items);

private:
  std::shared_ptr<ShellItemSelection> current_;
};

class NVExplorerCommand : public ComObject<IExplorerCommand, IObjectWithSite> {
public:
  // `title` is the caption of error boxes (the menu text comes from the node);
  // `command` may be empty.
  NVExplorerCommand(MenuNodePtr command, std::u16string title);
  // A command that shares `selection` with the others of its menu.
  NVExplorerCommand(MenuNodePtr command, std::u16string title,
                    std::shared_ptr<SharedSelection> selection);

  // IExplorerCommand
  STDMETHODIMP GetTitle(IShellItemArray *items, LPWSTR *name) noexcept override;
  STDMETHODIMP GetIcon(IShellItemArray *items, LPWSTR *icon) noexcept override;
  STDMETHODIMP GetToolTip(IShellItemArray *items, LPWSTR *tip) noexcept override;
  STDMETHODIMP GetCanonicalName(GUID *name) noexcept override;
  STDMETHODIMP GetState(IShellItemArray *items, BOOL ok_to_be_slow,
                        EXPCMDSTATE *state) noexcept override;
  STDMETHODIMP Invoke(IShellItemArray *items, IBindCtx *bind) noexcept override;
  STDMETHODIMP GetFlags(EXPCMDFLAGS *flags) noexcept override;
  STDMETHODIMP EnumSubCommands(IEnumExplorerCommand **commands) noexcept override;

  // IObjectWithSite
  STDMETHODIMP SetSite(IUnknown *site) noexcept override;
  STDMETHODIMP GetSite(REFIID riid, void **site) noexcept override;

  // The site's window (IOleWindow), else the foreground window.
  HWND owner_window() const;
  IUnknown *site() const noexcept { return site_.get(); }
  bool accepts_background() const noexcept { return accepts_background_; }
  const MenuNodePtr &command() const noexcept { return command_; }
  const std::u16string &title() const noexcept { return title_; }
  // The selected items of `items` (not null), shared with the other commands of the menu.
  std::shared_ptr<ShellItemSelection> selection_of(IShellItemArray *items) const;

protected:
  bool accepts_background_ = false; // no menu of this system accepts a folder background

private:
  MenuNodePtr command_;
  ComPtr<IUnknown> site_;
  std::u16string title_;
  std::shared_ptr<SharedSelection> selection_;
};

// The context of every call of the Windows 11 menu. `items` is borrowed for the call.
class NVExplorerCommandContextShell final : public NVExplorerCommandContext {
public:
  NVExplorerCommandContextShell(const NVExplorerCommand &command, IShellItemArray *items);
  ~NVExplorerCommandContextShell() = default;

  const std::vector<std::u16string> &paths() override;
  HWND owner_window() override;
  std::size_t item_count() override;
  bool is_background() override;
  PathSearch search_paths(const PathTest &test, const void *key = nullptr) override;

protected:
  SelectionKinds classify_selection() override;
  bool has(SelectionKind kind) override;

private:
  const NVExplorerCommand &command_;
  // The items of the call's array; null without one.
  std::shared_ptr<ShellItemSelection> selection_;
  // Without an item array: the site's folder when the command accepts a
  // folder background, read on first use.
  std::optional<std::vector<std::u16string>> background_paths_;
};

// The file-system folder shown by the window hosting the command, or empty text.
std::u16string site_folder_path(const NVExplorerCommand &command);

// Hands a submenu's child commands to the shell.
class NVExplorerEnumCommands final : public ComObject<IEnumExplorerCommand> {
public:
  explicit NVExplorerEnumCommands(std::vector<ComPtr<IExplorerCommand>> items) noexcept;

  STDMETHODIMP Next(ULONG count, IExplorerCommand **out, ULONG *fetched) noexcept override;
  STDMETHODIMP Skip(ULONG count) noexcept override;
  STDMETHODIMP Reset() noexcept override;
  STDMETHODIMP Clone(IEnumExplorerCommand **out) noexcept override;

private:
  std::vector<ComPtr<IExplorerCommand>> items_;
  std::size_t cursor_ = 0;
};
