/*
 * Edits a command's file filter by adding an extensions block to the shared type, pattern and
 * summary rows of the base class. A user's change reaches a slot that brings the fields up to date
 * and then calls push_undo, which packs type, preset uuid and filter into one FileFilterSettings.
 * In the other direction update_from_command and refresh_presets write to the widgets with
 * updating_ set, so that the same slots return early. The preset combo follows the list's order
 * with "Custom" last, and shown_preset_uuid_ carries the choice across refills, because positions
 * can shift.
 */
#include "configure/filters/pl_file_filter_widget.h"

#include "commands/pelorin_command.h"
#include "configure/app/qt_text.h"
#include "configure/filters/filter_checks.h"
#include "configure/filters/filter_settings.h"
#include "configure/filters/undo_filter_change.h"
#include "configure/widgets/same_width_group.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

namespace {

// Positions in the type combo, in the order the constructor adds the entries. Wildcard and regex
// follow as 2 and 3, the values the base class asks for through its virtual index methods.
constexpr int none_type = 0;
constexpr int extensions_type = 1;

// "..jpg; png;;" stores as "jpg;png": pieces trimmed, leading dots dropped,
// empty pieces left out.
QString normalized_extensions(const QString &text) {
  QStringList pieces;
  for (const QString &piece : text.split(QLatin1Char(';'))) {
    QString extension = piece.trimmed();
    qsizetype dots = 0;
    // Dots inside a piece stay, so "..tar.gz" becomes "tar.gz", while a piece of dots alone ends
    // up empty and is dropped below.
    while (dots < extension.size() && extension[dots] == QLatin1Char('.'))
      ++dots;
    extension.remove(0, dots);
    if (!extension.isEmpty()) pieces.append(extension);
  }
  return pieces.join(QLatin1Char(';'));
}

} // namespace

PLFileFilterWidget::PLFileFilterWidget(PLSectionWidget *section, QUndoStack *undo_stack,
                                       const ExtensionsPresets *presets, QWidget *parent)
    : PLFilterWidgetBase(section, undo_stack, parent), presets_(presets),
      extensions_block_(new QWidget(this)), preset_combo_(new QComboBox(extensions_block_)),
      manage_button_(new QPushButton(tr("Manage Presets"), extensions_block_)),
      extensions_edit_(new QLineEdit(extensions_block_)) {
  type_combo()->addItems({tr("None"), tr("Extensions"), tr("Wildcard"), tr("Regex")});

  auto *block = new QVBoxLayout(extensions_block_);
  block->setContentsMargins(0, 0, 0, 0);
  auto *preset_row = new QHBoxLayout();
  preset_row->addWidget(make_named_label(tr("Preset: ")));
  preset_row->addWidget(preset_combo_);
  preset_row->addStretch();
  preset_row->addWidget(manage_button_);
  block->addLayout(preset_row);
  auto *extensions_row = new QHBoxLayout();
  extensions_row->addWidget(make_named_label(tr("Extensions: ")));
  extensions_edit_->setPlaceholderText(tr("e.g. jpg; png; gif"));
  extensions_edit_->setFixedHeight(30);
  extensions_row->addWidget(extensions_edit_, 1);
  block->addLayout(extensions_row);
  extensions_error_row_ = make_error_row(extensions_error_label_);
  block->addWidget(extensions_error_row_);
  body_layout()->addWidget(extensions_block_);
  extensions_block_->hide();

  // finish_layout and begin_load use the pattern edit and the radios without a null check, so this
  // block has to exist before either runs.
  build_pattern_block(tr("Include only matching files"), tr("Exclude matching files"));
  // An empty uuid chooses "Custom". The combo's signal is connected only further down, so this
  // first fill pushes no step.
  choose_preset({});
  finish_layout();
  align_combos();

  connect(preset_combo_, &QComboBox::currentIndexChanged, this,
          &PLFileFilterWidget::preset_changed);
  connect(manage_button_, &QPushButton::clicked, this,
          &PLFileFilterWidget::manage_presets_requested);
  // The base treats this field like the pattern edit: typing in it ends in
  // pattern_editing_finished and becomes a step there.
  watch_edit(extensions_edit_, extensions_error_row_, [this] { validate_extensions(); });
}

