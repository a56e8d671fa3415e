// The base of every menu command made from an entry of the stored context-menu list.
#include "NorvalesExplorerMenu/menu_command_base.h"

#include <stdexcept>
#include <utility>

#include "NorvalesExplorerMenu/module_setup.h"
#include "NorvalesExplorerMenu/pipe_client.h"
#include "commands/nv_command_base.h"
#include "core/clipboard.h"

// Turns stored commands into menu entries and handles clicks on them. create_menu_command picks
// the factory registered for the command's type from one shared registry; the entry made takes its
// title from the stored command, and a click leads either to its execute or to the configuration
// window.
MenuCommandBase::MenuCommandBase(std::shared_ptr<const NVCommandBase> command, std::int32_t index)
    : NVContextMenuCommandBase(index), command_(std::move(command)) {}

std::u16string MenuCommandBase::title(NVExplorerCommandContext &context) const {
  return command_->display_name(context.item_count() == 1);
}

void MenuCommandBase::invoke(NVExplorerCommandContext &context) const {
  // A negative index names no position to open the window on, so such an entry runs even with CTRL
  // held.
  if (id() >= 0 && control_key_down()) {
    open_configure_app(context, title(context), id());
    return;
  }
  execute(context);
}

bool control_key_down() {
  // The low bit only tells the toggle state, so it is masked out.
  return (GetKeyState(VK_CONTROL) & 0x8000) != 0;
}

void open_configure_app(NVExplorerCommandContext &context, const std::u16string &title,
                        std::int32_t command_index) {
  open_configure_app(context.owner_window(), context.paths(), title, command_index);
}

void copy_text_to_clipboard(const std::u16string &text) {
  Clipboard clipboard;
  if (!clipboard.open()) throw std::runtime_error("Failed to open Windows clipboard");
  if (!clipboard.set_text(text))
    throw std::runtime_error("Failed to copy text to Windows clipboard");
}

HINSTANCE menu_resources() {
  return resource_instance;
}

namespace {
MenuCommandFactories &factories() {
  // Built on first use, so it exists whenever the first registration comes.
  static MenuCommandFactories registry;
  return registry;
}
} // namespace

MenuCommandFactories::Map &menu_command_factories() {
  return factories().map();
}

void register_menu_command_factory(NVCommandBase::CommandType command_type,
                                   MenuCommandFactory factory) {
  factories().add(command_type, std::move(factory));
}

MenuNodePtr create_menu_command(std::shared_ptr<const NVCommandBase> command, std::int32_t index) {
  if (!command) return {};
  // Read before the call, since arguments are evaluated in no fixed order and the pointer may
  // already be moved from.
  const NVCommandBase::CommandType type = command->command_type();
  return factories().create(type, std::move(command), index);
}
