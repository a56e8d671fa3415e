// The editor panel of the property part: a table of the example item's
// properties with their values, and the custom format's options for the kind
// of value the chosen property holds.
#pragma once

#include "configure/parts/item_controls_base_widget.h"

class QCheckBox;
class QComboBox;
class QTableWidget;

// The widget pointers are null until build_controls has run, so neither update_from_part nor the
// getters are of use before it. The widgets belong to their Qt parents; this class does not delete
// them.
class PropertyControlsWidget final : public ItemControlsBaseWidget {
  Q_OBJECT

public:
  using ItemControlsBaseWidget::ItemControlsBaseWidget;
  int part_type() const override { return ItemPartBase::Property; }
  QLayout *build_controls() override;
  void update_from_part() override;

  QTableWidget *table() const { return table_; }
  QCheckBox *hide_empty_check_box() const { return hide_empty_check_box_; }
  QCheckBox *customize_check_box() const { return customize_check_box_; }
  QWidget *option_panel() const { return option_panel_; }
  QCheckBox *leading_zeros_check_box() const { return leading_zeros_check_box_; }
  // Value type of the selected row's property, or 0 when no row is selected or the property cannot
  // be customised.
  int selected_value_type() const;

private Q_SLOTS:
  void type_changed();
  void hide_empty_values_changed(Qt::CheckState state);
  void exemplar_item_changed();
  void custom_format_changed(Qt::CheckState state);
  void thousands_separator_changed(Qt::CheckState state);
  void date_format_changed(int index);
  void leading_zeros_changed(Qt::CheckState state);
  void boolean_format_changed(int index);
  void case_type_changed(int index);
  void size_format_changed(int index);
  void round_to_seconds_changed(Qt::CheckState state);

private:
  // Returns the row widget, which is what gets shown or hidden; the combo inside it is kept in a
  // field of its own.
  QWidget *labelled_row(QWidget *parent, const QString &label_text, QComboBox *combo);
  void update_customize_text();
  void update_option_visibility();
  void update_customize_after_selection();
  // Canonical name of the selected row, empty when there is none.
  QString selected_property() const;

  QTableWidget *table_ = nullptr;
  // Mirrors the tick of the hide-empty box for the table fill; it is not stored in the part.
  bool hide_empty_values_ = false;
  QCheckBox *hide_empty_check_box_ = nullptr;
  QCheckBox *customize_check_box_ = nullptr;
  QWidget *option_panel_ = nullptr;
  // Shares one part setting with size_check_box_ and duration_check_box_, so a change to one
  // concerns all three.
  QCheckBox *number_check_box_ = nullptr;
  QWidget *date_row_ = nullptr;
  QComboBox *date_format_combo_ = nullptr;
  QCheckBox *leading_zeros_check_box_ = nullptr;
  QWidget *boolean_row_ = nullptr;
  QComboBox *boolean_format_combo_ = nullptr;
  QWidget *case_row_ = nullptr;
  QComboBox *case_combo_ = nullptr;
  QWidget *size_group_ = nullptr;
  QComboBox *size_format_combo_ = nullptr;
  QCheckBox *size_check_box_ = nullptr;
  QWidget *duration_group_ = nullptr;
  QCheckBox *rounding_check_box_ = nullptr;
  QCheckBox *duration_check_box_ = nullptr;
};