const ExtensionsPreset *PLFileFilterWidget::preset_at(int index) const {
  // With three presets the combo counts 4 entries, so only 0 to 2 pass the count test and 3 is
  // "Custom". The list's own size is tested too, because the window may have shortened it while
  // the combo still shows the old entries.
  if (presets_ == nullptr || index < 0 || index >= preset_combo_->count() - 1 ||
      index >= static_cast<int>(presets_->size()))
    return nullptr;
  return &(*presets_)[static_cast<std::size_t>(index)];
}

// The result is a list position, which matches a combo entry only while the combo mirrors the
// list; choose_preset therefore refills the combo first.
int PLFileFilterWidget::entry_of_preset(const std::u16string &uuid) const {
  if (presets_ != nullptr && !uuid.empty())
    for (std::size_t i = 0; i < presets_->size(); ++i)
      if ((*presets_)[i].uuid() == uuid) return static_cast<int>(i);
  return preset_combo_->count() - 1;
}

bool PLFileFilterWidget::is_custom_chosen() const {
  return preset_combo_->currentIndex() == preset_combo_->count() - 1;
}

void PLFileFilterWidget::fill_preset_combo() {
  // Clearing the combo and adding its first entry both move the current index, so callers hold
  // updating_ or run before the signal is connected.
  preset_combo_->clear();
  if (presets_ != nullptr)
    for (const ExtensionsPreset &preset : *presets_)
      preset_combo_->addItem(to_qstring(preset.name()));
  preset_combo_->addItem(tr("Custom"));
}

void PLFileFilterWidget::show_preset_extensions(const ExtensionsPreset &preset) {
  const QScopedValueRollback<bool> updating(updating_, true);
  // setText also resets the field's modified mark, so extensions filled in from a preset do not
  // count as typing.
  extensions_edit_->setText(extensions_for_display(preset.extensions()));
}

// shown_preset_uuid_ may still hold a preset while another type is chosen, but a wildcard, regex
// or disabled filter is stored without a uuid.
std::u16string PLFileFilterWidget::selected_preset_uuid() const {
  if (type_index() != extensions_type) return {};
  const ExtensionsPreset *preset = preset_at(preset_combo_->currentIndex());
  return preset != nullptr ? preset->uuid() : std::u16string();
}

// The extensions come from the field even when a preset is chosen, so a step carries the list
// itself beside the preset's uuid.
ItemFilter PLFileFilterWidget::build_filter() const {
  if (type_index() != extensions_type) return build_pattern_filter();
  // Extensions never exclude.
  return ItemFilter(ItemFilter::FilterMode::Extensions, ItemFilter::FilterAction::Include,
                    to_u16string(normalized_extensions(extensions_edit_->text())));
}

void PLFileFilterWidget::push_undo(const QString &text) {
  push_step<UndoFileFilterChange>(
      text, FileFilterSettings{type_index() != none_type, selected_preset_uuid(), build_filter()});
}

// The invalid mark comes from the last check, not a fresh one, so validate_extensions has to run
// before update_summary.
void PLFileFilterWidget::describe(QString &type_name, QString &detail, bool &invalid) const {
  if (type_index() != extensions_type) {
    describe_pattern(type_name, detail, invalid);
    return;
  }
  type_name = tr("Extensions");
  const ExtensionsPreset *preset = preset_at(preset_combo_->currentIndex());
  detail = preset != nullptr ? to_qstring(preset->name()) : extensions_edit_->text();
  invalid = !extensions_error_text_.isEmpty();
}

