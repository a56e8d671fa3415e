// The editor panels of the size, date and auto-number parts, and the size and
// date format lists they share with the property panel.
#pragma once

#include "configure/parts/item_controls_base_widget.h"

#include <QStringList>

class NVIntEdit;
class QCheckBox;
class QComboBox;

// The size formats in value order, translated in the given context.
QStringList size_format_texts(const char *context);
// The date formats in combo order, and the stored value of each combo index.
QStringList date_format_texts(const char *context);
int date_format_value_at(int index);
// The combo index of a stored date format, or -1.
int date_format_index_of(int value);

class SizeControlsWidget final : public ItemControlsBaseWidget {
  Q_OBJECT

public:
  using ItemControlsBaseWidget::ItemControlsBaseWidget;
  int part_type() const override { return ItemPartBase::Size; }
  QLayout *build_controls() override;
  void update_from_part() override;

  QComboBox *format_combo() const { return format_combo_; }

private Q_SLOTS:
  void size_format_changed(int index);
  void add_thousands_separator_state_changed(Qt::CheckState state);

private:
  QComboBox *format_combo_ = nullptr;
  QCheckBox *thousands_check_box_ = nullptr;
};

class DateControlsWidget final : public ItemControlsBaseWidget {
  Q_OBJECT

public:
  using ItemControlsBaseWidget::ItemControlsBaseWidget;
  int part_type() const override { return ItemPartBase::Date; }
  QLayout *build_controls() override;
  void update_from_part() override;

  QComboBox *type_combo() const { return type_combo_; }
  QComboBox *format_combo() const { return format_combo_; }
  QCheckBox *leading_zeros_check_box() const { return leading_zeros_check_box_; }

private Q_SLOTS:
  void date_type_changed(int index);
  void date_format_changed(int index);
  void add_leading_zeros_changed(Qt::CheckState state);

private:
  void update_leading_zeros_visibility();

  QComboBox *type_combo_ = nullptr;
  QComboBox *format_combo_ = nullptr;
  QCheckBox *leading_zeros_check_box_ = nullptr;
};

class AutoNumberControlsWidget final : public ItemControlsBaseWidget {
  Q_OBJECT

public:
  using ItemControlsBaseWidget::ItemControlsBaseWidget;
  int part_type() const override { return ItemPartBase::AutoNumber; }
  QLayout *build_controls() override;
  void update_from_part() override;

  NVIntEdit *start_edit() const { return start_edit_; }
  NVIntEdit *step_edit() const { return step_edit_; }
  NVIntEdit *ndigits_edit() const { return ndigits_edit_; }
  QCheckBox *leading_zeros_check_box() const { return leading_zeros_check_box_; }

private Q_SLOTS:
  void start_changed(int value);
  void step_changed(int value);
  void ndigits_changed(int value);
  void add_leading_zeros_state_changed(Qt::CheckState state);
  void add_thousands_separator_state_changed(Qt::CheckState state);

private:
  NVIntEdit *start_edit_ = nullptr;
  NVIntEdit *step_edit_ = nullptr;
  NVIntEdit *ndigits_edit_ = nullptr;
  QCheckBox *leading_zeros_check_box_ = nullptr;
  QCheckBox *thousands_check_box_ = nullptr;
};
