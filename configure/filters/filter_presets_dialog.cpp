/*
 * Edits a list of named extension presets in place. A row shows its two fields as plain text until
 * a click or Tab turns one into an editor; when the edit ends, the row checks its extensions and
 * emits content_changed, from which the dialog enables or disables Add and OK. A delete click also
 * goes to the dialog as a signal, since the dialog keeps the row list and the lines between rows.
 * The fields hold the working state: presets_ is replaced only in accept, so cancelling leaves it
 * as it was.
 */
#include "configure/filters/filter_presets_dialog.h"

#include "configure/app/qt_text.h"
#include "configure/filters/filter_checks.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace {

// A field as it shows its text: read-only, without a frame, clickable.
void show_as_text(QLineEdit *field) {
  // Read-only doubles as the mark of a field that is not being edited: eventFilter and
  // on_editing_finished both test it.
  field->setReadOnly(true);
  field->setFrame(false);
  field->setCursor(Qt::PointingHandCursor);
  // From its start, as every other field shows its text (a line edit given a
  // text, or left after typing, shows the end of a text too long for it).
  field->setCursorPosition(0);
}

// Among the items of the rows layout only the lines are frames. The stretch has no widget, and
// qobject_cast turns that null into null.
bool is_separator(QLayoutItem *item) {
  return item != nullptr && qobject_cast<QFrame *>(item->widget()) != nullptr;
}

} // namespace

// --- PresetRowWidget ------------------------------------------------------------

PresetRowWidget::PresetRowWidget(const ExtensionsPreset &preset, QWidget *parent)
    : QWidget(parent), uuid_(preset.uuid()),
      name_field_(new QLineEdit(to_qstring(preset.name()), this)),
      extensions_field_(new QLineEdit(extensions_for_display(preset.extensions()), this)),
      error_label_(new QLabel(this)), delete_button_(new QToolButton(this)) {
  auto *layout = new QHBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 8);
  auto *column = new QVBoxLayout();
  column->setSpacing(4);
  layout->addLayout(column, 1);

  name_field_->setPlaceholderText(tr("Preset name"));
  QFont bold = name_field_->font();
  bold.setWeight(QFont::Bold);
  name_field_->setFont(bold);
  extensions_field_->setPlaceholderText(tr("e.g. jpg; png; gif"));
  error_label_->setStyleSheet(QStringLiteral("color: red; font-size: 10pt;"));
  error_label_->setWordWrap(true);
  // The message repeats characters the user typed, such as < and >, which automatic format
  // detection could take for markup.
  error_label_->setTextFormat(Qt::PlainText);
  error_label_->hide();
  for (QLineEdit *field : {name_field_, extensions_field_}) {
    show_as_text(field);
    // The row sees the fields' events first, which lets it start an edit on a click and handle the
    // ending keys itself.
    field->installEventFilter(this);
    connect(field, &QLineEdit::editingFinished, this,
            [this, field] { on_editing_finished(field); });
    column->addWidget(field);
  }
  column->addWidget(error_label_);

  delete_button_->setText(QStringLiteral("\u2715"));
  delete_button_->setAutoRaise(true);
  delete_button_->setToolTip(tr("Delete preset"));
  layout->addWidget(delete_button_, 0, Qt::AlignTop);
  connect(delete_button_, &QToolButton::clicked, this, [this] { Q_EMIT delete_requested(this); });
}

QString PresetRowWidget::name() const {
  return name_field_->text().trimmed();
}

// Drops the spaces that extensions_for_display puts in, so "jpg; png" is read back as "jpg;png".
QString PresetRowWidget::extensions() const {
  return QString(extensions_field_->text()).remove(QLatin1Char(' '));
}

// Tests isHidden and not isVisible, because a label whose window is not on screen is not visible
// even when its error is set.
bool PresetRowWidget::shows_error() const {
  return !error_label_->isHidden();
}

// Keeps the field's text for Escape to restore. Both fields share the one saved text, which
// belongs to the edit begun last.
void PresetRowWidget::begin_edit(QLineEdit *field) {
  text_before_editing_ = field->text();
  field->setReadOnly(false);
  field->setFrame(true);
  field->setCursor(Qt::IBeamCursor);
  field->setFocus(Qt::MouseFocusReason);
  field->selectAll();
}

void PresetRowWidget::finish_editing() {
  for (QLineEdit *field : {name_field_, extensions_field_})
    on_editing_finished(field);
}

