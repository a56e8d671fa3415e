/*
 * Offers two destinations and reports the choice as the dialog's result code. Each button's slot
 * ends the modal loop through done(), and the code that ran the dialog then does the export.
 * Cancel rejects with 0, the value of Cancelled.
 */
#include "configure/transfer/export_commands_dialog.h"

#include "configure/transfer/commands_io_dialog_layout.h"

#include <QPushButton>

ExportCommandsDialog::ExportCommandsDialog(int count, QWidget *parent) : QDialog(parent) {
  clipboard_ =
      new QPushButton(style()->standardIcon(QStyle::SP_FileIcon), tr("Copy to Clipboard"), this);
  file_ = new QPushButton(style()->standardIcon(QStyle::SP_DialogSaveButton), tr("Save to File..."),
                          this);
  connect(clipboard_, &QPushButton::clicked, this, &ExportCommandsDialog::onClipboardClicked);
  connect(file_, &QPushButton::clicked, this, &ExportCommandsDialog::onFileClicked);
  // Comes after both buttons exist, since the layout measures and places them.
  build_commands_io_layout(
      *this, QStyle::SP_ArrowUp, tr("Export Commands"),
      tr("%n command(s) will be exported.", nullptr, count),
      tr("Choose whether to copy the commands to the clipboard or save them to a JSON file."),
      {clipboard_, file_}, tr("Cancel"));
  setMinimumWidth(500);
  adjustSize();
}

void ExportCommandsDialog::onClipboardClicked() {
  done(ToClipboard);
}

void ExportCommandsDialog::onFileClicked() {
  done(ToFile);
}
