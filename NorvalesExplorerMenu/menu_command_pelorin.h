// The menu entry of a stored text command: its text goes to the clipboard.
#pragma once

#include <memory>

#include "NorvalesExplorerMenu/menu_command_base.h"

class PelorinCommand;
enum ShowRule : int;

class MenuCommandPelorin final : public MenuCommandBase {
public:
  MenuCommandPelorin(std::shared_ptr<const PelorinCommand> command, std::int32_t index);

  // The command's show rule holds for the selection and a selected path passes
  // its filters (or the search for one ran out of time); the context is asked
  // only what the rule needs, and for paths only when a filter is active.
  bool is_visible(NVExplorerCommandContext &context) const override;
  // Runs the command behind the scanning dialog, offers the checksum
  // comparison, copies the text and confirms it.
  void execute(NVExplorerCommandContext &context) const override;

  static void install();

  // The per-user switch that turns the confirmation off.
  static constexpr const char16_t *suppress_value = u"SuppressConfirmDlg";

private:
  std::shared_ptr<const PelorinCommand> text_command_;
};

// Whether `rule` holds for the selection of the context.
bool show_rule_holds(ShowRule rule, NVExplorerCommandContext &context);
