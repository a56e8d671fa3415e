// The preview area of the editor page and the gallery: the text a command
// would copy (with an "Updating..." page while it is made), or, before any
// items have arrived, how to send some.
#pragma once

#include <QStackedWidget>
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QStackedLayout;

class ClipboardPreviewWidget : public QWidget {
  Q_OBJECT

public:
  explicit ClipboardPreviewWidget(QWidget *parent);

  void set_text(const QString &text);
  void show_updating();
  void apply_background_colour();

  QPlainTextEdit *text_edit() const { return text_edit_; }
  bool is_updating_shown() const;

protected:
  void changeEvent(QEvent *event) override;

private:
  QStackedLayout *pages_;
  QPlainTextEdit *text_edit_ = nullptr;
  int text_page_;
  int updating_page_;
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
  QString text() const;
  bool is_preview_page_shown() const { return currentWidget() == preview_; }
  bool is_updating_shown() const { return preview_->is_updating_shown(); }

private:
  ClipboardPreviewWidget *preview_;
  NoPathsInfoWidget *no_paths_;
};
