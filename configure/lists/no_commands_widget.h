// The page in the editor area when the current list is empty or nothing is
// selected; for an empty context-menu list it offers the default commands.
#pragma once

#include <QWidget>

class NorvalesApp;
class QLabel;
class QPushButton;

class NoCommandsWidget : public QWidget {
public:
  NoCommandsWidget(NorvalesApp *window, QWidget *parent);

  void update_message(bool is_library, bool list_empty);

  QLabel *message_label() const { return message_; }
  QWidget *reset_row() const { return reset_row_; }

private:
  NorvalesApp *window_;
  QLabel *message_;
  QWidget *reset_row_;
  QPushButton *reset_button_;
};
