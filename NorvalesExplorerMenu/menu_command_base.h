// The base of every menu command made from an entry of the stored context-menu list.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <windows.h>

#include "Libs/ExplorerMenuLib/NVContextMenuCommandBase.h"
#include "Libs/ExplorerMenuLib/NVExplorerCommandContext.h"
#include "commands/nv_command_base.h"

class MenuCommandBase : public NVContextMenuCommandBase {
public:
  MenuCommandBase(std::shared_ptr<const NVCommandBase> command, std::int32_t index);

  // The singular name for one selected item, the plural name otherwise.
  std::u16string title(NVExplorerCommandContext &context) const override;
  // CTRL+click on an entry of the stored list opens the configuration window on
  // that entry instead of running it.
  void invoke(NVExplorerCommandContext &context) const override;
  // Carries the entry out.
  virtual void execute(NVExplorerCommandContext &context) const = 0;

  const std::shared_ptr<const NVCommandBase> &command() const { return command_; }

private:
  std::shared_ptr<const NVCommandBase> command_;
};

// Whether CTRL is held (the high bit of the key's state on this thread).
bool control_key_down();

// Sends the selection and the entry's position to the configuration window;
// failures end in an error box captioned with the title.
void open_configure_app(NVExplorerCommandContext &context, const std::u16string &title,
                        std::int32_t command_index);

// Puts `text` on the clipboard; throws when the clipboard cannot be opened or
// does not take the text, so no caller goes on as if the copy had happened.
void copy_text_to_clipboard(const std::u16string &text);

// The module the dialogs, pictures and strings are loaded from.
HINSTANCE menu_resources();

// The extension's menu-command factories, one per command type. Written only
// during the one-time module set-up, read without a lock afterwards.
using MenuCommandFactories = MenuNodeFactories<NVCommandBase, NVCommandBase::CommandType>;
using MenuCommandFactory = MenuCommandFactories::Factory;
MenuCommandFactories::Map &menu_command_factories();

// Stores `factory` under `command_type`, replacing any factory stored for it.
void register_menu_command_factory(NVCommandBase::CommandType command_type,
                                   MenuCommandFactory factory);

// The factory's node for (command, index); empty when no factory serves the type.
MenuNodePtr create_menu_command(std::shared_ptr<const NVCommandBase> command, std::int32_t index);
