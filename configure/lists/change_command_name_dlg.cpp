/*
 * Dialog with two name fields, filled from the given command. It never changes that command: the
 * caller reads name() and singular_name() after OK and applies them itself.
 */
#include "configure/lists/change_command_name_dlg.h"

#include "commands/nv_command_base.h"
#include "configure/app/qt_text.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

ChangeCommandNameDlg::ChangeCommandNameDlg(const NVCommandBase &command, QWidget *parent)
    : QDialog(parent), name_edit_(new QLineEdit(this)), singular_name_edit_(new QLineEdit(this)) {
  setMinimumWidth(500);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QDialog::tr("Command Name:"), this));
  layout->addWidget(name_edit_);
  layout->addSpacing(10);
  layout->addWidget(new QLabel(QDialog::tr("Command Name When One Item Selected:"), this));
  layout->addWidget(singular_name_edit_);
  layout->addSpacing(10);
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &ChangeCommandNameDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &ChangeCommandNameDlg::reject);

  // Connected before the edits are filled, so the suggestion is right at once.
  connect(name_edit_, &QLineEdit::textChanged, this, [this](const QString &text) {
    // The suggestion is only placeholder text. If the second field is left empty, singular_name()
    // returns an empty string, not the suggestion.
    singular_name_edit_->setPlaceholderText(
        to_qstring(NVCommandBase::singular_name_of(to_u16string(text))));
  });
  name_edit_->setText(to_qstring(command.name()));
  singular_name_edit_->setText(to_qstring(command.name1()));
}

void ChangeCommandNameDlg::accept() {
  // Copied before QDialog::accept(), which closes the dialog and emits its signals, so handlers
  // already see the new names. Cancel skips this and leaves both empty.
  name_ = name_edit_->text();
  singular_name_ = singular_name_edit_->text();
  QDialog::accept();
}