// Checks the extensions whichever of the two fields ended; the name has no check. With "jpg; p?g"
// the label names the ? as invalid. Without an error it holds only the warning sign and stays
// hidden.
void PresetRowWidget::on_editing_finished(QLineEdit *field) {
  // The focus loss that ends an edit reports it once more.
  if (field->isReadOnly()) return;
  show_as_text(field);
  const QString error = extensions_error(extensions_field_->text());
  error_label_->setText(QStringLiteral("\u26A0 ") + error);
  error_label_->setVisible(!error.isEmpty());
  // Emitted last, because the dialog's handlers read shows_error, which depends on the label set
  // just above.
  Q_EMIT content_changed();
}

bool PresetRowWidget::eventFilter(QObject *watched, QEvent *event) {
  auto *field = qobject_cast<QLineEdit *>(watched);
  if (field != name_field_ && field != extensions_field_)
    return QWidget::eventFilter(watched, event);
  if (event->type() == QEvent::MouseButtonPress && field->isReadOnly()) {
    begin_edit(field);
    // The press is swallowed, since the line edit's own handling would move the cursor and drop
    // the selection made by begin_edit.
    return true;
  }
  if (event->type() != QEvent::KeyPress || field->isReadOnly()) return false;
  // Each key below ends the edit here rather than closing or accepting the
  // dialog.
  switch (static_cast<QKeyEvent *>(event)->key()) {
  case Qt::Key_Escape:
    // The old text goes back before the edit ends, so the check runs on it and an error typed
    // meanwhile disappears.
    field->setText(text_before_editing_);
    field->clearFocus();
    // Losing the focus may already have ended the edit through editingFinished; the read-only test
    // then makes this call do nothing.
    on_editing_finished(field);
    return true;
  case Qt::Key_Return:
  case Qt::Key_Enter:
    field->clearFocus();
    on_editing_finished(field);
    return true;
  case Qt::Key_Tab:
  case Qt::Key_Backtab:
    field->clearFocus();
    on_editing_finished(field);
    // With two fields, Tab and Backtab both lead to the other one. The first edit has to be over
    // by now, as begin_edit overwrites the saved text.
    begin_edit(field == name_field_ ? extensions_field_ : name_field_);
    return true;
  default:
    return false;
  }
}

// --- FilterPresetsDialog ----------------------------------------------------------

FilterPresetsDialog::FilterPresetsDialog(const ExtensionsPresets &presets, QWidget *parent)
    : QDialog(parent), presets_(presets), scroll_area_(new QScrollArea(this)),
      rows_layout_(nullptr), add_button_(new QPushButton(tr("Add"), this)), ok_button_(nullptr) {
  setWindowTitle(tr("Manage Filter Presets"));
  setMinimumSize(500, 300);

  auto *layout = new QVBoxLayout(this);
  scroll_area_->setWidgetResizable(true);
  scroll_area_->setFrameShape(QFrame::StyledPanel);
  scroll_area_->viewport()->setBackgroundRole(QPalette::Base);
  auto *rows_widget = new QWidget();
  rows_widget->setAutoFillBackground(true);
  rows_widget->setBackgroundRole(QPalette::Base);
  rows_layout_ = new QVBoxLayout(rows_widget);
  rows_layout_->setContentsMargins(4, 4, 4, 4);
  rows_layout_->setSpacing(0);
  // Keeps the rows at the top. add_row takes the last layout item to be this stretch and inserts
  // in front of it.
  rows_layout_->addStretch();
  scroll_area_->setWidget(rows_widget);
  layout->addWidget(scroll_area_, 1);

  auto *add_row_layout = new QHBoxLayout();
  add_row_layout->addWidget(add_button_);
  add_row_layout->addStretch();
  layout->addLayout(add_row_layout);
  connect(add_button_, &QPushButton::clicked, this, &FilterPresetsDialog::add_preset);

  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  ok_button_ = buttons->button(QDialogButtonBox::Ok);
  QPushButton *cancel = buttons->button(QDialogButtonBox::Cancel);
  // Both buttons get the wider of their two preferred widths.
  const int width = std::max(ok_button_->sizeHint().width(), cancel->sizeHint().width());
  ok_button_->setMinimumWidth(width);
  cancel->setMinimumWidth(width);
  connect(buttons, &QDialogButtonBox::accepted, this, &FilterPresetsDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &FilterPresetsDialog::reject);
  layout->addWidget(buttons);

  for (const ExtensionsPreset &preset : presets_)
    add_row(preset);
  // Needs ok_button_, which is why it comes after the button box.
  update_buttons();
}

// Lines stand only between rows, so n rows have n - 1 of them, and an empty list has none.
int FilterPresetsDialog::separator_count() const {
  int count = 0;
  for (int i = 0; i < rows_layout_->count(); ++i)
    if (is_separator(rows_layout_->itemAt(i))) ++count;
  return count;
}

