// The file filter of the "Files To Text" section: none, a list of extensions
// (typed, or one of the window's named presets), a wildcard or a regular
// expression over file names.
#pragma once

#include "commands/extensions_preset.h"
#include "configure/filters/pl_filter_widget_base.h"

#include <string>

class ItemFilter;
class PelorinCommand;
class QPushButton;

class PLFileFilterWidget : public PLFilterWidgetBase {
  Q_OBJECT

public:
  // The presets are the window's own list, read whenever the preset combo
  // is filled or a preset is chosen; null for none.
  PLFileFilterWidget(PLSectionWidget *section, QUndoStack *undo_stack,
                     const ExtensionsPresets *presets, QWidget *parent);

  // Shows the command's file filter; pushes nothing.
  void update_from_command(const PelorinCommand &command);
  // Fills the preset combo again after the presets changed, keeping the
  // chosen preset (by its uuid) when it still exists; pushes nothing.
  void refresh_presets();

  ItemFilter build_filter() const;
  // The uuid of the chosen preset while the type is "Extensions", else empty.
  std::u16string selected_preset_uuid() const;

  QComboBox *preset_combo() const { return preset_combo_; }
  QLineEdit *extensions_edit() const { return extensions_edit_; }
  QPushButton *manage_presets_button() const { return manage_button_; }
  QWidget *extensions_block() const { return extensions_block_; }
  QWidget *extensions_error_row() const { return extensions_error_row_; }
  QLabel *extensions_error_label() const { return extensions_error_label_; }

Q_SIGNALS:
  void manage_presets_requested();

protected Q_SLOTS:
  void preset_changed(int index);

protected:
  void push_undo(const QString &text) override;
  int wildcard_type_index() const override { return 2; }
  int regex_type_index() const override { return 3; }
  void describe(QString &type_name, QString &detail, bool &invalid) const override;
  void update_rows() override;
  void validate_inputs() override;

private:
  // The preset of a combo entry; null for "Custom" or a preset gone.
  const ExtensionsPreset *preset_at(int index) const;
  // The combo entry of the preset with that uuid; "Custom" without one.
  int entry_of_preset(const std::u16string &uuid) const;
  bool is_custom_chosen() const;
  void fill_preset_combo();
  // Fills the combo from the list and chooses the preset with that uuid, or
  // "Custom"; the preset chosen, or null.
  const ExtensionsPreset *choose_preset(const std::u16string &uuid);
  void show_preset_extensions(const ExtensionsPreset &preset);
  void validate_extensions();
  // The type and preset combos get the width of the wider one; again after
  // the presets changed.
  void align_combos();

  const ExtensionsPresets *presets_;
  QWidget *extensions_block_;
  QComboBox *preset_combo_;
  QPushButton *manage_button_;
  QLineEdit *extensions_edit_;
  QWidget *extensions_error_row_;
  QLabel *extensions_error_label_ = nullptr;
  QString extensions_error_text_;
  // The uuid of the preset the combo shows, empty for "Custom".
  std::u16string shown_preset_uuid_;
};
