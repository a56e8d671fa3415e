// The classic context-menu root: the menu tree under the title "Pelorin".
#pragma once

#include "Libs/ExplorerMenuLib/NVClassicContextMenu.h"

class NorvalesContextMenuRoot final : public NVClassicContextMenu {
public:
  // Reads the stored commands afresh and builds a new tree.
  NorvalesContextMenuRoot();
};
