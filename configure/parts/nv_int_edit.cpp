#include "configure/parts/nv_int_edit.h"

#include <QIntValidator>
#include <QKeyEvent>

#include <algorithm>
#include <limits>

NVIntEdit::NVIntEdit(int bottom, int top, QWidget *parent)
    : QLineEdit(parent), validator_(new QIntValidator(bottom, top, this)), bottom_(bottom),
      top_(top) {
  setValidator(validator_);
  connect(this, SIGNAL(textEdited(QString)), this, SLOT(text_changed(QString)));
}

void NVIntEdit::text_changed(const QString &text) {
  Q_EMIT number_changed(text.toInt(nullptr, 10));
}

int NVIntEdit::nearest_allowed(const QString &text, int bottom, int top) {
  const QString trimmed = text.trimmed();
  bool ok = false;
  const qlonglong value = trimmed.toLongLong(&ok, 10);
  qlonglong number = value;
  if (!ok) {
    // Digits past 64 bits still say which end they are nearest to.
    const bool digits = !trimmed.isEmpty() &&
                        std::all_of(trimmed.begin() + (trimmed.startsWith(u'-') ? 1 : 0),
                                    trimmed.end(), [](QChar c) { return c.isDigit(); }) &&
                        trimmed != QStringLiteral("-");
    if (!digits) return bottom;
    number = trimmed.startsWith(u'-') ? std::numeric_limits<qlonglong>::min()
                                      : std::numeric_limits<qlonglong>::max();
  }
  return static_cast<int>(std::clamp<qlonglong>(number, bottom, top));
}

void NVIntEdit::finish_editing() {
  // Only the user's own edits: a value loaded from a part (a start past int
  // from a file, say) is never rewritten by focusing the field.
  if (!isModified()) return;
  const QString allowed = QString::number(nearest_allowed(text(), bottom_, top_));
  if (allowed == text()) return;
  setText(allowed);
  // Reported as an edit, so the owner stores it into the same undo step as
  // the typing it ends.
  Q_EMIT textEdited(allowed);
}

void NVIntEdit::focusOutEvent(QFocusEvent *event) {
  finish_editing();
  QLineEdit::focusOutEvent(event);
}

void NVIntEdit::keyPressEvent(QKeyEvent *event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) finish_editing();
  QLineEdit::keyPressEvent(event);
}
