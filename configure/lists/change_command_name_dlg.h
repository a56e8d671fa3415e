// Edits a command's name and its name for one selected item, suggesting the
// second from the first.
#pragma once

#include <QDialog>
#include <QString>

class NVCommandBase;
class QLineEdit;

class ChangeCommandNameDlg : public QDialog {
public:
  ChangeCommandNameDlg(const NVCommandBase &command, QWidget *parent);

  // Empty until OK; the texts as typed.
  const QString &name() const { return name_; }
  const QString &singular_name() const { return singular_name_; }
  QLineEdit *name_edit() const { return name_edit_; }
  QLineEdit *singular_name_edit() const { return singular_name_edit_; }

  void accept() override;

private:
  QLineEdit *name_edit_;
  QLineEdit *singular_name_edit_;
  QString name_;
  QString singular_name_;
};
