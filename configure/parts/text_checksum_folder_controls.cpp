/*
 * Builds and runs the panels that edit a text part, a checksum part and the folder-contents parts.
 * In each panel build_controls creates the fields and connects their signals, and update_from_part
 * copies the part's settings into those fields. Edits take the opposite path: a slot reads the
 * field and hands the new value, with an undo text, to push_setting or push_part_change. The
 * checksum panel also remembers an upper-case choice per type, and text fields that change size
 * ask the container to update its height.
 */
#include "configure/parts/text_checksum_folder_controls.h"

#include "configure/app/qt_text.h"
#include "configure/app/qt_version_shims.h"
#include "configure/widgets/variable_size_text_edit.h"
#include "core/item_part_checksum.h"
#include "core/item_part_folder_contents.h"
#include "core/item_part_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

const std::vector<ChecksumType> &checksum_types() {
  return ItemPartChecksum::all_types();
}

// The position found here doubles as a combo box row, because build_controls adds the rows in the
// same order. A type that is not in the list gives -1.
int checksum_index_of(ChecksumType type) {
  const auto &types = checksum_types();
  for (std::size_t i = 0; i < types.size(); ++i)
    if (types[i] == type) return static_cast<int>(i);
  return -1;
}

} // namespace

QLayout *TextControlsWidget::build_controls() {
  QVBoxLayout *layout = new_column();
  // The other methods use text_edit_ without a null check, so build_controls has to run before any
  // of them.
  text_edit_ = new VariableSizeTextEdit(this);
  text_edit_->setPlaceholderText(tr("Enter text for this part"));
  layout->addWidget(text_edit_);
  connect(text_edit_, &QTextEdit::textChanged, this, &TextControlsWidget::text_changed);
  connect(text_edit_, &VariableSizeTextEdit::size_changed, this,
          &TextControlsWidget::text_size_changed);
  return layout;
}

void TextControlsWidget::update_from_part() {
  // When part_as gives null the field keeps the text it has.
  if (const auto *text = part_as<ItemPartText>()) text_edit_->set_text(text->text());
}

void TextControlsWidget::focus_first_field() {
  // With the whole text selected, the first key typed replaces it.
  text_edit_->selectAll();
  text_edit_->setFocus(Qt::OtherFocusReason);
}

void TextControlsWidget::resizeEvent(QResizeEvent *event) {
  ItemControlsBaseWidget::resizeEvent(event);
  // A new width can wrap the text into a different number of lines, so the height is fitted again
  // after each resize.
  text_edit_->fit_height();
}

void TextControlsWidget::text_changed() {
  // The real text, never the visible marks the field may show.
  push_setting<ItemPartText>(&ItemPartText::set_text, text_edit_->u16_text(), tr("Change Text"),
                             2000);
}

void TextControlsWidget::text_size_changed() {
  container()->update_controls_height();
}

QLayout *ChecksumControlsWidget::build_controls() {
  // Gives each listed type an entry before the first lookup: CRC32 starts in upper case, the
  // others in lower case. update_from_part later overwrites the entry of the part's own type.
  for (ChecksumType type : checksum_types())
    uppercase_by_type_[static_cast<int>(type)] = type == ChecksumType::CRC32;
  QVBoxLayout *layout = new_column();
  type_combo_ = new QComboBox(this);
  // The row order has to stay that of checksum_types(), since the slots use the row number as an
  // index into that list.
  for (ChecksumType type : checksum_types())
    type_combo_->addItem(to_qstring(ItemPartChecksum::display_name(type)));
  uppercase_check_box_ = new QCheckBox(tr("Uppercase"), this);
  layout->addLayout(row_of({new QLabel(tr("Checksum Type: "), this), type_combo_}));
  layout->addLayout(row_of({uppercase_check_box_}));
  layout->addStretch();
  // Connected after the rows are added: the first item moves the current index of an empty combo
  // box from -1 to 0, and a slot connected by then would push a change that the user never made.
  connect(type_combo_, &QComboBox::currentIndexChanged, this,
          &ChecksumControlsWidget::checksum_type_changed);
  qt_shims::connect_check_state_changed(uppercase_check_box_, this,
                                        &ChecksumControlsWidget::uppercase_state_changed);
  return layout;
}

void ChecksumControlsWidget::update_from_part() {
  const auto *checksum = part_as<ItemPartChecksum>();
  if (!checksum) return;
  const int index = checksum_index_of(checksum->checksum_type());
  // A type without a row leaves both the remembered choices and the fields untouched.
  if (index < 0) return;
  // The part's own flag replaces the remembered one. For a CRC32 part with upper case off, the
  // entry turns from true to false, so choosing another type and then CRC32 again brings back
  // lower case.
  uppercase_by_type_[static_cast<int>(checksum->checksum_type())] = checksum->uppercase();
  set_combo_index(type_combo_, index);
  set_check_box(uppercase_check_box_, checksum->uppercase());
}

