// The Windows 11 menu root: the menu tree under "Pelorin", with the module's icon.
#pragma once

#include "Libs/ExplorerMenuLib/NVExplorerCommand.h"

// The icon group of the menu entry in this module's resources.
inline constexpr int menu_icon_resource_id = 102;

class NorvalesExplorerCommandsRoot final : public NVExplorerCommand {
public:
  // Reads the stored commands afresh and builds a new tree.
  NorvalesExplorerCommandsRoot();

  // The module path followed by ",-102".
  STDMETHODIMP GetIcon(IShellItemArray *items, LPWSTR *icon) noexcept override;
};
