/*
 * Keeps a collapsible filter editor in step with one command and turns the user's edits into undo
 * steps. Type, radio and finished text edits land in slots that do nothing while updating_ is set
 * and otherwise call the subclass's push_undo, which returns through push_step to be compared with
 * the command and pushed. Loading runs the other way: begin_load, the fields, then finish_load,
 * with updating_ held by the caller. A subclass fills the type combo and builds the pattern block
 * before finish_layout connects the signals. The checks store messages that the collapsed summary
 * reads.
 */
#include "configure/filters/pl_filter_widget_base.h"

#include "commands/pelorin_command.h"
#include "configure/app/qt_text.h"
#include "configure/editor/pl_section_widget.h"
#include "configure/filters/filter_checks.h"
#include "configure/filters/filter_settings.h"
#include "configure/filters/undo_filter_change.h"
#include "configure/widgets/disclosure_header.h"
#include "configure/widgets/disclosure_triangle.h"
#include "configure/widgets/palette.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QUndoStack>
#include <QVBoxLayout>

#include <algorithm>
#include <type_traits>

namespace {

constexpr int field_height = 30;

QLabel *make_blank_label(QWidget *parent) {
  return new QLabel(QStringLiteral(" "), parent);
}

// The column takes ownership of the row, and the zero margins keep nested rows flush with one
// another.
QHBoxLayout *make_row(QVBoxLayout *column) {
  auto *row = new QHBoxLayout();
  row->setContentsMargins(0, 0, 0, 0);
  column->addLayout(row);
  return row;
}

} // namespace

// --- HoverToggleRow --------------------------------------------------------------

HoverToggleRow::HoverToggleRow(QWidget *parent) : QWidget(parent) {
  // Qt sends hover events only to widgets with this attribute; without it hovered_ would stay
  // false.
  setAttribute(Qt::WA_Hover);
}

bool HoverToggleRow::event(QEvent *event) {
  if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave) {
    hovered_ = event->type() == QEvent::HoverEnter;
    update();
  }
  return QWidget::event(event);
}

// Outside hover nothing is drawn, so the filter widget's own background shows through.
void HoverToggleRow::paintEvent(QPaintEvent *) {
  if (!hovered_) return;
  QPainter painter(this);
  painter.fillRect(rect(), DisclosureHeader::hover_color());
}

// --- PLFilterWidgetBase ----------------------------------------------------------

PLFilterWidgetBase::PLFilterWidgetBase(PLSectionWidget *section, QUndoStack *undo_stack,
                                       QWidget *parent)
    : QWidget(parent), section_(section), undo_stack_(undo_stack),
      header_(new HoverToggleRow(this)), triangle_(new DisclosureTriangle(header_)),
      summary_(new QLabel(header_)), body_(new QWidget(this)), type_combo_(new QComboBox(body_)) {
  // A plain child widget does not paint its palette's background unless this is set.
  setAutoFillBackground(true);
  use_window_color(*this, filter_background_color());

  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 2, 4, 2);
  layout->setSpacing(0);
  layout->addWidget(header_);
  layout->addWidget(body_);

  auto *header_layout = new QHBoxLayout(header_);
  header_layout->setContentsMargins(4, 2, 4, 2);
  header_layout->setSpacing(4);
  header_layout->addWidget(triangle_);
  // update_summary builds HTML, so the format is fixed rather than left for Qt to detect from the
  // text.
  summary_->setTextFormat(Qt::RichText);
  summary_->setCursor(Qt::PointingHandCursor);
  header_layout->addWidget(summary_, 1);

  auto *body_layout = new QVBoxLayout(body_);
  body_layout->setContentsMargins(4, 0, 4, 4);
  QHBoxLayout *type_row = make_row(body_layout);
  type_row->addWidget(make_named_label(tr("Type: ")));
  type_row->addWidget(type_combo_);
  type_row->addStretch();
  // Matches expanded_, which starts as false.
  body_->hide();
}

PLFilterWidgetBase::~PLFilterWidgetBase() = default;

int PLFilterWidgetBase::type_index() const {
  return type_combo_->currentIndex();
}

QString PLFilterWidgetBase::summary_text() const {
  return summary_->text();
}

QVBoxLayout *PLFilterWidgetBase::body_layout() const {
  // The cast holds because the constructor gives the body a QVBoxLayout.
  return static_cast<QVBoxLayout *>(body_->layout());
}

// Each label joins label_column_, whose width finish_layout applies; a label made after that call
// would miss it.
QLabel *PLFilterWidgetBase::make_named_label(const QString &text) {
  auto *label = new QLabel(text, body_);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  label_column_.add(label);
  return label;
}

