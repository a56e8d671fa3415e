// The editor panels of the name part and the path part.
#pragma once

#include "configure/parts/item_controls_base_widget.h"

// Forward declarations are enough, as this header only holds and returns pointers to these
// classes.
class NVIntEdit;
class QCheckBox;
class QComboBox;
class QLabel;
class VariableSizeTextEdit;

// Edits the type and case of a name part; no control here depends on another, so nothing is ever
// greyed out.
class NameControlsWidget final : public ItemControlsBaseWidget {
  Q_OBJECT

public:
  using ItemControlsBaseWidget::ItemControlsBaseWidget;
  int part_type() const override { return ItemPartBase::Name; }
  QLayout *build_controls() override;
  void update_from_part() override;

  QComboBox *type_combo() const { return type_combo_; }
  QComboBox *case_combo() const { return case_combo_; }

private Q_SLOTS:
  void name_type_changed(int index);
  void case_type_changed(int index);

private:
  QComboBox *type_combo_ = nullptr;
  QComboBox *case_combo_ = nullptr;
};

// Edits a path part. Type and limit flag control whether other fields are enabled, so their two
// slots refresh that state, while the separator, number and case slots only push their value.
class PathControlsWidget final : public ItemControlsBaseWidget {
  Q_OBJECT

public:
  using ItemControlsBaseWidget::ItemControlsBaseWidget;
  int part_type() const override { return ItemPartBase::Path; }
  QLayout *build_controls() override;
  void update_from_part() override;

  QComboBox *type_combo() const { return type_combo_; }
  QLabel *separator_label() const { return separator_label_; }
  VariableSizeTextEdit *separator_edit() const { return separator_edit_; }
  QCheckBox *limit_check_box() const { return limit_check_box_; }
  QLabel *max_label() const { return max_label_; }
  NVIntEdit *max_edit() const { return max_edit_; }
  QComboBox *case_combo() const { return case_combo_; }

private Q_SLOTS:
  void path_type_changed(int index);
  void separator_text_changed();
  void limit_num_parent_folders_changed(Qt::CheckState state);
  void num_parent_folders_changed(const QString &text);
  void case_type_changed(int index);

private:
  // Call after the part's type or limit flag has changed; it does nothing without a path part.
  void update_enabled_controls();

  // These pointers are null until build_controls has run, and so are the results of the accessors
  // above.
  QComboBox *type_combo_ = nullptr;
  QLabel *separator_label_ = nullptr;
  VariableSizeTextEdit *separator_edit_ = nullptr;
  QCheckBox *limit_check_box_ = nullptr;
  QLabel *max_label_ = nullptr;
  NVIntEdit *max_edit_ = nullptr;
  QComboBox *case_combo_ = nullptr;
};
