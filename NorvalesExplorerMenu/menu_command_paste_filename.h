// The entries that paste the clipboard text as the selected item's new name.
#pragma once

#include <string>

#include "NorvalesExplorerMenu/menu_command_base.h"

class MenuCommandPasteFilename final : public MenuCommandBase {
public:
  MenuCommandPasteFilename(std::shared_ptr<const NVCommandBase> command, std::int32_t index,
                           bool keep_extension);

  // One item selected and a usable file name on the clipboard.
  bool is_visible(NVExplorerCommandContext &context) const override;
  // Renames the item to the clipboard text (plus its extension when kept).
  void execute(NVExplorerCommandContext &context) const override;

  bool keep_extension() const { return keep_extension_; }

  // Registers the entries that replace the whole name and that keep the extension.
  static void install();

private:
  bool keep_extension_;
};

// 1 to 254 code units, none a control character or one of " * / : < > ? \ |.
bool is_usable_file_name(const std::u16string &text);

// Whether the clipboard holds a usable file name; asked once per context.
bool clipboard_holds_file_name(NVExplorerCommandContext &context);