// Gives back two widgets: the row as the result and its label through the reference. The caller
// still has to put the row into a layout.
QWidget *PLFilterWidgetBase::make_error_row(QLabel *&label) {
  auto *row = new QWidget(body_);
  auto *layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 6);
  QLabel *blank = make_blank_label(row);
  // Added with false, unlike the named labels: it takes the column's width without being measured,
  // which lines the message up with the fields above.
  label_column_.add(blank, false);
  layout->addWidget(blank);
  label = new QLabel(row);
  label->setStyleSheet(QStringLiteral("color: red; font-size: 10pt;"));
  label->setWordWrap(true);
  // Plain text shows a "<" or "&" in a message as it is instead of reading it as markup.
  label->setTextFormat(Qt::PlainText);
  layout->addWidget(label, 1);
  row->hide();
  return row;
}

void PLFilterWidgetBase::build_pattern_block(const QString &include_text,
                                             const QString &exclude_text) {
  pattern_block_ = new QWidget(body_);
  auto *block = new QVBoxLayout(pattern_block_);
  block->setContentsMargins(0, 0, 0, 0);

  QHBoxLayout *pattern_row = make_row(block);
  pattern_row->addWidget(make_named_label(tr("Pattern: ")));
  pattern_edit_ = new QLineEdit(pattern_block_);
  pattern_edit_->setFixedHeight(field_height);
  pattern_row->addWidget(pattern_edit_, 1);

  pattern_error_row_ = make_error_row(pattern_error_label_);
  block->addWidget(pattern_error_row_);

  // Sharing pattern_block_ as parent makes the two radios exclusive: checking one unchecks the
  // other.
  include_radio_ = new QRadioButton(include_text, pattern_block_);
  exclude_radio_ = new QRadioButton(exclude_text, pattern_block_);
  include_radio_->setChecked(true);
  for (QRadioButton *radio : {include_radio_, exclude_radio_}) {
    QHBoxLayout *row = make_row(block);
    QLabel *blank = make_blank_label(pattern_block_);
    label_column_.add(blank, false);
    row->addWidget(blank);
    row->addWidget(radio);
    row->addStretch();
  }
  body_layout()->addWidget(pattern_block_);
  pattern_block_->hide();
}

void PLFilterWidgetBase::finish_layout() {
  label_column_.apply();
  connect(type_combo_, &QComboBox::currentIndexChanged, this, &PLFilterWidgetBase::type_changed);
  // One radio is enough. The pair is exclusive, so either choice toggles this one once; connecting
  // both would call action_changed twice for a single click.
  connect(include_radio_, &QRadioButton::toggled, this, &PLFilterWidgetBase::action_changed);
  connect(triangle_, &DisclosureTriangle::clicked, this, &PLFilterWidgetBase::toggle_expanded);
  // A QLabel has no clicked signal, so eventFilter turns a mouse release on the summary into a
  // toggle.
  summary_->installEventFilter(this);
  watch_edit(pattern_edit_, pattern_error_row_, [this] { validate_pattern(); });
  update_summary();
}

// Each edit brings its own error row and check, so eventFilter can serve the pattern and a
// subclass's fields with the same code.
void PLFilterWidgetBase::watch_edit(QLineEdit *edit, QWidget *error_row,
                                    std::function<void()> validate) {
  watched_edits_.push_back({edit, error_row, std::move(validate)});
  edit->installEventFilter(this);
  connect(edit, &QLineEdit::editingFinished, this, &PLFilterWidgetBase::pattern_editing_finished);
}

bool PLFilterWidgetBase::eventFilter(QObject *watched, QEvent *event) {
  if (watched == summary_ && event->type() == QEvent::MouseButtonRelease) {
    toggle_expanded();
    return true;
  }
  const auto watched_edit =
      std::find_if(watched_edits_.begin(), watched_edits_.end(),
                   [watched](const WatchedEdit &entry) { return entry.edit == watched; });
  if (watched_edit == watched_edits_.end()) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
  case QEvent::KeyPress: {
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter) break;
    // The edit ends here, whether or not the focus loss reports it, and
    // the key never reaches the dialog's default button.
    watched_edit->edit->clearFocus();
    watched_edit->validate();
    // If clearing the focus has pushed the typing already, the modified mark is gone and this call
    // does nothing.
    pattern_editing_finished();
    return true;
  }
  case QEvent::FocusIn:
    // Only the row goes; the stored message stays until the next check, so a collapsed summary can
    // still show the field as invalid.
    watched_edit->error_row->hide();
    break;
  case QEvent::FocusOut:
    // The filter runs before the edit's own focus handling emits editingFinished, so the check is
    // up to date by the time a step is pushed.
    watched_edit->validate();
    break;
  default:
    break;
  }
  return QWidget::eventFilter(watched, event);
}

void PLFilterWidgetBase::changeEvent(QEvent *event) {
  if (is_palette_change(event)) {
    // The colour is asked for again because the one set earlier belongs to the old palette.
    use_window_color(*this, filter_background_color());
    update();
  }
  QWidget::changeEvent(event);
}

