// Shown while OK waits for the preview's text: Cancel only closes it.
#pragma once

#include <QDialog>

class WaitForTextDlg : public QDialog {
public:
  explicit WaitForTextDlg(QWidget *parent);
};
