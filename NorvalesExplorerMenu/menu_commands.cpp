// Registers the factories of every menu command the extension serves.
#include "NorvalesExplorerMenu/menu_commands.h"

#include "NorvalesExplorerMenu/menu_command_options.h"
#include "NorvalesExplorerMenu/menu_command_paste_filename.h"
#include "NorvalesExplorerMenu/menu_command_pelorin.h"
#include "NorvalesExplorerMenu/menu_command_pelorin_and_delete.h"
#include "NorvalesExplorerMenu/menu_command_tessaly.h"

void register_menu_commands(const std::u16string &module_folder) {
  MenuCommandPelorin::install();
  MenuCommandPelorinAndDelete::install();
  MenuCommandPasteFilename::install();
  MenuCommandPelorinOptions::install();
  // Commands 5 and 6 have no entry in the menus.
  TessalyCommand::install(module_folder);
}
