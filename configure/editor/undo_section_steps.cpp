/*
 * Records a command with its old and new values, and sends both undo and redo through apply_to,
 * which changes the command and then reports it to the section. QUndoStack::push runs redo, so the
 * constructors only record and the first redo makes the change. Steps with a merge id are offered
 * to the step before them through mergeWith, which turns a run of typing into one undo. The
 * section is a plain pointer that must outlive the steps.
 */
#include "configure/editor/undo_section_steps.h"

#include "configure/editor/pl_section_widget.h"

namespace {

// Every section step ends the same way: the command is changed, then the
// section shows it again (when it still shows it) and tells its page.
template <typename Change>
void apply_to(PLSectionWidget *section, const std::shared_ptr<PelorinCommand> &command,
              Change &&change) {
  // A step built while the section had no command holds a null one: it changes nothing and does
  // not call the section.
  if (!command) return;
  change(*command);
  section->command_edited(command);
}

} // namespace

// The command is read from the section here, so the step has to be built while the section still
// shows the command being edited.
UndoItemSeparatorChange::UndoItemSeparatorChange(const QString &text, PLSectionWidget *section,
                                                 std::u16string old_text, std::u16string new_text)
    : QUndoCommand(text), section_(section), command_(section->command()),
      old_text_(std::move(old_text)), new_text_(std::move(new_text)) {}

UndoItemSeparatorChange::~UndoItemSeparatorChange() = default;

void UndoItemSeparatorChange::undo() {
  apply_to(section_, command_, [&](PelorinCommand &c) { c.set_separator(old_text_); });
}

void UndoItemSeparatorChange::redo() {
  apply_to(section_, command_, [&](PelorinCommand &c) { c.set_separator(new_text_); });
}

// The stack calls this after the other step's redo, so the command already holds the newer text
// and only the target of redo moves. Keeping old_text_ joins "a" to "ab" and "ab" to "abc" into
// one step from "a" to "abc".
bool UndoItemSeparatorChange::mergeWith(const QUndoCommand *other) {
  // Typing merges only within one command: the same field of another
  // command is an edit of its own.
  const auto *step = dynamic_cast<const UndoItemSeparatorChange *>(other);
  // Returning false leaves the other step on the stack as a separate undo.
  if (step == nullptr || step->command_ != command_) return false;
  new_text_ = step->new_text_;
  return true;
}

// The caller passes the command instead of the section supplying it, so it need not be the one the
// section shows at this moment.
UndoAdditionalTextChange::UndoAdditionalTextChange(const QString &text, PLSectionWidget *section,
                                                   std::shared_ptr<PelorinCommand> command,
                                                   int which, std::u16string old_text,
                                                   std::u16string new_text)
    : QUndoCommand(text), section_(section), command_(std::move(command)), which_(which),
      old_text_(std::move(old_text)), new_text_(std::move(new_text)) {}

UndoAdditionalTextChange::~UndoAdditionalTextChange() = default;

// Separate ids keep the stack from offering an end text step to a start text step. A value other
// than start counts as the end, here and in apply.
int UndoAdditionalTextChange::id() const {
  return which_ == start ? start_text_step_id : end_text_step_id;
}

void UndoAdditionalTextChange::apply(const std::u16string &text) {
  apply_to(section_, command_, [&](PelorinCommand &c) {
    if (which_ == start)
      c.set_start_text(text);
    else
      c.set_end_text(text);
  });
}

void UndoAdditionalTextChange::undo() {
  apply(old_text_);
}

void UndoAdditionalTextChange::redo() {
  apply(new_text_);
}

bool UndoAdditionalTextChange::mergeWith(const QUndoCommand *other) {
  const auto *step = dynamic_cast<const UndoAdditionalTextChange *>(other);
  // Comparing which_ as well keeps a start text from taking over an end text, whatever ids the two
  // have.
  if (step == nullptr || step->command_ != command_ || step->which_ != which_) return false;
  new_text_ = step->new_text_;
  return true;
}

// The setter is a pointer to a member function of PelorinCommand, so a subclass only picks the
// flag and inherits undo and redo unchanged.
UndoFlagChange::UndoFlagChange(const QString &text, PLSectionWidget *section, Setter setter,
                               bool new_value)
    : QUndoCommand(text), section_(section), command_(section->command()), setter_(setter),
      new_value_(new_value) {}

UndoFlagChange::~UndoFlagChange() = default;

