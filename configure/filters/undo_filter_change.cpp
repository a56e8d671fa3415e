/*
 * Applies filter settings to a command and tells the section about the edit, along one path for
 * undo and redo. The template parameter picks the file or the folder settings.
 */
#include "configure/filters/undo_filter_change.h"

#include "commands/pelorin_command.h"
#include "configure/editor/pl_section_widget.h"

#include <type_traits>

namespace {

template <class Settings> Settings settings_of(const PelorinCommand &command) {
  if constexpr (std::is_same_v<Settings, FileFilterSettings>)
    return file_filter_settings(command);
  else
    return folder_filter_settings(command);
}

} // namespace

template <class Settings>
UndoFilterChange<Settings>::UndoFilterChange(const QString &text, PLSectionWidget *section,
                                             Settings new_settings)
    : QUndoCommand(text), section_(section), command_(section->command()),
      new_settings_(std::move(new_settings)) {
  // A section without a command leaves old_settings_ at its default; apply then returns early, so
  // such a step changes nothing.
  if (command_) old_settings_ = settings_of<Settings>(*command_);
}

template <class Settings> UndoFilterChange<Settings>::~UndoFilterChange() = default;

template <class Settings> void UndoFilterChange<Settings>::apply(const Settings &settings) {
  if (!command_) return;
  apply_filter_settings(*command_, settings);
  section_->command_edited(command_);
}

// The template bodies are in this source file, so these two lines emit the code the header's
// extern declarations rely on.
template class UndoFilterChange<FileFilterSettings>;
template class UndoFilterChange<FolderFilterSettings>;