// The summary changes along with the body: expanded it reads just "Filter", collapsed it also
// names the type and the pattern.
void PLFilterWidgetBase::toggle_expanded() {
  expanded_ = !expanded_;
  body_->setVisible(expanded_);
  update_summary();
  schedule_relayout();
}

// Merges requests: the first one queues a single run and later ones return until it has started,
// so several rows changing in one event give one height_changed. With this as the context object,
// Qt drops the queued call if the widget is destroyed first.
void PLFilterWidgetBase::schedule_relayout() {
  if (relayout_pending_) return;
  relayout_pending_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        // Cleared before the signal, so a change made by a receiver of height_changed can queue
        // another run.
        relayout_pending_ = false;
        // Every widget from this one up to, but not including, the section has its size hint
        // marked as outdated. Without a section the walk goes on to the topmost parent.
        for (QWidget *widget = this; widget != nullptr && widget != section_;
             widget = widget->parentWidget())
          widget->updateGeometry();
        Q_EMIT height_changed();
      },
      Qt::QueuedConnection);
}

void PLFilterWidgetBase::update_summary() {
  triangle_->set_expanded(expanded_);
  QString text = QStringLiteral("Filter");
  if (!expanded_) {
    // These start empty and false because describe may leave some unset. A wildcard "*.txt" reads
    // "Filter — Wildcard: *.txt", and type None gives "Filter — None" with no detail. The parts
    // are escaped, so a typed "<" cannot turn into markup.
    QString type_name, detail;
    bool invalid = false;
    describe(type_name, detail, invalid);
    if (!type_name.isEmpty())
      text += QStringLiteral(" &mdash; <i>") + type_name.toHtmlEscaped() + QStringLiteral("</i>");
    if (!detail.isEmpty())
      text += (invalid ? QStringLiteral(": <b style=\"color:red\">") : QStringLiteral(": <b>")) +
              detail.toHtmlEscaped() + QStringLiteral("</b>");
    if (invalid)
      text += QStringLiteral(" &nbsp;<span style=\"color:red\"><b>\u26A0Invalid</b></span>");
  }
  summary_->setText(text);
}

void PLFilterWidgetBase::update_rows() {
  pattern_error_row_->hide();
  schedule_relayout();
}

void PLFilterWidgetBase::set_error(QWidget *row, QLabel *label, const QString &text) {
  if (text.isEmpty()) {
    // isHidden tells whether the row itself was hidden, even while the collapsed body keeps it off
    // the screen, where isVisible would be false. A row already hidden needs no new layout.
    if (!row->isHidden()) schedule_relayout();
    row->hide();
    return;
  }
  label->setText(QStringLiteral("\u26A0 ") + text);
  row->show();
  schedule_relayout();
}

// An empty pattern is no error in either type. For types without a pattern the message stays empty
// as well, which hides the row.
void PLFilterWidgetBase::validate_pattern() {
  pattern_error_text_.clear();
  const QString pattern = pattern_edit_->text();
  if (!pattern.isEmpty()) {
    if (type_index() == regex_type_index())
      pattern_error_text_ = regex_error(pattern);
    else if (type_index() == wildcard_type_index())
      pattern_error_text_ = filename_characters_error(pattern);
  }
  set_error(pattern_error_row_, pattern_error_label_, pattern_error_text_);
}

// Both types share one edit, so the old text is saved before the new one replaces it. With "*.txt"
// typed as wildcard, a switch to regex shows the last regex, and switching back brings "*.txt"
// again.
void PLFilterWidgetBase::remember_pattern(int old_index, int new_index) {
  if (old_index == wildcard_type_index())
    wildcard_pattern_ = pattern_edit_->text();
  else if (old_index == regex_type_index())
    regex_pattern_ = pattern_edit_->text();
  if (new_index == wildcard_type_index())
    pattern_edit_->setText(wildcard_pattern_);
  else if (new_index == regex_type_index())
    pattern_edit_->setText(regex_pattern_);
}

bool PLFilterWidgetBase::begin_load(const void *command) {
  // Typing not yet pushed was made a step before anything that reloads the
  // widget (an undo, a request): here it would be pushed from inside another
  // step. What the command holds is shown.
  take_unpushed_edit();
  // Only the address is compared; nothing is read through the pointer.
  if (command == loaded_command_) return false;
  // Another command: what was typed for the last one is not this one's.
  loaded_command_ = command;
  wildcard_pattern_.clear();
  regex_pattern_.clear();
  pattern_edit_->clear();
  include_radio_->setChecked(true);
  return true;
}

