// Undo steps of the editor sections: each changes one setting of a stored
// text command. A step is bound to the command it changed when it was pushed,
// never to whichever command is shown at the time of its undo or redo, so
// selecting another command in between leaves the step acting on its own.
#pragma once

#include "commands/pelorin_command.h"

#include <QUndoCommand>

#include <memory>
#include <string>

class PLSectionWidget;

// Merge ids of the steps that typing produces.
enum SectionStepId : int {
  separator_step_id = 1000,
  start_text_step_id = 1001,
  end_text_step_id = 1002,
};

class UndoItemSeparatorChange : public QUndoCommand {
public:
  UndoItemSeparatorChange(const QString &text, PLSectionWidget *section, std::u16string old_text,
                          std::u16string new_text);
  ~UndoItemSeparatorChange() override;

  void undo() override;
  void redo() override;
  int id() const override { return separator_step_id; }
  bool mergeWith(const QUndoCommand *other) override;

private:
  PLSectionWidget *section_;
  std::shared_ptr<PelorinCommand> command_;
  std::u16string old_text_;
  std::u16string new_text_;
};

class UndoAdditionalTextChange : public QUndoCommand {
public:
  enum Which : int { start = 0, end = 1 };

  UndoAdditionalTextChange(const QString &text, PLSectionWidget *section,
                           std::shared_ptr<PelorinCommand> command, int which,
                           std::u16string old_text, std::u16string new_text);
  ~UndoAdditionalTextChange() override;

  void undo() override;
  void redo() override;
  int id() const override;
  bool mergeWith(const QUndoCommand *other) override;

private:
  void apply(const std::u16string &text);

  PLSectionWidget *section_;
  std::shared_ptr<PelorinCommand> command_;
  int which_;
  std::u16string old_text_;
  std::u16string new_text_;
};

// A step that turns one flag of the command on or off: its pusher pushes it
// only for a real change, so undo sets the opposite.
class UndoFlagChange : public QUndoCommand {
public:
  using Setter = void (PelorinCommand::*)(bool);

  UndoFlagChange(const QString &text, PLSectionWidget *section, Setter setter, bool new_value);
  ~UndoFlagChange() override;

  void undo() override;
  void redo() override;

private:
  void apply(bool value);

  PLSectionWidget *section_;
  std::shared_ptr<PelorinCommand> command_;
  Setter setter_;
  bool new_value_;
};

class UndoNoStartEndTextIfOneItemChange : public UndoFlagChange {
public:
  UndoNoStartEndTextIfOneItemChange(const QString &text, PLSectionWidget *section, bool new_value);
};

class UndoFoldersAsFilesChange : public UndoFlagChange {
public:
  UndoFoldersAsFilesChange(const QString &text, PLSectionWidget *section, bool new_value);
};

class UndoAddFilesFromFoldersChange : public UndoFlagChange {
public:
  UndoAddFilesFromFoldersChange(const QString &text, PLSectionWidget *section, bool new_value);
};

class UndoLimitFolderDepthChange : public UndoFlagChange {
public:
  UndoLimitFolderDepthChange(const QString &text, PLSectionWidget *section, bool new_value);
};

class UndoSortOrderChange : public QUndoCommand {
public:
  UndoSortOrderChange(const QString &text, PLSectionWidget *section, int old_sort, int new_sort);
  ~UndoSortOrderChange() override;

  void undo() override;
  void redo() override;

private:
  void apply(int sort);

  PLSectionWidget *section_;
  std::shared_ptr<PelorinCommand> command_;
  int old_sort_;
  int new_sort_;
};

class UndoMaxFolderDepthChange : public QUndoCommand {
public:
  UndoMaxFolderDepthChange(const QString &text, PLSectionWidget *section, int old_depth,
                           int new_depth);
  ~UndoMaxFolderDepthChange() override;

  void undo() override;
  void redo() override;

private:
  void apply(int depth);

  PLSectionWidget *section_;
  std::shared_ptr<PelorinCommand> command_;
  int old_depth_;
  int new_depth_;
};

class UndoContextMenuOptions : public QUndoCommand {
public:
  // The old pair is read from the section's command here, before the push.
  UndoContextMenuOptions(const QString &text, PLSectionWidget *section, bool use_default_rules,
                         int show_rule);
  ~UndoContextMenuOptions() override;

  void undo() override;
  void redo() override;

private:
  void apply(bool use_default_rules, int show_rule);

  PLSectionWidget *section_;
  std::shared_ptr<PelorinCommand> command_;
  bool old_use_default_;
  int old_rule_;
  bool new_use_default_;
  int new_rule_;
};