void FilterPresetsDialog::add_row(const ExtensionsPreset &preset) {
  QWidget *rows_widget = scroll_area_->widget();
  // The trailing stretch stays last.
  const int end = rows_layout_->count() - 1;
  // For a third row the layout holds row, line, row, stretch: the count is 4 and end is 3. The
  // line goes in at 3, the row at 4, and the stretch moves to 5.
  int at = end;
  if (!rows_.empty()) {
    auto *line = new QFrame(rows_widget);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setForegroundRole(QPalette::Mid);
    rows_layout_->insertWidget(at++, line);
  }
  auto *row = new PresetRowWidget(preset, rows_widget);
  rows_layout_->insertWidget(at, row);
  rows_.push_back(row);
  connect(row, &PresetRowWidget::delete_requested, this, &FilterPresetsDialog::remove_row);
  connect(row, &PresetRowWidget::content_changed, this, &FilterPresetsDialog::update_buttons);
  connect(row, &PresetRowWidget::content_changed, row, [this, row] {
    if (row->shows_error()) bring_into_view(row);
  });
}

void FilterPresetsDialog::bring_into_view(PresetRowWidget *row) {
  // The row has grown by its message: once the layouts have taken that in
  // (from the event loop, as the edit may have ended in the middle of a
  // click on another button), the whole row is scrolled into view.
  QTimer::singleShot(0, row, [this, row] {
    // Delivers the pending layout requests now, so that the scroll area works with the row's new
    // height and not the one before the message.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    scroll_area_->ensureWidgetVisible(row, 0, 0);
  });
}

// The row leaves rows_ at once, though the widget lives until its deferred deletion. A second
// request for the same row finds nothing and returns.
void FilterPresetsDialog::remove_row(PresetRowWidget *row) {
  const auto found = std::find(rows_.begin(), rows_.end(), row);
  if (found == rows_.end()) return;
  rows_.erase(found);
  const int index = rows_layout_->indexOf(row);
  rows_layout_->removeWidget(row);
  // The line above the row goes with it, or for the first row the one below.
  const int line_index = index > 0 ? index - 1 : index;
  // In row A, line, row B, stretch, deleting B at 2 takes the line at 1, and deleting A at 0 takes
  // the line that has moved to 0. After a sole row the stretch is at 0 and stays.
  if (QLayoutItem *item = rows_layout_->itemAt(line_index); is_separator(item)) {
    // Fetched before removeWidget, which deletes the layout item.
    QWidget *line = item->widget();
    rows_layout_->removeWidget(line);
    delete line;
  }
  // The row's own delete button is still sending its click.
  row->hide();
  row->deleteLater();
  update_buttons();
}

// A row with blank extensions blocks Add, so empty rows cannot pile up, but it does not block OK;
// only a shown error does. This runs when an edit ends or the rows change, not on each keystroke.
void FilterPresetsDialog::update_buttons() {
  const bool blank = std::any_of(rows_.begin(), rows_.end(), [](const PresetRowWidget *row) {
    return row->extensions_field()->text().trimmed().isEmpty();
  });
  const bool error = std::any_of(rows_.begin(), rows_.end(),
                                 [](const PresetRowWidget *row) { return row->shows_error(); });
  add_button_->setEnabled(!blank);
  ok_button_->setEnabled(!error);
}

void FilterPresetsDialog::add_preset() {
  std::u16string uuid;
  try {
    // Made before any row exists, so a failure leaves the dialog as it was.
    uuid = new_preset_uuid();
  } catch (const std::exception &error) {
    qWarning() << "Cannot make a preset id:" << error.what();
    return;
  }
  add_row(ExtensionsPreset(std::move(uuid), {}, {}));
  // The new row has no extensions yet, so this turns Add off until they are filled in.
  update_buttons();
  PresetRowWidget *row = rows_.back();
  row->begin_edit(row->name_field());
  // The content must be resized and the events handled before the scroll bar is read, or its
  // maximum would not yet include the new row.
  scroll_area_->widget()->adjustSize();
  QCoreApplication::processEvents();
  scroll_area_->verticalScrollBar()->setValue(scroll_area_->verticalScrollBar()->maximum());
}

void FilterPresetsDialog::accept() {
  // A field still being edited counts as its editing ended: its check
  // comes first.
  for (PresetRowWidget *row : rows_)
    row->finish_editing();
  // finish_editing has updated the buttons through content_changed, so an error found just now
  // keeps the dialog open with its message showing.
  if (!ok_button_->isEnabled()) return;
  ExtensionsPresets presets;
  presets.reserve(rows_.size());
  for (const PresetRowWidget *row : rows_)
    presets.emplace_back(row->uuid(), to_u16string(row->name()), to_u16string(row->extensions()));
  // Stored before QDialog::accept, which emits accepted, so that its listeners find the new list.
  presets_ = std::move(presets);
  QDialog::accept();
}
