/*
 * Runs the file dialog in save or open mode and ties its start folder to one settings key. The key
 * is written only after a file is accepted, so a cancelled dialog leaves the remembered folder
 * alone.
 */
#include "configure/transfer/commands_file_dialog.h"

#include "configure/app/modal.h"
#include "configure/app/settings_names.h"

#include <QFileInfo>
#include <QSettings>

QString choose_commands_file(QWidget *parent, const QString &title, QFileDialog::AcceptMode mode) {
  QSettings settings;
  QFileDialog dialog(parent, title,
                     settings.value(settings_names::commands_io_last_directory).toString(),
                     QObject::tr("JSON Files (*.json);;All Files (*)"));
  dialog.setAcceptMode(mode);
  // AnyFile lets a save name a file that does not exist yet.
  dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile
                                                     : QFileDialog::ExistingFile);
  if (modal::exec(dialog) != QDialog::Accepted) return {};
  const QStringList files = dialog.selectedFiles();
  if (files.isEmpty() || files.constFirst().isEmpty()) return {};
  settings.setValue(settings_names::commands_io_last_directory,
                    QFileInfo(files.constFirst()).absolutePath());
  return files.constFirst();
}
