// The common part of the file and folder filter widgets of the editor: a
// header row with a disclosure triangle and a one-line summary, and a body
// with the filter type, the pattern and include/exclude. Every change the
// user makes becomes one undo step on the window's stack.
#pragma once

#include "configure/widgets/same_width_group.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class DisclosureTriangle;
class ItemFilter;
class PLSectionWidget;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QUndoStack;
class QVBoxLayout;

// The filter widgets' header row, lit up under the mouse. It takes no clicks
// itself: its triangle and its summary label do.
class HoverToggleRow : public QWidget {
  Q_OBJECT

public:
  explicit HoverToggleRow(QWidget *parent = nullptr);

  bool is_hovered() const { return hovered_; }

protected:
  bool event(QEvent *event) override;
  void paintEvent(QPaintEvent *event) override;

private:
  bool hovered_ = false;
};

class PLFilterWidgetBase : public QWidget {
  Q_OBJECT

public:
  PLFilterWidgetBase(PLSectionWidget *section, QUndoStack *undo_stack, QWidget *parent);
  ~PLFilterWidgetBase() override;

  bool is_expanded() const { return expanded_; }
  // Typing in the pattern or extensions edit that is not yet a step becomes
  // one now, on the command shown: called before something else replaces
  // that command, which would otherwise throw the typing away.
  void push_unpushed_typing();
  int type_index() const;
  QString summary_text() const;

  QComboBox *type_combo() const { return type_combo_; }
  QLineEdit *pattern_edit() const { return pattern_edit_; }
  QRadioButton *include_radio() const { return include_radio_; }
  QRadioButton *exclude_radio() const { return exclude_radio_; }
  QLabel *summary_label() const { return summary_; }
  DisclosureTriangle *triangle() const { return triangle_; }
  QWidget *pattern_block() const { return pattern_block_; }
  QWidget *pattern_error_row() const { return pattern_error_row_; }
  QLabel *pattern_error_label() const { return pattern_error_label_; }
  const QString &pattern_error_text() const { return pattern_error_text_; }

Q_SIGNALS:
  void height_changed();

public Q_SLOTS:
  void toggle_expanded();

protected Q_SLOTS:
  void type_changed(int index);
  void pattern_editing_finished();
  void action_changed();

protected:
  // Builds the new filter settings from the widgets and pushes one step.
  virtual void push_undo(const QString &text) = 0;
  virtual int wildcard_type_index() const = 0;
  virtual int regex_type_index() const = 0;
  // The parts of the collapsed summary.
  virtual void describe(QString &type_name, QString &detail, bool &invalid) const = 0;
  // Shows the rows the chosen type needs; the base hides the pattern error row.
  virtual void update_rows();

  bool eventFilter(QObject *watched, QEvent *event) override;
  void changeEvent(QEvent *event) override;

  // Layout helpers for the subclasses' constructors.
  QVBoxLayout *body_layout() const;
  // A right-aligned label of the label column, measured for its width.
  QLabel *make_named_label(const QString &text);
  // A hidden row with a blank label under the label column and a red label.
  QWidget *make_error_row(QLabel *&label);
  // The pattern block with its two radios, added last to the body.
  void build_pattern_block(const QString &include_text, const QString &exclude_text);
  // Gives the label column its width; called once the body is complete.
  void finish_layout();
  // A line edit whose typing ends in pattern_editing_finished: Return ends
  // the edit there and never reaches the dialog. Its error row hides while
  // it has the focus, and the check runs again when the focus leaves.
  void watch_edit(QLineEdit *edit, QWidget *error_row, std::function<void()> validate);

  void schedule_relayout();
  void validate_pattern();
  // Every check of the widget's fields; the file filter adds its extensions.
  virtual void validate_inputs();
  void update_summary();
  // The pattern typed under the type now left, for when it is chosen again;
  // a type with a remembered pattern shows it.
  void remember_pattern(int old_index, int new_index);
  // Starts loading a command. Another command than the one loaded last
  // starts afresh (remembered patterns, pattern and radios cleared) and gives
  // true; a reload of the same one after a step keeps them.
  bool begin_load(const void *command);
  // Loading a wildcard or regex filter: regex for that mode, wildcard for
  // the others.
  void load_pattern_filter(const ItemFilter &filter);
  // The end of every load: rows, checks and summary for the chosen type.
  void finish_load();
  // The filter of the wildcard and regex types from the pattern and radios;
  // a default filter for the other types.
  ItemFilter build_pattern_filter() const;
  // The summary's parts for the wildcard and regex types, "None" for others.
  void describe_pattern(QString &type_name, QString &detail, bool &invalid) const;
  // Whether the pattern and watched edits hold typing not yet pushed; clears
  // the mark.
  bool take_unpushed_edit();
  // Pushes unless the settings are those the command has already.
  template <class Step, class Settings> void push_step(const QString &text, Settings settings);
  // Shows the message with a warning sign in the error row, or hides the row.
  void set_error(QWidget *row, QLabel *label, const QString &text);

  PLSectionWidget *section() const { return section_; }
  QUndoStack *undo_stack() const { return undo_stack_; }

  // While set, the widget's own slots push nothing.
  bool updating_ = false;
  QString wildcard_pattern_;
  QString regex_pattern_;
  int previous_type_index_ = -1;

private:
  PLSectionWidget *section_;
  QUndoStack *undo_stack_;
  HoverToggleRow *header_;
  DisclosureTriangle *triangle_;
  QLabel *summary_;
  QWidget *body_;
  QComboBox *type_combo_;
  QWidget *pattern_block_ = nullptr;
  QLineEdit *pattern_edit_ = nullptr;
  QWidget *pattern_error_row_ = nullptr;
  QLabel *pattern_error_label_ = nullptr;
  QRadioButton *include_radio_ = nullptr;
  QRadioButton *exclude_radio_ = nullptr;
  QString pattern_error_text_;
  bool expanded_ = false;
  bool relayout_pending_ = false;
  const void *loaded_command_ = nullptr;
  // The named labels (measured) and the blank ones under them.
  SameWidthGroup label_column_;
  struct WatchedEdit {
    QLineEdit *edit;
    QWidget *error_row;
    std::function<void()> validate;
  };
  std::vector<WatchedEdit> watched_edits_;
};