void PLFilterWidgetBase::load_pattern_filter(const ItemFilter &filter) {
  const bool regex = filter.mode() == ItemFilter::FilterMode::Regex;
  type_combo_->setCurrentIndex(regex ? regex_type_index() : wildcard_type_index());
  const QString pattern = to_qstring(filter.pattern());
  // The pattern is also kept as the remembered one. If an undo then reloads this command without a
  // filter, choosing the type again still shows it.
  pattern_edit_->setText(pattern);
  (regex ? regex_pattern_ : wildcard_pattern_) = pattern;
  (filter.action() == ItemFilter::FilterAction::Exclude ? exclude_radio_ : include_radio_)
      ->setChecked(true);
}

void PLFilterWidgetBase::finish_load() {
  // The order matters. The next type_changed saves the edit's text under this index, so it must be
  // the type just loaded; update_rows hides the error rows before the checks may show them; and
  // the summary reads the messages those checks leave.
  previous_type_index_ = type_index();
  update_rows();
  validate_inputs();
  update_summary();
}

void PLFilterWidgetBase::validate_inputs() {
  validate_pattern();
}

// A pattern that fails its check is put into the filter all the same; the check affects only what
// the widget shows.
ItemFilter PLFilterWidgetBase::build_pattern_filter() const {
  const int type = type_index();
  if (type != wildcard_type_index() && type != regex_type_index()) return {};
  return ItemFilter(type == regex_type_index() ? ItemFilter::FilterMode::Regex
                                               : ItemFilter::FilterMode::Wildcard,
                    exclude_radio_->isChecked() ? ItemFilter::FilterAction::Exclude
                                                : ItemFilter::FilterAction::Include,
                    to_u16string(pattern_edit_->text()));
}

void PLFilterWidgetBase::describe_pattern(QString &type_name, QString &detail,
                                          bool &invalid) const {
  const int type = type_index();
  if (type != wildcard_type_index() && type != regex_type_index()) {
    // The detail and the invalid flag keep the values the caller gave them.
    type_name = tr("None");
    return;
  }
  type_name = type == regex_type_index() ? tr("Regex") : tr("Wildcard");
  detail = pattern_edit_->text();
  invalid = !pattern_error_text_.isEmpty();
}

// Goes through the normal slot, so nothing is pushed when no edit holds new typing.
void PLFilterWidgetBase::push_unpushed_typing() {
  pattern_editing_finished();
}

bool PLFilterWidgetBase::take_unpushed_edit() {
  bool edited = false;
  for (const WatchedEdit &entry : watched_edits_) {
    // The loop goes on after a hit because every mark has to be cleared; one left behind would
    // lead to another push attempt for typing already taken. setText resets the mark, so it stands
    // only for the user's typing.
    edited = edited || entry.edit->isModified();
    entry.edit->setModified(false);
  }
  return edited;
}

void PLFilterWidgetBase::type_changed(int index) {
  if (updating_) return;
  // Needs the old index, so it runs before that is overwritten, and it swaps the edit's text
  // before push_undo reads it.
  remember_pattern(previous_type_index_, index);
  previous_type_index_ = index;
  update_rows();
  push_undo(tr("Change Filter Type"));
}

void PLFilterWidgetBase::pattern_editing_finished() {
  // updating_ is tested first so that a call during a load leaves the modified marks alone. One
  // step covers all edits, because push_undo reads the whole widget.
  if (updating_ || !take_unpushed_edit()) return;
  push_undo(tr("Change Filter Pattern"));
}

void PLFilterWidgetBase::action_changed() {
  if (updating_) return;
  push_undo(tr("Change Filter Action"));
}

// The caller names Step and the compiler deduces Settings. The comparison is chosen at compile
// time because each settings type compares only with its own kind. Without a section, a stack or a
// command, the widgets keep the change but no step is made.
template <class Step, class Settings>
void PLFilterWidgetBase::push_step(const QString &text, Settings settings) {
  if (section_ == nullptr || undo_stack_ == nullptr) return;
  const std::shared_ptr<PelorinCommand> command = section_->command();
  if (!command) return;
  // Typing that ends as it began, or a type chosen again, changes nothing.
  if constexpr (std::is_same_v<Settings, FileFilterSettings>) {
    if (file_filter_settings(*command) == settings) return;
  } else {
    if (folder_filter_settings(*command) == settings) return;
  }
  // The stack takes ownership and runs the step's redo before push returns, so the slots finish
  // their own changes before they call push_undo.
  undo_stack_->push(new Step(text, section_, std::move(settings)));
}

// The template's body is visible only here, so the versions the subclasses call are instantiated
// here; a further step type needs its own line or it will not link.
template void PLFilterWidgetBase::push_step<UndoFileFilterChange>(const QString &,
                                                                  FileFilterSettings);
template void PLFilterWidgetBase::push_step<UndoFolderFilterChange>(const QString &,
                                                                    FolderFilterSettings);
