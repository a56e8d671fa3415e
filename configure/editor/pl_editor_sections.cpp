/*
 * Fills four sections of the editor with their controls and ties those to settings of the shown
 * command. Data runs in a loop: a widget's signal reaches a handler, which pushes an undo step;
 * QUndoStack::push applies it at once, and the step's call to command_edited leads back into
 * update_from_command. The handlers do not write to the command themselves. Loading sets the same
 * widgets the user edits, so each section needs a way to keep a load from pushing a step: a
 * comparison with the command, a signal blocker or a flag.
 */
#include "configure/editor/pl_editor_sections.h"

#include "commands/pelorin_command.h"
#include "configure/app/qt_version_shims.h"
#include "configure/editor/undo_section_steps.h"
#include "configure/widgets/variable_size_text_edit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QUndoStack>
#include <QVBoxLayout>

#include <array>

namespace {

// These texts can consist of spaces, tabs or line breaks alone, which would look like an empty box
// if whitespace were not drawn.
VariableSizeTextEdit *make_text_edit(QWidget *parent) {
  auto *edit = new VariableSizeTextEdit(parent);
  edit->set_show_whitespace(true);
  return edit;
}

// The context-menu combo's rows, in the order the user reads them.
constexpr std::array<ShowRule, 9> rules_by_row = {
    AtLeastOneItem, AtLeastOneFile,   AtLeastOneFolder, AtLeastOneLink,  ExactlyOneItem,
    ExactlyOneFile, ExactlyOneFolder, ExactlyOneLink,   MoreThanOneItem,
};

} // namespace

// --- Items Separator ---------------------------------------------------------

PLItemSeparatorSection::PLItemSeparatorSection(QUndoStack *undo_stack, QWidget *parent)
    : PLSectionWidget(undo_stack, parent), edit_(make_text_edit(content())) {
  content_layout()->addWidget(edit_);
  connect(edit_, &QTextEdit::textChanged, this, &PLItemSeparatorSection::text_changed);
  connect(edit_, &VariableSizeTextEdit::size_changed, this, &PLSectionWidget::snap_to_content);
  snap_to_content();
}

QString PLItemSeparatorSection::title() const {
  return tr("Items Separator");
}

// The comparison tells typing from loading: when an undo puts back ", " the reload sets ", " in
// the box too, and a textChanged from that finds no difference. A push at that point would drop
// the steps waiting to be redone.
void PLItemSeparatorSection::text_changed() {
  if (!command()) return;
  std::u16string new_text = edit_->u16_text();
  if (new_text == command()->separator()) return;
  // push runs the step's redo before it returns, so the flag has to be up before the call. Left up
  // afterwards, it would keep undo and redo from reaching the box.
  pushing_ = true;
  undo_stack()->push(new UndoItemSeparatorChange(tr("Change Separator Text"), this,
                                                 command()->separator(), std::move(new_text)));
  pushing_ = false;
}

void PLItemSeparatorSection::update_from_command() {
  if (pushing_ || !command()) return;
  edit_->set_text(command()->separator());
}

// --- Additional Text ---------------------------------------------------------

PLAdditionalTextSection::PLAdditionalTextSection(QUndoStack *undo_stack, QWidget *parent)
    : PLSectionWidget(undo_stack, parent), grid_(new QGridLayout),
      start_edit_(make_text_edit(content())), end_edit_(make_text_edit(content())),
      one_item_check_(new QCheckBox(tr("Don't Add If Only One Item Selected"), content())) {
  // The grid has no parent widget before addLayout, so the controls get content() as their parent
  // when they are made.
  grid_->addWidget(new QLabel(tr("At Start:"), content()), 0, 0, Qt::AlignRight);
  grid_->addWidget(start_edit_, 0, 1);
  grid_->addWidget(new QLabel(tr("At End:"), content()), 1, 0, Qt::AlignRight);
  grid_->addWidget(end_edit_, 1, 1);
  grid_->addWidget(one_item_check_, 2, 0, 1, 2);
  content_layout()->addLayout(grid_);

  connect(start_edit_, &QTextEdit::textChanged, this,
          [this] { text_changed(UndoAdditionalTextChange::start); });
  connect(end_edit_, &QTextEdit::textChanged, this,
          [this] { text_changed(UndoAdditionalTextChange::end); });
  for (VariableSizeTextEdit *edit : {start_edit_, end_edit_}) {
    connect(edit, &VariableSizeTextEdit::size_changed, this, [this] {
      // A grid layout caches its size hints; they are dropped first so that the section is
      // measured with the edit's new size.
      grid_->invalidate();
      snap_to_content();
    });
  }
  qt_shims::connect_check_state_changed(one_item_check_, this,
                                        &PLAdditionalTextSection::one_item_state_changed);
  snap_to_content();
}

