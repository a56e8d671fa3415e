// A plain-text edit in a fixed-pitch font whose height follows its text
// between 30 and 120 pixels, and which can show whitespace as visible marks
// while it does not have the focus.
#pragma once

#include <QString>
#include <QTextEdit>

#include <string>
#include <string_view>

class VariableSizeTextEdit : public QTextEdit {
  Q_OBJECT

public:
  static constexpr int min_fitted_height = 30;
  static constexpr int max_fitted_height = 120;

  explicit VariableSizeTextEdit(QWidget *parent = nullptr);

  // Shows the marks at once while the edit is not focused, or takes them away.
  void set_show_whitespace(bool show);
  // Loads the owner's value as plain text; no textChanged reaches the owner.
  void set_text(std::u16string_view text);
  // The real text, never its marks, focused or not.
  QString text() const;
  std::u16string u16_text() const;
  // Whether the marks are on screen now.
  bool shows_marks() const { return showing_marks_; }

  // The height for the current text, clamped to 30..120, without applying it.
  int fitted_height() const;
  void fit_height();

  void show_raw_text();
  void show_whitespace_text();

Q_SIGNALS:
  // The fixed height changed.
  void size_changed();

protected:
  void focusInEvent(QFocusEvent *event) override;
  void focusOutEvent(QFocusEvent *event) override;

private Q_SLOTS:
  void text_changed();

private:
  void show_for_focus(bool focused);

  bool show_whitespace_ = false;
  bool showing_marks_ = false;
  // The raw text is what the edit holds until the user edits it: the document
  // turns "\r\n" into "\n", which must not change a text the user left alone.
  bool raw_is_current_ = true;
  QString raw_text_;
};