void UndoFlagChange::apply(bool value) {
  apply_to(section_, command_, [&](PelorinCommand &c) { (c.*setter_)(value); });
}

void UndoFlagChange::undo() {
  // No old value is stored: a step that set true goes back to false. Pushed for a flag that was
  // already true, it would wrongly clear it.
  apply(!new_value_);
}

void UndoFlagChange::redo() {
  apply(new_value_);
}

UndoNoStartEndTextIfOneItemChange::UndoNoStartEndTextIfOneItemChange(const QString &text,
                                                                     PLSectionWidget *section,
                                                                     bool new_value)
    : UndoFlagChange(text, section, &PelorinCommand::set_no_start_end_text_if_one_item, new_value) {
}

UndoFoldersAsFilesChange::UndoFoldersAsFilesChange(const QString &text, PLSectionWidget *section,
                                                   bool new_value)
    : UndoFlagChange(text, section, &PelorinCommand::set_folders_same_as_files, new_value) {}

UndoAddFilesFromFoldersChange::UndoAddFilesFromFoldersChange(const QString &text,
                                                             PLSectionWidget *section,
                                                             bool new_value)
    : UndoFlagChange(text, section, &PelorinCommand::set_add_files_from_folders, new_value) {}

UndoLimitFolderDepthChange::UndoLimitFolderDepthChange(const QString &text,
                                                       PLSectionWidget *section, bool new_value)
    : UndoFlagChange(text, section, &PelorinCommand::set_limit_folder_depth, new_value) {}

UndoSortOrderChange::UndoSortOrderChange(const QString &text, PLSectionWidget *section,
                                         int old_sort, int new_sort)
    : QUndoCommand(text), section_(section), command_(section->command()), old_sort_(old_sort),
      new_sort_(new_sort) {}

UndoSortOrderChange::~UndoSortOrderChange() = default;

// The order travels as a plain int and is cast without a range check, so callers must pass values
// of PelorinCommand::Sort.
void UndoSortOrderChange::apply(int sort) {
  apply_to(section_, command_,
           [&](PelorinCommand &c) { c.set_sort_order(static_cast<PelorinCommand::Sort>(sort)); });
}

void UndoSortOrderChange::undo() {
  apply(old_sort_);
}

void UndoSortOrderChange::redo() {
  apply(new_sort_);
}

// The caller supplies the old depth and must read it before anything changes the command, since
// undo writes back exactly this number.
UndoMaxFolderDepthChange::UndoMaxFolderDepthChange(const QString &text, PLSectionWidget *section,
                                                   int old_depth, int new_depth)
    : QUndoCommand(text), section_(section), command_(section->command()), old_depth_(old_depth),
      new_depth_(new_depth) {}

UndoMaxFolderDepthChange::~UndoMaxFolderDepthChange() = default;

void UndoMaxFolderDepthChange::apply(int depth) {
  apply_to(section_, command_, [&](PelorinCommand &c) { c.set_max_folder_depth(depth); });
}

void UndoMaxFolderDepthChange::undo() {
  apply(old_depth_);
}

void UndoMaxFolderDepthChange::redo() {
  apply(new_depth_);
}

// Reading command_ here relies on its being declared, and so initialized, before the old pair.
// Without a command the pair falls back to the default rules and AtLeastOneItem, which are never
// applied because apply_to stops at a null command.
UndoContextMenuOptions::UndoContextMenuOptions(const QString &text, PLSectionWidget *section,
                                               bool use_default_rules, int show_rule)
    : QUndoCommand(text), section_(section), command_(section->command()),
      old_use_default_(command_ ? command_->show_using_default_rules() : true),
      old_rule_(command_ ? command_->show_rule() : AtLeastOneItem),
      new_use_default_(use_default_rules), new_rule_(show_rule) {}

UndoContextMenuOptions::~UndoContextMenuOptions() = default;

// Flag and rule are set in one call, so undo brings back the pair together and not a mix of old
// and new.
void UndoContextMenuOptions::apply(bool use_default_rules, int show_rule) {
  apply_to(section_, command_, [&](PelorinCommand &c) {
    c.set_show_rule(use_default_rules, static_cast<ShowRule>(show_rule));
  });
}

void UndoContextMenuOptions::undo() {
  apply(old_use_default_, old_rule_);
}

void UndoContextMenuOptions::redo() {
  apply(new_use_default_, new_rule_);
}
