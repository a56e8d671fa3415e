// The values that the file and folder filter widgets edit, as one undo step
// carries them, and the host section that applies them to its command.
#pragma once

#include "core/item_filter.h"

#include <memory>
#include <string>

class PelorinCommand;
class QWidget;

struct FileFilterSettings {
  bool enabled = false;
  // Empty when no preset is chosen.
  std::u16string preset_uuid;
  ItemFilter filter;

  bool operator==(const FileFilterSettings &other) const = default;
};

struct FolderFilterSettings {
  bool enabled = false;
  ItemFilter filter;

  bool operator==(const FolderFilterSettings &other) const = default;
};

FileFilterSettings file_filter_settings(const PelorinCommand &command);
FolderFilterSettings folder_filter_settings(const PelorinCommand &command);
void apply_filter_settings(PelorinCommand &command, const FileFilterSettings &settings);
void apply_filter_settings(PelorinCommand &command, const FolderFilterSettings &settings);

// What the filter widgets and their undo steps need of the editor section
// that holds them.
class FilterHost {
public:
  // The command the section shows; null before it has one.
  virtual std::shared_ptr<PelorinCommand> filtered_command() const = 0;
  // A step has set a filter of that command: the section shows it again when
  // it is the command shown, and tells the page that a command changed.
  virtual void filter_applied(const std::shared_ptr<PelorinCommand> &command) = 0;
  // The section as a widget: relayouts of a filter widget climb up to it.
  virtual QWidget *host_widget() = 0;

protected:
  ~FilterHost() = default;
};
