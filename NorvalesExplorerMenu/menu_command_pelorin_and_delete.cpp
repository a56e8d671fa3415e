// The entry that copies the selected item's name, then deletes the item.
#include "NorvalesExplorerMenu/menu_command_pelorin_and_delete.h"

#include "NorvalesExplorerMenu/menu_command_file_operations.h"
#include "commands/nv_command_base.h"
#include "core/number_text.h"

// Ties the two steps of one menu entry together: install registers a factory for the command type,
// and the node it makes takes the name from the first selected path, then hands that same path to
// the deletion.
bool MenuCommandPelorinAndDelete::is_visible(NVExplorerCommandContext &context) const {
  return context.item_count() == 1;
}

void MenuCommandPelorinAndDelete::execute(NVExplorerCommandContext &context) const {
  const auto &paths = context.paths();
  if (paths.empty()) return;
  const std::u16string name = get_file_name(paths.front());
  // A path that yields no file name ends here, before clipboard or item is touched.
  if (name.empty()) return;
  copy_text_to_clipboard(name);
  delete_item(paths.front());
}

void MenuCommandPelorinAndDelete::install() {
  register_menu_command_factory(
      NVCommandBase::PelorinAndDelete,
      [](std::shared_ptr<const NVCommandBase> command, std::int32_t index) -> MenuNodePtr {
        return std::make_shared<MenuCommandPelorinAndDelete>(std::move(command), index);
      });
}