void PLFileFilterWidget::update_rows() {
  const int type = type_index();
  extensions_block_->setVisible(type == extensions_type);
  pattern_block()->setVisible(type == 2 || type == 3);
  // Hidden until the next check; during a load, finish_load runs the checks right after this and
  // shows the row again if needed.
  extensions_error_row_->hide();
  if (type == extensions_type) extensions_edit_->setEnabled(is_custom_chosen());
  if (type == 2)
    pattern_edit()->setPlaceholderText(tr("e.g. *.txt"));
  else if (type == 3)
    pattern_edit()->setPlaceholderText(tr("e.g. \\.(jpe?g|png|gif)$"));
  PLFilterWidgetBase::update_rows();
}

void PLFileFilterWidget::validate_extensions() {
  // Clearing first means that under another type the text stays empty and set_error hides the row.
  extensions_error_text_.clear();
  if (type_index() == extensions_type)
    extensions_error_text_ = extensions_error(extensions_edit_->text());
  set_error(extensions_error_row_, extensions_error_label_, extensions_error_text_);
}

// The field is filled before push_undo because build_filter reads the extensions from there.
// Choosing "Custom" leaves the text as it was and enables the field, so the last preset's
// extensions become a starting point for typing.
void PLFileFilterWidget::preset_changed(int index) {
  if (updating_) return;
  const ExtensionsPreset *preset = preset_at(index);
  if (preset != nullptr) show_preset_extensions(*preset);
  shown_preset_uuid_ = preset != nullptr ? preset->uuid() : std::u16string();
  extensions_edit_->setEnabled(is_custom_chosen());
  push_undo(tr("Change Filter Preset"));
}

void PLFileFilterWidget::update_from_command(const PelorinCommand &command) {
  // Setting the combos and radios emits the signals that user changes do; without the guard,
  // loading a command would push steps.
  const QScopedValueRollback<bool> updating(updating_, true);
  if (begin_load(&command)) {
    // The base resets only its own fields. Extensions left from the last command would otherwise
    // appear once this one's type is changed to "Extensions".
    extensions_edit_->clear();
    shown_preset_uuid_.clear();
  }
  const ItemFilter &filter = command.file_filter();
  const bool extensions = filter.mode() == ItemFilter::FilterMode::Extensions;
  if (!command.file_filter_enabled())
    type_combo()->setCurrentIndex(none_type);
  else if (extensions)
    type_combo()->setCurrentIndex(extensions_type);
  else
    load_pattern_filter(filter);
  // The combo follows the window's list, which may have changed since it was
  // filled; another type keeps the preset last chosen for this command.
  if (command.file_filter_enabled() && extensions) {
    // The field shows the extensions stored in the command, not the preset's present ones. If the
    // preset is gone, the combo falls back to "Custom" and this text stays.
    shown_preset_uuid_ = command.file_filter_preset_uuid();
    extensions_edit_->setText(extensions_for_display(filter.pattern()));
  }
  choose_preset(shown_preset_uuid_);
  finish_load();
}

void PLFileFilterWidget::validate_inputs() {
  PLFilterWidgetBase::validate_inputs();
  validate_extensions();
}

void PLFileFilterWidget::refresh_presets() {
  const QScopedValueRollback<bool> updating(updating_, true);
  // The window has replaced its list in place already, so the old entry's
  // position may now hold another preset: the choice is found again by the
  // uuid the combo showed.
  if (const ExtensionsPreset *preset = choose_preset(shown_preset_uuid_))
    show_preset_extensions(*preset);
  // The preset names may be wider or narrower than before.
  align_combos();
  validate_extensions();
  update_summary();
}

const ExtensionsPreset *PLFileFilterWidget::choose_preset(const std::u16string &uuid) {
  fill_preset_combo();
  const int choice = entry_of_preset(uuid);
  preset_combo_->setCurrentIndex(choice);
  const ExtensionsPreset *preset = preset_at(choice);
  // A uuid that is not in the list is forgotten here, so the member agrees with the "Custom" entry
  // now shown.
  shown_preset_uuid_ = preset != nullptr ? uuid : std::u16string();
  extensions_edit_->setEnabled(is_custom_chosen());
  return preset;
}

void PLFileFilterWidget::align_combos() {
  SameWidthGroup combos;
  combos.add(type_combo());
  combos.add(preset_combo_);
  combos.apply();
}
