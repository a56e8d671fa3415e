// Asks where exported commands go: the clipboard (result 1) or a file (2).
#pragma once

#include <QDialog>

class QPushButton;

class ExportCommandsDialog : public QDialog {
  Q_OBJECT

public:
  enum Result { Cancelled = 0, ToClipboard = 1, ToFile = 2 };

  explicit ExportCommandsDialog(int count, QWidget *parent = nullptr);

private Q_SLOTS:
  void onClipboardClicked();
  void onFileClicked();

private:
  QPushButton *clipboard_;
  QPushButton *file_;
};
