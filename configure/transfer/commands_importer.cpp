/*
 * Turns JSON text into commands and merges them into the caller's list. import_commands tries the
 * clipboard through parse_commands first and falls back to read_file, which runs the file's text
 * through the same parser. Built-in entries that the target may not hold are then dropped, and a
 * dialog shows the remaining count and asks for the placement. The caller's list is touched only
 * after that answer, so a failure or a cancel leaves it as it was.
 */
#include "configure/transfer/commands_importer.h"

#include "configure/app/message_box.h"
#include "configure/app/modal.h"
#include "configure/transfer/commands_file_dialog.h"
#include "configure/transfer/import_commands_dialog.h"

#include "commands/platform/file_access.h"
#include "configure/app/qt_text.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>

#include <cstdint>
#include <exception>
#include <new>
#include <set>
#include <string>

namespace {

// Far above any list of commands a person keeps, and small enough to read at once.
constexpr std::uint64_t max_import_file_size = 64ull * 1024 * 1024;

QString title() {
  return QObject::tr("Import Commands");
}

bool is_builtin(const NVCommandBase &command) {
  return command.command_type() != NVCommandBase::Pelorin;
}

// From the first '{' or '[' to the last matching closer after it; empty
// without one.
QString json_cut(const QString &text) {
  const qsizetype brace = text.indexOf(QLatin1Char('{'));
  const qsizetype bracket = text.indexOf(QLatin1Char('['));
  qsizetype open = brace;
  // The opener that comes first decides the closer: in ab{[1]}c the brace at 2 beats the bracket
  // at 3, the last closing brace is at 6, and mid(2, 5) gives {[1]}.
  if (open < 0 || (bracket >= 0 && bracket < open)) open = bracket;
  if (open < 0) return {};
  const QChar closer = text[open] == QLatin1Char('{') ? QLatin1Char('}') : QLatin1Char(']');
  const qsizetype close = text.lastIndexOf(closer);
  // Covers both a missing closer (-1) and one that stands before the opener.
  if (close <= open) return {};
  return text.mid(open, close - open + 1);
}

} // namespace

CommandsImporter::CommandsImporter(QWidget *parent, Target target)
    : QObject(parent), parent_widget_(parent), target_(target) {}

bool CommandsImporter::parse_commands(const QString &text, CommandsList &out) {
  out.clear();
  const QString cut = json_cut(text);
  if (cut.isEmpty()) return false;
  const QByteArray utf8 = cut.toUtf8();
  // With an error code the parser reports bad syntax instead of throwing. It also refuses trailing
  // text, which is why the text is cut first.
  boost::system::error_code error;
  boost::json::value root = boost::json::parse(
      std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())), error);
  if (error || !root.is_object()) return false;
  try {
    out.read_menu_commands(root.as_object());
  } catch (const std::bad_alloc &) {
    // Running out of memory says nothing about the text, so it goes on to the caller. This handler
    // must stand before the next one, which would catch it too.
    throw;
  } catch (const std::exception &) {
    // Drops whatever was read before the exception, so a false result comes with an empty list.
    out.clear();
    return false;
  }
  return true;
}

bool CommandsImporter::read_file(CommandsList &out) {
  const QString file_name = choose_commands_file(parent_widget_, title(), QFileDialog::AcceptOpen);
  if (file_name.isEmpty()) return false;

  // Read through the platform's reader: anything but a regular file (a FIFO
  // that would block, a link to an endless device) is refused before a byte
  // is read, and so is a file too large to be command data.
  std::string bytes, reason;
  if (!platform::read_whole_file(platform::data_file_path(to_u16string(file_name)), bytes, reason,
                                 max_import_file_size)) {
    show_message_box(parent_widget_, QMessageBox::Warning, title(),
                     tr("Could not open file:\n%1").arg(QDir::toNativeSeparators(file_name)) +
                         QLatin1Char('\n') + QString::fromStdString(reason));
    return false;
  }
  const QString text = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
  if (!parse_commands(text, out)) {
    show_message_box(parent_widget_, QMessageBox::Warning, title(),
                     tr("The file does not contain valid Pelorin command data."));
    return false;
  }
  return true;
}

void CommandsImporter::remove_replaced_builtins(const CommandsList &imported,
                                                CommandsList &target) {
  std::set<int> types;
  for (const auto &command : imported)
    if (is_builtin(*command)) types.insert(command->command_type());
  std::erase_if(target, [&types](const std::shared_ptr<NVCommandBase> &command) {
    return is_builtin(*command) && types.count(command->command_type()) != 0;
  });
}

void CommandsImporter::drop_misplaced_builtins(CommandsList &imported, Target target) {
  // The first insert of a type succeeds and keeps the entry; a second one of the same type fails
  // and the entry is erased. For the library the test ends before the set is used.
  std::set<int> seen;
  std::erase_if(imported, [&](const std::shared_ptr<NVCommandBase> &command) {
    if (!is_builtin(*command)) return false;
    return target == Target::Library || !seen.insert(command->command_type()).second;
  });
}

bool CommandsImporter::import_commands(CommandsList &target) {
  CommandsList imported;
  bool from_file = false;
  const QString clipboard = QGuiApplication::clipboard()->text(QClipboard::Clipboard);
  // A clipboard that holds no command data is no error: a file is asked for.
  if (clipboard.isEmpty() || !parse_commands(clipboard, imported)) {
    if (!read_file(imported)) return false;
    from_file = true;
  }
  // Taken before the drop, so that an import of nothing but unsuitable built-in entries gets a
  // different message from an empty one.
  const bool had_commands = !imported.empty();
  drop_misplaced_builtins(imported, target_);
  if (imported.empty()) {
    show_message_box(
        parent_widget_, QMessageBox::Information, title(),
        had_commands
            ? tr("Built-in commands can only be imported into the Context Menu Commands list.")
            : tr("No commands found to import."));
    return false;
  }

  ImportCommandsDialog dialog(static_cast<int>(imported.size()), from_file, parent_widget_);
  switch (modal::exec(dialog)) {
  case ImportCommandsDialog::AddToStart:
    // The old entries go before the insert; afterwards the same pass would erase the imported
    // built-in entries as well.
    remove_replaced_builtins(imported, target);
    target.Base::insert(target.begin(), imported.begin(), imported.end());
    return true;
  case ImportCommandsDialog::AddToEnd:
    remove_replaced_builtins(imported, target);
    target.Base::insert(target.end(), imported.begin(), imported.end());
    return true;
  case ImportCommandsDialog::ReplaceExisting:
    // The whole list is exchanged, so no old built-in entry can remain to clash.
    target = std::move(imported);
    return true;
  default:
    return false;
  }
}
