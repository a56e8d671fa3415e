// The classic context menu (IShellExtInit, IContextMenu) over a menu tree.
#pragma once

#include <shlobj.h>
#include <shobjidl.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "Libs/ExplorerMenuLib/NVContextMenuCommandBase.h"
#include "Libs/ExplorerMenuLib/com_object.h"

class NVClassicContextMenu : public ComObject<IShellExtInit, IContextMenu> {
public:
  // `title` is the caption of error boxes; the menu text comes from the root node.
  // `root` may be empty (building the tree failed): the menu then adds nothing.
  NVClassicContextMenu(std::u16string title, MenuNodePtr root);

  // IShellExtInit
  STDMETHODIMP Initialize(PCIDLIST_ABSOLUTE folder, IDataObject *data,
                          HKEY prog_id) noexcept override;

  // IContextMenu
  STDMETHODIMP QueryContextMenu(HMENU menu, UINT index, UINT id_first, UINT id_last,
                                UINT flags) noexcept override;
  STDMETHODIMP InvokeCommand(CMINVOKECOMMANDINFO *info) noexcept override;
  STDMETHODIMP GetCommandString(UINT_PTR offset, UINT type, UINT *reserved, CHAR *buffer,
                                UINT size) noexcept override;

  const std::vector<std::u16string> &paths() const noexcept { return *paths_; }
  bool background() const noexcept { return background_; }

protected:
  bool accepts_background_ = false; // no menu of this system accepts a folder background

private:
  HRESULT initialize(PCIDLIST_ABSOLUTE folder, IDataObject *data);
  HRESULT query_context_menu(HMENU menu, UINT index, UINT id_first, UINT id_last, UINT flags);

  std::u16string title_;
  MenuNodePtr root_;
  // Shared with the contexts of the menu calls, which keep it while they run
  // even when a new Initialize replaces it.
  std::shared_ptr<const std::vector<std::u16string>> paths_;
  bool background_ = false;
  // commands_[k] is the node behind id id_first + k of the latest QueryContextMenu.
  MenuNodeList commands_;
};
