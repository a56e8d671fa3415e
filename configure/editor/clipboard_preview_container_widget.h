// The preview area of the editor page and the gallery: the text a command
// would copy (with an "Updating..." page while it is made), or, before any
// items have arrived, how to send some.
#pragma once

#include <QElapsedTimer>
#include <QPoint>
#include <QStackedWidget>
#include <QStringView>
#include <QWidget>

#include <vector>

class QLabel;
class QPlainTextEdit;
class QStackedLayout;
class QTextCursor;
class QTimer;

class ClipboardPreviewWidget : public QWidget {
  Q_OBJECT

public:
  // The most a piece of the fill holds, in UTF-16 code units: some hundred
  // lines of paths, which go in within a millisecond, so that a turn of the
  // fill ends close to its time budget.
  static constexpr qsizetype fill_piece_length = 8 * 1024;

  explicit ClipboardPreviewWidget(QWidget *parent);

  // Shows the text page with the text. A long text goes into the edit in
  // pieces from the event loop, so the window keeps answering meanwhile;
  // a newer text, or the updating page, ends an unfinished fill.
  void set_text(const QString &text);
  void show_updating();
  void apply_background_colour();

  QPlainTextEdit *text_edit() const { return text_edit_; }
  bool is_updating_shown() const;
  // Part of the latest text is still to go into the edit.
  bool is_filling() const;

Q_SIGNALS:
  // The whole of the latest text is in the edit.
  void text_shown();

protected:
  void changeEvent(QEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void stop_fill();
  void fill_pieces();
  void insert_piece(QTextCursor &cursor, QStringView piece);
  void restore_line_counts();
  void show_fill_progress();

  QStackedLayout *pages_;
  QPlainTextEdit *text_edit_ = nullptr;
  int text_page_;
  int updating_page_;
  QTimer *fill_timer_;
  // The text being filled in and how much of it the edit holds.
  QString fill_text_;
  qsizetype filled_ = 0;
  // The lines of each paragraph of the edit, in order (a piece of the fill
  // makes one or a few, below).
  std::vector<int> paragraph_lines_;
  // The last double click in the edit, which a third click makes a triple.
  QElapsedTimer double_click_;
  QPoint double_click_point_;
  // Since the fill last showed its progress; invalid before the first time.
  QElapsedTimer fill_shown_;
};

class NoPathsInfoWidget : public QWidget {
  Q_OBJECT

public:
  explicit NoPathsInfoWidget(QWidget *parent);

  QLabel *label() const { return label_; }

private:
  QLabel *label_;
};

class ClipboardPreviewContainerWidget : public QStackedWidget {
  Q_OBJECT

public:
  explicit ClipboardPreviewContainerWidget(QWidget *parent);

  void set_preview_text(const QString &text);
  void show_updating();
  void show_preview_page(bool has_items);

  ClipboardPreviewWidget *preview() const { return preview_; }
  NoPathsInfoWidget *no_paths() const { return no_paths_; }
  // What the text page shows so far (part of a text still being filled in).
  QString text() const;
  bool is_preview_page_shown() const { return currentWidget() == preview_; }
  bool is_updating_shown() const { return preview_->is_updating_shown(); }
  bool is_filling() const { return preview_->is_filling(); }

private:
  ClipboardPreviewWidget *preview_;
  NoPathsInfoWidget *no_paths_;
};
