// The extension's one-time set-up and the menu tree each root builds.
#include "NorvalesExplorerMenu/module_setup.h"

#include "Libs/ExplorerMenuLib/retryable_once.h"
#include "NorvalesExplorerMenu/dll_main.h"
#include "NorvalesExplorerMenu/menu_command_base.h"
#include "NorvalesExplorerMenu/menu_commands.h"
#include "commands/nv_command_base.h"
#include "commands/nv_config.h"
#include "commands/stored_commands.h"

HINSTANCE resource_instance = nullptr;

namespace {
RetryableOnce setup_once;
}

void init_menu_module() {
  resource_instance = module_instance;
  // Read in full, so a long install folder still finds its data files.
  const std::u16string folder = module_folder(module_instance);
  register_menu_commands(folder);
  NVConfigLive::install(folder);
}

MenuNodePtr build_menu_tree(const std::vector<std::shared_ptr<NVCommandBase>> &context_menu_list) {
  MenuNodeList children;
  // Every entry counts, shown or not, so a node's id is its stored position.
  std::int32_t index = 0;
  for (const std::shared_ptr<NVCommandBase> &entry : context_menu_list) {
    if (MenuNodePtr node = create_menu_command(entry, index)) children.push_back(std::move(node));
    ++index;
  }
  auto more = std::make_shared<NVCommandBuiltin>(NVCommandBase::Configure, more_commands_name);
  if (MenuNodePtr node = create_menu_command(std::move(more), -1)) {
    MenuNodeList others = children;
    children.push_back(std::make_shared<MenuCommandFallback>(std::move(node), std::move(others)));
  }
  return std::make_shared<NVContextMenuCommandSubmenu>(menu_title, std::move(children));
}

MenuNodePtr
build_menu_root(RetryableOnce &once, const std::function<void()> &setup,
                const std::function<std::vector<std::shared_ptr<NVCommandBase>>()> &load) noexcept {
  try {
    once.run(setup);
    return build_menu_tree(load());
  } catch (...) {
    // The menu stays empty, with no message inside File Explorer; a failed
    // set-up runs again at the next root.
    return {};
  }
}

MenuNodePtr build_menu_root() noexcept {
  return build_menu_root(setup_once, init_menu_module, [] {
    StoredCommands stored;
    stored.load();
    // The nodes keep their commands alive; the rest of what was loaded goes.
    return std::vector<std::shared_ptr<NVCommandBase>>(stored.menu_commands);
  });
}
