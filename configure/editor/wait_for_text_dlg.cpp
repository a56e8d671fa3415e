/*
 * Lays out a modal message with a Cancel button wired to reject; nothing here watches the
 * generation, so whoever opens the dialog has to close it when the text arrives.
 */
#include "configure/editor/wait_for_text_dlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

WaitForTextDlg::WaitForTextDlg(QWidget *parent) : QDialog(parent) {
  setModal(true);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QDialog::tr("Please wait while the text is generated."), this));
  layout->addWidget(new QLabel(
      QDialog::tr("This dialog will automatically close once the text has been generated."), this));
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}
