// Asks where imported commands go: before the list (result 1), after it (2),
// or in place of it (3).
#pragma once

#include <QDialog>

class QPushButton;

class ImportCommandsDialog : public QDialog {
  Q_OBJECT

public:
  enum Result { Cancelled = 0, AddToStart = 1, AddToEnd = 2, ReplaceExisting = 3 };

  ImportCommandsDialog(int count, bool from_file, QWidget *parent = nullptr);

private Q_SLOTS:
  void onAddToStartClicked();
  void onAddToEndClicked();
  void onReplaceClicked();

private:
  QPushButton *start_;
  QPushButton *end_;
  QPushButton *replace_;
};
