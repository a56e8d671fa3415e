#include "configure/transfer/commands_exporter.h"

#include "configure/app/message_box.h"
#include "configure/app/modal.h"
#include "configure/transfer/commands_file_dialog.h"
#include "configure/transfer/export_commands_dialog.h"

#include "commands/platform/file_access.h"
#include "configure/app/qt_text.h"
#include "core/long_path.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include <string>

namespace {

QString title() {
  return QObject::tr("Export Commands");
}

void inform(QWidget *parent, const QString &text) {
  show_message_box(parent, QMessageBox::Information, title(), text);
}

void warn(QWidget *parent, const QString &text) {
  show_message_box(parent, QMessageBox::Warning, title(), text);
}

} // namespace

CommandsExporter::CommandsExporter(QWidget *parent) : QObject(parent), parent_widget_(parent) {}

std::string CommandsExporter::export_text(const CommandsList &commands) {
  return boost::json::serialize(commands.write_menu_commands());
}

QString CommandsExporter::with_json_suffix(const QString &file_name) {
  if (file_name.endsWith(QStringLiteral(".json"), Qt::CaseInsensitive)) return file_name;
  return file_name + QStringLiteral(".json");
}

bool CommandsExporter::export_commands(const CommandsList &commands) {
  if (commands.empty()) {
    inform(parent_widget_, tr("No commands to export."));
    return false;
  }
  ExportCommandsDialog dialog(static_cast<int>(commands.size()), parent_widget_);
  switch (modal::exec(dialog)) {
  case ExportCommandsDialog::ToClipboard:
    return copy_to_clipboard(commands);
  case ExportCommandsDialog::ToFile:
    return save_to_file(commands);
  default:
    return false;
  }
}

bool CommandsExporter::copy_to_clipboard(const CommandsList &commands) {
  QGuiApplication::clipboard()->setText(QString::fromStdString(export_text(commands)),
                                        QClipboard::Clipboard);
  inform(parent_widget_, tr("Commands copied to clipboard."));
  return true;
}

bool CommandsExporter::save_to_file(const CommandsList &commands) {
  const QString chosen =
      choose_commands_file(parent_widget_, tr("Save Commands"), QFileDialog::AcceptSave);
  if (chosen.isEmpty()) return false;

  const QString file_name = with_json_suffix(chosen);
  // The save dialog asked about the name the user typed; the name with the
  // suffix added is another file, which must not be replaced unasked.
  if (file_name != chosen && QFileInfo::exists(file_name)) {
    const auto answer = show_message_box(parent_widget_, QMessageBox::Warning, title(),
                                         tr("%1 already exists.\nDo you want to replace it?")
                                             .arg(QDir::toNativeSeparators(file_name)),
                                         QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes) return false;
  }

  std::u16string target = platform::data_file_path(to_u16string(file_name));
  // An export over a link changes the file it names, and the link stays.
  if (std::u16string linked = get_link_target(target); !linked.empty()) target = std::move(linked);
  if (platform::is_folder_path(target)) {
    warn(parent_widget_,
         tr("Could not open file for writing:\n%1").arg(QDir::toNativeSeparators(file_name)));
    return false;
  }
  // Written beside the target, flushed, and moved over it only when every
  // byte is on the disk, so a failed write (a full disk) never leaves a
  // half-written file behind or is taken for success; the box says why.
  const std::string text = export_text(commands);
  std::string reason;
  const std::u16string temporary = platform::write_temporary_beside(target, text, &reason);
  const bool written = !temporary.empty() && platform::replace_file(temporary, target, &reason);
  if (!written) {
    if (!temporary.empty()) platform::remove_file(temporary);
    warn(parent_widget_,
         tr("Could not write file:\n%1\n%2")
             .arg(QDir::toNativeSeparators(file_name), QString::fromStdString(reason)));
    return false;
  }
  inform(parent_widget_, tr("Commands saved to file."));
  return true;
}
