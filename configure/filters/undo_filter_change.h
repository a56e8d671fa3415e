// Undo steps of the file and folder filters. Each step is bound to the
// command it changed, so undoing it after another command was selected still
// restores that command and no other.
#pragma once

#include "configure/filters/filter_settings.h"

#include <QUndoCommand>

#include <memory>

class PLSectionWidget;

template <class Settings> class UndoFilterChange : public QUndoCommand {
public:
  // The old settings are read from the section's command now, before the
  // push runs redo.
  UndoFilterChange(const QString &text, PLSectionWidget *section, Settings new_settings);
  ~UndoFilterChange() override;

  void undo() override { apply(old_settings_); }
  void redo() override { apply(new_settings_); }

  const std::shared_ptr<PelorinCommand> &command() const { return command_; }

private:
  void apply(const Settings &settings);

  PLSectionWidget *section_;
  std::shared_ptr<PelorinCommand> command_;
  Settings old_settings_;
  Settings new_settings_;
};

class UndoFileFilterChange final : public UndoFilterChange<FileFilterSettings> {
public:
  using UndoFilterChange::UndoFilterChange;
};

class UndoFolderFilterChange final : public UndoFilterChange<FolderFilterSettings> {
public:
  using UndoFilterChange::UndoFilterChange;
};

extern template class UndoFilterChange<FileFilterSettings>;
extern template class UndoFilterChange<FolderFilterSettings>;