QString PLAdditionalTextSection::title() const {
  return tr("Additional Text");
}

// Looks at one edit per call, picked by which. While another command loads, the start text is set
// first and the end box still holds the previous command's text; comparing both here would push
// that old text as a change.
void PLAdditionalTextSection::text_changed(int which) {
  if (!command()) return;
  const bool is_start = which == UndoAdditionalTextChange::start;
  std::u16string old_text = is_start ? command()->start_text() : command()->end_text();
  std::u16string new_text = (is_start ? start_edit_ : end_edit_)->u16_text();
  if (new_text == old_text) return;
  pushing_ = true;
  undo_stack()->push(
      new UndoAdditionalTextChange(is_start ? tr("Change Start Text") : tr("Change End Text"), this,
                                   command(), which, std::move(old_text), std::move(new_text)));
  pushing_ = false;
}

// Works without pushing_: the reload may run in full, as both text boxes already match the command
// and the check box is set behind a blocker.
void PLAdditionalTextSection::one_item_state_changed(Qt::CheckState state) {
  if (!command()) return;
  const bool value = state == Qt::Checked;
  if (value == command()->no_start_end_text_if_one_item()) return;
  undo_stack()->push(new UndoNoStartEndTextIfOneItemChange(
      tr("Change State of \"Don't add start & end text if only one item selected\" Flag"), this,
      value));
}

void PLAdditionalTextSection::update_from_command() {
  if (pushing_ || !command()) return;
  start_edit_->set_text(command()->start_text());
  end_edit_->set_text(command()->end_text());
  const QSignalBlocker blocker(one_item_check_);
  one_item_check_->setChecked(command()->no_start_end_text_if_one_item());
}

// --- Sort Options --------------------------------------------------------------

PLSortOptionsSection::PLSortOptionsSection(QUndoStack *undo_stack, QWidget *parent)
    : PLSectionWidget(undo_stack, parent), combo_(new QComboBox(content())) {
  combo_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  // The row number is itself the stored sort order: choosing "By Name (Z-A)" pushes 2, and loading
  // 2 selects that row. Moving an entry or inserting one before the end would change what existing
  // commands mean.
  combo_->addItems({tr("As Selected"), tr("By Name (A-Z)"), tr("By Name (Z-A)"),
                    tr("By Size (smallest first)"), tr("By Size (largest first)"),
                    tr("By Modified Date (oldest first)"), tr("By Modified Date (newest first)"),
                    tr("By Path Length (shortest first)"), tr("By Path Length (longest first)")});
  combo_->setStyleSheet(QStringLiteral("QComboBox QAbstractItemView::item { margin: 2px 0; }"));
  content_layout()->addWidget(combo_, 0, Qt::AlignLeft);
  // activated reports the user's choice and not setCurrentIndex, so loading does not come this
  // way. It also fires when the current entry is picked again, which sort_chosen drops.
  connect(combo_, &QComboBox::activated, this, &PLSortOptionsSection::sort_chosen);
  snap_to_content();
}

QString PLSortOptionsSection::title() const {
  return tr("Sort Options");
}

