// The entry that opens the configuration window.
#pragma once

#include "NorvalesExplorerMenu/menu_command_base.h"

// The entry that opens the configuration window, never on a particular entry.
class MenuCommandPelorinOptions final : public MenuCommandBase {
public:
  using MenuCommandBase::MenuCommandBase;

  void execute(NVExplorerCommandContext &context) const override;

  static void install();
};
