/*
 * Resolves a source to its parts list on each call; a command, when set, takes precedence over a
 * directly held list.
 */
#include "configure/parts/parts_list_source.h"

#include "commands/pelorin_command.h"

PartsListSource::PartsListSource(std::shared_ptr<PelorinCommand> command, bool folders)
    : command_(std::move(command)), folders_(folders) {}

PartsListSource::PartsListSource(std::shared_ptr<ItemPartsList> list) : list_(std::move(list)) {}

std::shared_ptr<ItemPartsList> PartsListSource::list() const {
  if (!command_) return list_;
  return folders_ ? command_->folder_parts() : command_->file_parts();
}

bool PartsListSource::operator==(const PartsListSource &other) const {
  // If only one side has a command, the pointers differ and the sources are unequal.
  if (command_ || other.command_) return command_ == other.command_ && folders_ == other.folders_;
  return list_ == other.list_;
}
