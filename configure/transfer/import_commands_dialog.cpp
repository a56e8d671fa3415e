/*
 * Offers three placements for imported commands and hands the choice back as the result code of
 * the modal loop. The dialog changes no list itself; each slot only calls done() with its value.
 * Cancel rejects with 0, the value of Cancelled, which import_commands treats as no import.
 */
#include "configure/transfer/import_commands_dialog.h"

#include "configure/transfer/commands_io_dialog_layout.h"

#include <QPushButton>

ImportCommandsDialog::ImportCommandsDialog(int count, bool from_file, QWidget *parent)
    : QDialog(parent) {
  start_ = new QPushButton(tr("Add to Start"), this);
  end_ = new QPushButton(tr("Add to End"), this);
  replace_ = new QPushButton(tr("Replace Existing"), this);
  connect(start_, &QPushButton::clicked, this, &ImportCommandsDialog::onAddToStartClicked);
  connect(end_, &QPushButton::clicked, this, &ImportCommandsDialog::onAddToEndClicked);
  connect(replace_, &QPushButton::clicked, this, &ImportCommandsDialog::onReplaceClicked);
  // The count fills %n and selects the plural form in a translation; the source only changes the
  // wording.
  const QString count_text =
      from_file ? tr("Found %n command(s) to import.", nullptr, count)
                : tr("Found %n command(s) to import on the clipboard.", nullptr, count);
  build_commands_io_layout(
      *this, QStyle::SP_ArrowDown, tr("Import Commands"), count_text,
      tr("Choose where to place the imported commands, or replace all existing commands."),
      {start_, end_, replace_}, tr("Cancel"));
  setMinimumWidth(600);
  adjustSize();
}

void ImportCommandsDialog::onAddToStartClicked() {
  done(AddToStart);
}

void ImportCommandsDialog::onAddToEndClicked() {
  done(AddToEnd);
}

void ImportCommandsDialog::onReplaceClicked() {
  done(ReplaceExisting);
}
