// A line edit for whole numbers in a range. Edits by the user are reported as
// numbers at every key; when editing ends, a number outside the range (or
// past int) is replaced by the nearest allowed one and reported once more.
#pragma once

#include <QLineEdit>

class QIntValidator;

class NVIntEdit : public QLineEdit {
  Q_OBJECT

public:
  NVIntEdit(int bottom, int top, QWidget *parent);

  int bottom() const { return bottom_; }
  int top() const { return top_; }
  // The nearest number of the range for a text (an empty or unreadable text
  // gives the bottom; a run of digits past int saturates).
  static int nearest_allowed(const QString &text, int bottom, int top);

  // Puts the nearest allowed number in place of an out-of-range text.
  void finish_editing();

Q_SIGNALS:
  void number_changed(int number);

protected:
  // editingFinished comes only for acceptable text, so the ends of editing
  // are caught here.
  void focusOutEvent(QFocusEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;

private Q_SLOTS:
  void text_changed(const QString &text);

private:
  QIntValidator *validator_;
  int bottom_;
  int top_;
};
