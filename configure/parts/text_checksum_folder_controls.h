// The editor panels of the text part, the checksum part and the two
// folder-contents parts.
#pragma once

#include "configure/parts/item_controls_base_widget.h"

#include <map>

class QCheckBox;
class QComboBox;
class VariableSizeTextEdit;

// Edits the text of one ItemPartText through a single field that grows or shrinks with its
// content.
class TextControlsWidget final : public ItemControlsBaseWidget {
  Q_OBJECT

public:
  using ItemControlsBaseWidget::ItemControlsBaseWidget;
  int part_type() const override { return ItemPartBase::Text; }
  QLayout *build_controls() override;
  void update_from_part() override;
  void focus_first_field() override;

  VariableSizeTextEdit *text_edit() const { return text_edit_; }

protected:
  void resizeEvent(QResizeEvent *event) override;

private Q_SLOTS:
  void text_changed();
  void text_size_changed();

private:
  // Null until build_controls runs; from then on it is a child of this panel, which deletes it.
  VariableSizeTextEdit *text_edit_ = nullptr;
};

// Edits the type and letter case of a checksum part. Switching the type also switches the
// upper-case box to the choice remembered for that type.
class ChecksumControlsWidget final : public ItemControlsBaseWidget {
  Q_OBJECT

public:
  using ItemControlsBaseWidget::ItemControlsBaseWidget;
  int part_type() const override { return ItemPartBase::Checksum; }
  QLayout *build_controls() override;
  void update_from_part() override;

  QComboBox *type_combo() const { return type_combo_; }
  QCheckBox *uppercase_check_box() const { return uppercase_check_box_; }

private Q_SLOTS:
  void checksum_type_changed(int index);
  void uppercase_state_changed(Qt::CheckState state);

private:
  // Row numbers are positions in ItemPartChecksum::all_types().
  QComboBox *type_combo_ = nullptr;
  QCheckBox *uppercase_check_box_ = nullptr;
  // The upper-case choice last used with each type in this panel.
  std::map<int, bool> uppercase_by_type_;
};

// Holds the fields and slots shared by the two folder part types. It does not override
// part_type(), which is left to the subclasses below.
class FolderContentsControlsWidget : public ItemControlsBaseWidget {
  Q_OBJECT

public:
  using ItemControlsBaseWidget::ItemControlsBaseWidget;
  QLayout *build_controls() override;
  void update_from_part() override;

  VariableSizeTextEdit *indent_edit() const { return indent_edit_; }
  VariableSizeTextEdit *start_edit() const { return start_edit_; }
  VariableSizeTextEdit *end_edit() const { return end_edit_; }

private Q_SLOTS:
  void indent_text_changed();
  void start_text_changed();
  void end_text_changed();
  void text_size_changed();

private:
  VariableSizeTextEdit *indent_edit_ = nullptr;
  VariableSizeTextEdit *start_edit_ = nullptr;
  VariableSizeTextEdit *end_edit_ = nullptr;
};

// Differs from its sibling below by the part type it reports. With no signals or slots of its own
// it needs no Q_OBJECT, so metaObject() names the base class.
class FolderFilesControlsWidget final : public FolderContentsControlsWidget {
public:
  using FolderContentsControlsWidget::FolderContentsControlsWidget;
  int part_type() const override { return ItemPartBase::FolderFiles; }
};

class FolderSubfoldersControlsWidget final : public FolderContentsControlsWidget {
public:
  using FolderContentsControlsWidget::FolderContentsControlsWidget;
  int part_type() const override { return ItemPartBase::FolderSubfolders; }
};
