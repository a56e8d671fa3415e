// The entry that opens the configuration window.
#include "NorvalesExplorerMenu/menu_command_options.h"

#include "commands/nv_command_base.h"

// Passes -1 as the position, so the configuration window opens on no particular entry; install
// registers the factory that makes this node for commands of type Configure.
void MenuCommandPelorinOptions::execute(NVExplorerCommandContext &context) const {
  open_configure_app(context, title(context), -1);
}

void MenuCommandPelorinOptions::install() {
  register_menu_command_factory(
      NVCommandBase::Configure,
      [](std::shared_ptr<const NVCommandBase> command, std::int32_t index) -> MenuNodePtr {
        return std::make_shared<MenuCommandPelorinOptions>(std::move(command), index);
      });
}