void ChecksumControlsWidget::checksum_type_changed(int index) {
  // A combo box without a selection reports -1, which must not be used as an index.
  if (index < 0 || index >= static_cast<int>(checksum_types().size())) return;
  const ChecksumType type = checksum_types()[static_cast<std::size_t>(index)];
  const bool uppercase = uppercase_by_type_[static_cast<int>(type)];
  set_check_box(uppercase_check_box_, uppercase);
  // Type and letter case go into one push, so the part never takes the new type with the case
  // remembered for the old one.
  push_part_change<ItemPartChecksum>(
      [type, uppercase](ItemPartChecksum *part) {
        part->set_checksum_type(type);
        part->set_uppercase(uppercase);
      },
      tr("Change Checksum Type"), -1);
}

void ChecksumControlsWidget::uppercase_state_changed(Qt::CheckState state) {
  // A partially checked state counts as upper case too.
  const bool uppercase = state != Qt::Unchecked;
  // The choice is stored under the type now selected, where checksum_type_changed finds it when
  // the user returns to that type.
  const int index = type_combo_->currentIndex();
  if (index >= 0 && index < static_cast<int>(checksum_types().size()))
    uppercase_by_type_[static_cast<int>(checksum_types()[static_cast<std::size_t>(index)])] =
        uppercase;
  push_setting<ItemPartChecksum>(&ItemPartChecksum::set_uppercase, uppercase,
                                 tr("Change Checksum Uppercase"));
}

QLayout *FolderContentsControlsWidget::build_controls() {
  auto *grid = new QGridLayout;
  // Makes one labelled row and returns its edit. The textChanged signal is left to the caller,
  // because each field reports to a slot of its own.
  const auto add_row = [&](int row, const QString &label_text) {
    QLabel *label = new_field_label(label_text);
    auto *edit = new VariableSizeTextEdit(this);
    // Without marks, an indent made of spaces alone would look like an empty field.
    edit->set_show_whitespace(true);
    grid->addWidget(label, row, 0);
    grid->addWidget(edit, row, 1);
    connect(edit, &VariableSizeTextEdit::size_changed, this,
            &FolderContentsControlsWidget::text_size_changed);
    return edit;
  };
  indent_edit_ = add_row(0, tr("Indent: "));
  start_edit_ = add_row(1, tr("Add to Start: "));
  end_edit_ = add_row(2, tr("Add to End: "));
  // Row 3 holds nothing and takes the spare height, which keeps the three fields together at the
  // top.
  grid->setRowStretch(3, 1);
  connect(indent_edit_, &QTextEdit::textChanged, this,
          &FolderContentsControlsWidget::indent_text_changed);
  connect(start_edit_, &QTextEdit::textChanged, this,
          &FolderContentsControlsWidget::start_text_changed);
  connect(end_edit_, &QTextEdit::textChanged, this,
          &FolderContentsControlsWidget::end_text_changed);
  return grid;
}

void FolderContentsControlsWidget::update_from_part() {
  // This one cast serves the panels of both folder part types, which inherit the method unchanged.
  const auto *contents = part_as<ItemPartFolderContents>();
  if (!contents) return;
  indent_edit_->set_text(contents->indent_text());
  start_edit_->set_text(contents->start_text());
  end_edit_->set_text(contents->end_text());
}

// The fields' real texts, never their visible marks.
void FolderContentsControlsWidget::indent_text_changed() {
  // Each of the three slots passes one setter and one text, so typing in a field leaves the other
  // two settings as they are.
  push_setting<ItemPartFolderContents>(&ItemPartFolderContents::set_indent_text,
                                       indent_edit_->u16_text(),
                                       tr("Change Folder Contents Indent Text"), 5000);
}

void FolderContentsControlsWidget::start_text_changed() {
  push_setting<ItemPartFolderContents>(&ItemPartFolderContents::set_start_text,
                                       start_edit_->u16_text(),
                                       tr("Change Folder Contents Start Text"), 5001);
}

void FolderContentsControlsWidget::end_text_changed() {
  push_setting<ItemPartFolderContents>(&ItemPartFolderContents::set_end_text, end_edit_->u16_text(),
                                       tr("Change Folder Contents End Text"), 5002);
}

void FolderContentsControlsWidget::text_size_changed() {
  container()->update_controls_height();
}
