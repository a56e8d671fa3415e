// "Manage Filter Presets": edits the window's named extension lists, one row
// per preset, on a copy that replaces the window's list only after OK.
#pragma once

#include "commands/extensions_preset.h"

#include <QDialog>
#include <QString>
#include <QWidget>

#include <string>
#include <vector>

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

// A preset's row: its fields read as plain text until clicked, so the list
// stays quiet while the user scans it.
class PresetRowWidget : public QWidget {
  Q_OBJECT

public:
  PresetRowWidget(const ExtensionsPreset &preset, QWidget *parent);

  const std::u16string &uuid() const { return uuid_; }
  // The name field's text, trimmed.
  QString name() const;
  // The extensions field's text without any space.
  QString extensions() const;
  bool shows_error() const;

  QLineEdit *name_field() const { return name_field_; }
  QLineEdit *extensions_field() const { return extensions_field_; }
  QLabel *error_label() const { return error_label_; }
  QToolButton *delete_button() const { return delete_button_; }

  // Makes the field editable and gives it the focus with all text selected.
  void begin_edit(QLineEdit *field);
  // Ends the editing of either field, as its focus loss would.
  void finish_editing();

Q_SIGNALS:
  void delete_requested(PresetRowWidget *row);
  void content_changed();

public Q_SLOTS:
  void on_editing_finished(QLineEdit *field);

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  std::u16string uuid_;
  QLineEdit *name_field_;
  QLineEdit *extensions_field_;
  QLabel *error_label_;
  QToolButton *delete_button_;
  QString text_before_editing_;
};

class FilterPresetsDialog : public QDialog {
  Q_OBJECT

public:
  FilterPresetsDialog(const ExtensionsPresets &presets, QWidget *parent);

  // The given presets, and after OK the presets of the rows.
  const ExtensionsPresets &presets() const { return presets_; }
  const std::vector<PresetRowWidget *> &rows() const { return rows_; }
  // The separator lines between the rows, top to bottom.
  int separator_count() const;

  QPushButton *add_button() const { return add_button_; }
  QPushButton *ok_button() const { return ok_button_; }
  QScrollArea *scroll_area() const { return scroll_area_; }

public Q_SLOTS:
  void accept() override;
  void add_preset();

private:
  void add_row(const ExtensionsPreset &preset);
  void remove_row(PresetRowWidget *row);
  // Scrolls the row, whose error message has just shown, wholly into view.
  void bring_into_view(PresetRowWidget *row);
  void update_buttons();

  ExtensionsPresets presets_;
  QScrollArea *scroll_area_;
  QVBoxLayout *rows_layout_;
  QPushButton *add_button_;
  QPushButton *ok_button_;
  std::vector<PresetRowWidget *> rows_;
};
