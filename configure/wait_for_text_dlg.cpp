/*
 * Shows a notice while text is generated; Cancel only rejects the dialog, so stopping the work is
 * left to its user.
 */
#include "configure/wait_for_text_dlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

WaitForTextDlg::WaitForTextDlg(QWidget *parent) : QDialog(parent) {
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QDialog::tr("Generating text..."), this));
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}
