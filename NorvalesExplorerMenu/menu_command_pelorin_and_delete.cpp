// The entry that copies the selected item's name, then deletes the item.
#include "NorvalesExplorerMenu/menu_command_pelorin_and_delete.h"

#include <stdexcept>

#include "NorvalesExplorerMenu/menu_command_file_operations.h"
#include "commands/nv_command_base.h"
#include "core/clipboard.h"
#include "core/number_text.h"

bool MenuCommandPelorinAndDelete::is_visible(NVExplorerCommandContext &context) const {
  return context.item_count() == 1;
}

void MenuCommandPelorinAndDelete::execute(NVExplorerCommandContext &context) const {
  const auto paths = context.paths();
  if (paths.empty()) return;
  const std::u16string name = get_file_name(paths.front());
  if (name.empty()) return;
  {
    Clipboard clipboard;
    if (!clipboard.open()) throw std::runtime_error("Failed to open Windows clipboard");
    if (!clipboard.set_text(name))
      throw std::runtime_error("Failed to copy text to Windows clipboard");
  }
  delete_item(paths.front());
}

void MenuCommandPelorinAndDelete::install() {
  register_menu_command_factory(
      NVCommandBase::PelorinAndDelete,
      [](std::shared_ptr<const NVCommandBase> command, std::int32_t index) -> MenuNodePtr {
        return std::make_shared<MenuCommandPelorinAndDelete>(std::move(command), index);
      });
}