void PLSortOptionsSection::sort_chosen(int index) {
  if (!command() || index == command()->sort_order()) return;
  undo_stack()->push(
      new UndoSortOrderChange(tr("Change Sort Order"), this, command()->sort_order(), index));
}

void PLSortOptionsSection::update_from_command() {
  if (!command()) return;
  const QSignalBlocker blocker(combo_);
  combo_->setCurrentIndex(command()->sort_order());
}

// --- Context Menu Options ------------------------------------------------------

PLContextMenuOptionsSection::PLContextMenuOptionsSection(QUndoStack *undo_stack, QWidget *parent)
    : PLSectionWidget(undo_stack, parent),
      default_rules_check_(new QCheckBox(tr("Use Default Rules for Command Settings"), content())),
      combo_(new QComboBox(content())) {
  combo_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  // The texts must stay in the order of rules_by_row: row 4 is "Exactly One Item Selected" here
  // and ExactlyOneItem there. Commands hold the rule, not the row, so both lists may be reordered
  // together.
  combo_->addItems({tr("At Least One Item Selected"), tr("At Least One File Selected"),
                    tr("At Least One Folder Selected"), tr("At Least One Link Selected"),
                    tr("Exactly One Item Selected"), tr("Exactly One File Selected"),
                    tr("Exactly One Folder Selected"), tr("Exactly One Link Selected"),
                    tr("More Than One Item Selected")});
  auto *column = new QVBoxLayout;
  column->addWidget(
      new QLabel(tr("Select when this command is shown in the context menu:"), content()));
  column->addWidget(default_rules_check_);
  auto *row = new QHBoxLayout;
  row->addSpacing(20);
  row->addWidget(combo_);
  row->addStretch();
  column->addLayout(row);
  content_layout()->addLayout(column);

  qt_shims::connect_check_state_changed(default_rules_check_, this, [this](Qt::CheckState) {
    options_changed(tr("Change Show Using Default Rules"));
  });
  connect(combo_, &QComboBox::currentIndexChanged, this,
          [this](int) { options_changed(tr("Change Show Rule")); });
  snap_to_content();
}

QString PLContextMenuOptionsSection::title() const {
  return tr("Context Menu Options");
}

// ExactlyOneLink gives row 7. A rule without a row is shown as row 0, but the command keeps its
// own value until the user changes something.
int PLContextMenuOptionsSection::row_of_rule(int rule) {
  for (std::size_t row = 0; row < rules_by_row.size(); ++row)
    if (rules_by_row[row] == rule) return static_cast<int>(row);
  return 0;
}

int PLContextMenuOptionsSection::rule_of_row(int row) {
  if (row < 0 || row >= static_cast<int>(rules_by_row.size())) return AtLeastOneItem;
  return rules_by_row[static_cast<std::size_t>(row)];
}

void PLContextMenuOptionsSection::update_from_command() {
  if (!command()) return;
  // One handler reads both widgets. Without the flag, setChecked would call it while the combo
  // still shows the previous rule, and a step with that mixture would be pushed.
  loading_ = true;
  const bool use_default = command()->show_using_default_rules();
  const int rule = use_default ? command()->default_show_rule() : command()->show_rule();
  default_rules_check_->setChecked(use_default);
  combo_->setCurrentIndex(row_of_rule(rule));
  combo_->setEnabled(!use_default);
  loading_ = false;
}

void PLContextMenuOptionsSection::options_changed(const QString &step_text) {
  if (loading_ || !command()) return;
  const bool use_default = default_rules_check_->isChecked();
  // Ticking the box takes the command's default rule, and the reload moves the combo to its row
  // and disables it. Unticking then reads that same row: with a default of AtLeastOneFile the
  // combo stands on row 1, so the user's own rule starts out as AtLeastOneFile.
  const int rule =
      use_default ? command()->default_show_rule() : rule_of_row(combo_->currentIndex());
  undo_stack()->push(new UndoContextMenuOptions(step_text, this, use_default, rule));
}
