// The menu entry of a stored text command: its text goes to the clipboard.
#include "NorvalesExplorerMenu/menu_command_pelorin.h"

#include <stdexcept>
#include <utility>

#include "Libs/DialogSettingsLib/registry.h"
#include "NorvalesExplorerMenu/checksum_compare_dialog.h"
#include "NorvalesExplorerMenu/confirm_dialog.h"
#include "NorvalesExplorerMenu/scanning_dialog.h"
#include "commands/clipboard_checksum.h"
#include "commands/pelorin_command.h"
#include "core/items_set.h"
#include "core/text_conversion.h"
#include "core/win_error.h"

MenuCommandPelorin::MenuCommandPelorin(std::shared_ptr<const PelorinCommand> command,
                                       std::int32_t index)
    : MenuCommandBase(command, index), text_command_(std::move(command)) {}

bool show_rule_holds(ShowRule rule, NVExplorerCommandContext &context) {
  struct ContextSelection {
    NVExplorerCommandContext &context;
    std::size_t count() const { return context.item_count(); }
    bool has_files() const { return context.has_files(); }
    bool has_folders() const { return context.has_folders(); }
    bool has_links() const { return context.has_reparse_points(); }
  };
  return show_rule_holds(rule, ContextSelection{context});
}

bool MenuCommandPelorin::is_visible(NVExplorerCommandContext &context) const {
  const ShowRule rule = text_command_->show_using_default_rules()
                            ? text_command_->default_show_rule()
                            : text_command_->show_rule();
  if (!show_rule_holds(rule, context)) return false;
  if (!text_command_->file_filter_active() && !text_command_->folder_filter_active()) return true;
  // Stops at the first path that passes. The search is made once per selection
  // (keyed by the command) and under the classification's budget; one that runs
  // out of time shows the entry, and running it filters the items properly.
  const PathSearch search = context.search_paths(
      [this](const std::u16string &path, bool is_folder) {
        return text_command_->path_passes_filters(path, is_folder);
      },
      text_command_.get());
  return search != PathSearch::not_found;
}

void MenuCommandPelorin::execute(NVExplorerCommandContext &context) const {
  auto items = std::make_shared<NVItemsSet>();
  for (const auto &path : context.paths())
    items->add(path);
  HWND owner = context.owner_window();

  std::u16string text;
  {
    PelorinScanningDialog scanning(menu_resources(), text_command_, items);
    const INT_PTR result = scanning.show(owner);
    // A dialog that cannot be shown must not look like a cancel to the user.
    if (result == -1) throw WinLastErrorException("DialogBoxParam");
    if (result == PelorinScanningDialog::run_failed)
      throw std::runtime_error(wstring_to_utf8(scanning.error_text()));
    if (result != IDOK) return;
    text = scanning.text();
  }

  if (const auto match = compare_checksum_with_clipboard(*text_command_, *items, text)) {
    ChecksumCompareDialog compare(menu_resources(), match->clipboard_digest, match->computed_digest,
                                  match->type_name, match->match);
    const INT_PTR result = compare.show(owner);
    if (result == -1) throw WinLastErrorException("DialogBoxParam");
    if (result != IDOK) return;
  }

  // A copy that did not happen must not be confirmed as one.
  copy_text_to_clipboard(text);

  const Registry registry(u"Pelorin");
  std::uint32_t suppress = 0;
  if (registry.get_dword(suppress_value, suppress) && suppress != 0) return;

  PelorinConfirmDialog confirm(menu_resources(), text);
  confirm.show(owner);
  // The setting is a convenience; failing to store it costs only another dialog.
  if (confirm.suppress()) registry.set_dword(suppress_value, 1);
}

void MenuCommandPelorin::install() {
  register_menu_command_factory(
      NVCommandBase::Pelorin,
      [](std::shared_ptr<const NVCommandBase> command, std::int32_t index) -> MenuNodePtr {
        auto text_command = std::dynamic_pointer_cast<const PelorinCommand>(command);
        if (!text_command) return {};
        return std::make_shared<MenuCommandPelorin>(std::move(text_command), index);
      });
}
