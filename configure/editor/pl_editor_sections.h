// The editor sections of a stored text command's settings that are not part
// lists: the items separator, the additional text, the sort order and when the
// context menu shows the command.
#pragma once

#include "configure/editor/pl_section_widget.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class VariableSizeTextEdit;

class PLItemSeparatorSection : public PLSectionWidget {
  Q_OBJECT

public:
  PLItemSeparatorSection(QUndoStack *undo_stack, QWidget *parent);

  QString title() const override;
  void update_from_command() override;

  VariableSizeTextEdit *edit() const { return edit_; }

private:
  void text_changed();

  VariableSizeTextEdit *edit_;
  // Set while a typed change is pushed: the step's reload must not rewrite
  // the text under the cursor.
  bool pushing_ = false;
};

class PLAdditionalTextSection : public PLSectionWidget {
  Q_OBJECT

public:
  PLAdditionalTextSection(QUndoStack *undo_stack, QWidget *parent);

  QString title() const override;
  void update_from_command() override;

  VariableSizeTextEdit *start_edit() const { return start_edit_; }
  VariableSizeTextEdit *end_edit() const { return end_edit_; }
  QCheckBox *one_item_check() const { return one_item_check_; }

private:
  void text_changed(int which);
  void one_item_state_changed(Qt::CheckState state);

  QGridLayout *grid_;
  VariableSizeTextEdit *start_edit_;
  VariableSizeTextEdit *end_edit_;
  QCheckBox *one_item_check_;
  bool pushing_ = false;
};

class PLSortOptionsSection : public PLSectionWidget {
  Q_OBJECT

public:
  PLSortOptionsSection(QUndoStack *undo_stack, QWidget *parent);

  QString title() const override;
  void update_from_command() override;

  QComboBox *combo() const { return combo_; }
  // The user's choice of an entry, as the combo's activated signal gives it.
  void sort_chosen(int index);

private:
  QComboBox *combo_;
};

class PLContextMenuOptionsSection : public PLSectionWidget {
  Q_OBJECT

public:
  PLContextMenuOptionsSection(QUndoStack *undo_stack, QWidget *parent);

  QString title() const override;
  void update_from_command() override;

  QCheckBox *default_rules_check() const { return default_rules_check_; }
  QComboBox *combo() const { return combo_; }

  // The combo's row of a rule, or 0 when no row has it; the rule of a row,
  // AtLeastOneItem outside the rows.
  static int row_of_rule(int rule);
  static int rule_of_row(int row);

private:
  void options_changed(const QString &step_text);

  QCheckBox *default_rules_check_;
  QComboBox *combo_;
  bool loading_ = false;
};
