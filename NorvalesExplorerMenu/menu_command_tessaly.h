// The entry that opens the multi-rename dialog of the multi-rename library.
#pragma once

#include <string>

#include "NorvalesExplorerMenu/menu_command_base.h"

class TessalyCommand final : public MenuCommandBase {
public:
  // `module_folder` ends with a backslash; the library is looked for there only.
  TessalyCommand(std::shared_ptr<const NVCommandBase> command, std::int32_t index,
                 std::u16string module_folder);

  // More than one item selected.
  bool is_visible(NVExplorerCommandContext &context) const override;
  // Calls the library's export with the owner window and the selected paths;
  // a missing library or export does nothing.
  void execute(NVExplorerCommandContext &context) const override;

  static void install(const std::u16string &module_folder);

  static constexpr const char16_t *library_name = u"Tessaly.dll";

private:
  std::u16string module_folder_;
};
