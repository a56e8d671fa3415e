/*
 * Keeps the real text in raw_text_, apart from the document, which shows either that text or a
 * marked copy. Loading makes raw_text_ current; a user's edit makes the document current through
 * text_changed, and text() reads from whichever holds the truth. With marks switched on, losing
 * the focus stores the edit before the marks replace it.
 */
#include "configure/widgets/variable_size_text_edit.h"

#include "configure/app/qt_text.h"
#include "configure/widgets/whitespace_text.h"

#include <QFontDatabase>
#include <QSignalBlocker>

#include <algorithm>

VariableSizeTextEdit::VariableSizeTextEdit(QWidget *parent) : QTextEdit(parent) {
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setPointSize(10);
  setFont(font);
  setAcceptRichText(false);
  setUndoRedoEnabled(false);
  setLineWrapMode(QTextEdit::NoWrap);
  connect(this, &QTextEdit::textChanged, this, &VariableSizeTextEdit::text_changed);
  fit_height();
}

void VariableSizeTextEdit::set_show_whitespace(bool show) {
  if (show_whitespace_ == show) return;
  // Take the real text before the display changes, so that marks never
  // become the text once the flag is off.
  raw_text_ = text();
  show_whitespace_ = show;
  show_for_focus(hasFocus());
  fit_height();
}

void VariableSizeTextEdit::set_text(std::u16string_view text) {
  {
    const QSignalBlocker blocker(this);
    // This has to come before the new text is stored: losing the focus can run focusOutEvent,
    // which writes the old document's text into raw_text_.
    clearFocus();
    raw_text_ = to_qstring(text);
    if (show_whitespace_)
      show_whitespace_text();
    else
      show_raw_text();
  }
  // Outside the blocker's scope, so that size_changed can reach the owner.
  fit_height();
}

QString VariableSizeTextEdit::text() const {
  // A loaded "a\r\nb" comes back unchanged; once the user types c at its end, the document's
  // "a\nbc" is returned.
  return showing_marks_ || raw_is_current_ ? raw_text_ : toPlainText();
}

std::u16string VariableSizeTextEdit::u16_text() const {
  return to_u16string(text());
}

void VariableSizeTextEdit::show_raw_text() {
  const QSignalBlocker blocker(this);
  // Plain text always: a command text such as "<b>" shows as typed.
  setPlainText(raw_text_);
  showing_marks_ = false;
  raw_is_current_ = true;
}

void VariableSizeTextEdit::show_whitespace_text() {
  const QSignalBlocker blocker(this);
  setPlainText(make_whitespace_visible_multiline(to_u16string(raw_text_)));
  showing_marks_ = true;
  raw_is_current_ = true;
}

void VariableSizeTextEdit::show_for_focus(bool focused) {
  if (show_whitespace_ && !focused)
    show_whitespace_text();
  else if (showing_marks_)
    show_raw_text();
}

void VariableSizeTextEdit::focusInEvent(QFocusEvent *event) {
  // The real text returns before editing can start, so the user never edits the marks.
  if (showing_marks_) show_raw_text();
  QTextEdit::focusInEvent(event);
  fit_height();
}

void VariableSizeTextEdit::focusOutEvent(QFocusEvent *event) {
  if (show_whitespace_) {
    // Read before the document is overwritten; if marks are already showing, this yields raw_text_
    // itself.
    raw_text_ = text();
    show_whitespace_text();
  }
  QTextEdit::focusOutEvent(event);
  fit_height();
}

int VariableSizeTextEdit::fitted_height() const {
  // A document height of 17 gives 20 and is raised to 30, 60.5 gives 63, and 200 is cut to 120.
  const int h = static_cast<int>(document()->size().height() + 3);
  return std::clamp(h, min_fitted_height, max_fitted_height);
}

void VariableSizeTextEdit::fit_height() {
  const int h = fitted_height();
  // setFixedHeight also sets the minimum, so this compares with the last applied height and keeps
  // size_changed from repeating.
  if (h == minimumHeight()) return;
  setFixedHeight(h);
  Q_EMIT size_changed();
}

void VariableSizeTextEdit::text_changed() {
  // Only the user's edits get here: loading blocks the signals.
  raw_is_current_ = false;
  fit_height();
}
