// The entry that copies the selected item's name, then deletes the item.
#pragma once

#include "NorvalesExplorerMenu/menu_command_base.h"

class MenuCommandPelorinAndDelete final : public MenuCommandBase {
public:
  using MenuCommandBase::MenuCommandBase;

  // Exactly one item selected.
  bool is_visible(NVExplorerCommandContext &context) const override;
  // The name is on the clipboard before the deletion starts; when it cannot be
  // put there, nothing is deleted.
  void execute(NVExplorerCommandContext &context) const override;

  static void install();
};
