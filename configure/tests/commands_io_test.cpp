// Export and import of commands: the text, the clipboard before the file,
// the merge rules, the window's undo steps and every error box.
#include "configure/app/modal.h"
#include "configure/app/norvales_app.h"
#include "configure/app/settings_names.h"
#include "configure/lists/commands_list_controller.h"
#include "configure/tests/qt_test_env.h"
#include "configure/tests/window_fixture.h"
#include "configure/transfer/commands_exporter.h"
#include "configure/transfer/commands_importer.h"
#include "configure/transfer/export_commands_dialog.h"
#include "configure/transfer/import_commands_dialog.h"

#include "commands/pelorin_command.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#endif

namespace {

using window_test::names_of;

// The text must be a JSON object: the parser throws on bad syntax and as_object() throws on other
// kinds of value, so a mistyped literal fails the test at once.
std::shared_ptr<NVCommandBase> command_from(const char *json) {
  return make_command_from_json(boost::json::parse(json).as_object());
}

// Made from its stored form, as every command of the lists is.
std::shared_ptr<NVCommandBase> text_command(const char16_t *name) {
  auto command = std::make_shared<PelorinCommand>(
      boost::json::parse(
          R"({"commandType":"Pelorin","name":"","separator":"\n","startText":"",)"
          R"("endText":"","sortOrder":"as-selected","noStartEndTextIfOneItem":false,)"
          R"("fileParts":[],"addFilesFromFolders":false,"showUsingDefaultRules":true})")
          .as_object());
  // The name is set here and not put into the JSON, so a UTF-16 literal can be passed as it is,
  // with no conversion or JSON escaping.
  command->set_name(name);
  return command;
}

// Type and name are chosen separately, so a test can make two entries of one type and tell by the
// name which of them survived a merge.
std::shared_ptr<NVCommandBase> builtin(NVCommandBase::CommandType type, const char16_t *name) {
  return std::make_shared<NVCommandBuiltin>(type, name);
}

// The clipboard belongs to the whole session and outlives a test, so a test that imports depends
// on what was put here last.
void set_clipboard(const QString &text) {
  QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

// Answers the modal loops: the export and import dialogs with set results,
// the file dialogs with a set file (or a cancel), message boxes with a set
// button, and records what was shown.
class ModalScript {
public:
  // Both choices start as Cancelled: a test that forgets to set one sees a cancelled dialog, not
  // an accidental import or export.
  int export_choice = ExportCommandsDialog::Cancelled;
  int import_choice = ImportCommandsDialog::Cancelled;
  QString file; // empty: the file dialog is cancelled
  // One answer serves for questions and plain notices alike. A test that needs different answers
  // has to change it between two calls.
  QMessageBox::StandardButton answer = QMessageBox::Ok;
  // Runs while the importer is still waiting for its dialog's result, which is how a test makes
  // something happen in the middle of an import.
  std::function<void()> during_import_dialog;

  int file_dialogs = 0;
  QStringList file_dialog_titles;
  // The records only grow. A test that uses one script for several actions clears them between
  // steps or looks at the last entry.
  QStringList messages;
  QStringList dialog_texts; // the labels of the export / import dialogs

  ModalScript() {
    // The runner is global and holds this object's address, so the script must stay where it was
    // made while dialogs can open. With two scripts alive, the one made last gets the dialogs.
    modal::set_dialog_runner([this](QDialog &dialog) { return run(dialog); });
  }
  // Hands over an empty function, so no later dialog can call into a destroyed script.
  ~ModalScript() { modal::set_dialog_runner({}); }

private:
  static QStringList labels(QDialog &dialog) {
    QStringList texts;
    // The search goes through nested widgets too, so a label is found wherever the dialog's layout
    // puts it.
    for (QLabel *label : dialog.findChildren<QLabel *>())
      if (!label->text().isEmpty()) texts << label->text();
    return texts;
  }

  // Stands in for the dialog's own event loop: nothing is shown, and the number returned is what
  // the calling code takes as the dialog's result. The casts pick the kind of dialog.
  int run(QDialog &dialog) {
    if (auto *box = qobject_cast<QMessageBox *>(&dialog)) {
      // Title and text are joined, so one comparison checks both, as in "Export Commands: No
      // commands to export."
      messages << box->windowTitle() + QStringLiteral(": ") + box->text();
      return answer;
    }
    if (auto *files = qobject_cast<QFileDialog *>(&dialog)) {
      // Counted before the test for a cancel, so a cancelled file dialog is still seen as having
      // been opened.
      ++file_dialogs;
      file_dialog_titles << files->windowTitle();
      if (file.isEmpty()) return QDialog::Rejected;
      // The system's own dialog (on Windows) knows a choice only once it was
      // shown; Qt's own takes the choice made here.
      files->setOption(QFileDialog::DontUseNativeDialog);
      // The folder goes first because selectFile() gets a bare name, which the dialog then takes
      // as lying in its current folder. The file need not exist, which the save tests and the
      // missing-file case rely on.
      files->setDirectory(QFileInfo(file).absolutePath());
      files->selectFile(QFileInfo(file).fileName());
      return QDialog::Accepted;
    }
    if (qobject_cast<ExportCommandsDialog *>(&dialog)) {
      dialog_texts << labels(dialog);
      return export_choice;
    }
    if (qobject_cast<ImportCommandsDialog *>(&dialog)) {
      dialog_texts << labels(dialog);
      // The labels are already recorded and the result is not yet returned, so for the importer
      // the dialog is still open here.
      if (during_import_dialog) during_import_dialog();
      return import_choice;
    }
    // A dialog of any other kind is turned down without a record, so it cannot hang the test run.
    return QDialog::Rejected;
  }
};

// GoogleTest makes a new fixture for every test, so each one has its own empty temporary folder,
// which is deleted with the fixture.
class CommandsIO : public ::testing::Test {
protected:
  void SetUp() override {
    qt_test_env::clear_user_files();
    // The importer looks at the clipboard before it offers a file, so text left there by something
    // else would change which path a test takes.
    set_clipboard(QString());
    ASSERT_TRUE(folder.isValid());
  }
  void TearDown() override { set_clipboard(QString()); }

  // Replaces a file of that name and returns its full path. The data is flushed and the file
  // closed when the local QFile goes out of scope, before the caller uses the path.
  QString write_file(const QString &name, const QByteArray &bytes) {
    const QString path = folder.filePath(name);
    QFile file(path);
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
    // return the path.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }

  // A file that cannot be opened gives the same empty result as an empty file, so tests that care
  // about the difference check for it separately.
  static QByteArray read_file(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
  }

  QWidget parent;
  QTemporaryDir folder;
};

// In the raw string, \r\n are JSON escapes and not line-break bytes. The file part has item-type
// before name-type, and showInMenu is set, so the export test can see both the reordering and the
// removal.
const char *const stored_text_command =
    R"({"commandType":"Pelorin","name":"Names","name1":"Name","separator":"\r\n","startText":"[",)"
    R"("endText":"]","sortOrder":"as-selected","noStartEndTextIfOneItem":false,)"
    R"("fileParts":[{"item-type":"name","name-type":"full-name"}],"addFilesFromFolders":false,)"
    R"("showUsingDefaultRules":true,"showInMenu":true})";

TEST_F(CommandsIO, ExportTextIsCompactInStoredKeyOrderWithoutShowInMenu) {
  CommandsList list{
      command_from(stored_text_command),
      command_from(R"({"commandType":"Configure","name":"More Commands...","showInMenu":true})")};
  // The whole string is compared, so an added space or a moved key fails. The file part went in as
  // item-type, name-type and comes out as name-type, item-type: the order comes from the writer,
  // not from the input.
  EXPECT_EQ(
      CommandsExporter::export_text(list),
      R"({"menuCommands":[{"commandType":"Pelorin","name":"Names","name1":"Name","separator":"\r\n",)"
      R"("startText":"[","endText":"]","sortOrder":"as-selected","noStartEndTextIfOneItem":false,)"
      R"("fileParts":[{"name-type":"full-name","item-type":"name"}],"addFilesFromFolders":false,)"
      R"("showUsingDefaultRules":true},{"commandType":"Configure","name":"More Commands..."}]})");
}

TEST_F(CommandsIO, ExportToTheClipboardAndImportAtTheEndGivesEqualCommands) {
  CommandsList exported{command_from(stored_text_command), text_command(u"Second"),
                        builtin(NVCommandBase::MultiRename, u"Rename")};
  ModalScript script;
  script.export_choice = ExportCommandsDialog::ToClipboard;
  CommandsExporter exporter(&parent);
  // ASSERT, because the import below reads what this call put on the clipboard and would have
  // nothing to work on after a failure.
  ASSERT_TRUE(exporter.export_commands(exported));
  EXPECT_EQ(script.messages, QStringList{"Export Commands: Commands copied to clipboard."});
  EXPECT_TRUE(script.dialog_texts.contains("3 command(s) will be exported."));

  CommandsList target{text_command(u"Existing")};
  script.import_choice = ImportCommandsDialog::AddToEnd;
  CommandsImporter importer(&parent);
  ASSERT_TRUE(importer.import_commands(target));
  // Command data on the clipboard is taken at once, so no file dialog may open.
  EXPECT_EQ(script.file_dialogs, 0);
  EXPECT_TRUE(script.dialog_texts.contains("Found 3 command(s) to import on the clipboard."));
  ASSERT_EQ(target.size(), 4u);
  EXPECT_EQ(target[0]->name(), u"Existing");
  // One existing entry and three imported ones make four. The existing one keeps index 0, so
  // exported[i] is found at target[i + 1].
  for (std::size_t i = 0; i < exported.size(); ++i)
    EXPECT_TRUE(target[i + 1]->equals(*exported[i]))
        << i << " " << boost::json::serialize(target[i + 1]->to_json()) << " vs "
        << boost::json::serialize(exported[i]->to_json());
}

// One input for the parser, with the result it must return and the number of commands the output
// list must hold afterwards.
struct ParseCase {
  const char *name;
  const char *text;
  bool ok;
  int count;
};

// The object may stand between other text, but the JSON itself gets no leniency: a trailing comma
// fails. An array that comes before the object also fails, although a good object follows it.
TEST_F(CommandsIO, ParseFindsTheObjectInsideOtherText) {
  const ParseCase cases[] = {
      {"bare object", R"({"menuCommands":[{"commandType":"Configure","name":"M"}]})", true, 1},
      {"prose and signature",
       "Here are my commands:\n{\"menuCommands\":[{\"commandType\":\"Configure\",\"name\":\"A\"},"
       "{\"commandType\":\"MultiRename\",\"name\":\"B\"}]}\n-- \nAnna",
       true, 2},
      {"unknown types and non-objects skipped",
       R"({"menuCommands":[{"commandType":"Future","name":"X"},7,{"commandType":"Configure","name":"A"}]})",
       true, 1},
      {"other keys ignored", R"({"libraryCommands":[],"menuCommands":[],"version":3})", true, 0},
      {"array first", R"([1] {"menuCommands":[]})", false, 0},
      {"no menuCommands", R"({"commands":[]})", false, 0},
      {"menuCommands not an array", R"({"menuCommands":{}})", false, 0},
      {"syntax error", R"({"menuCommands":[,]})", false, 0},
      {"trailing comma", R"({"menuCommands":[],})", false, 0},
      {"no closer", R"(text { "menuCommands": [)", false, 0},
      {"no JSON", "just words", false, 0},
      {"empty", "", false, 0},
      {"too deep",
       "{\"menuCommands\":[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]"
       "]]]]]]]}",
       false, 0},
  };
  for (const ParseCase &c : cases) {
    SCOPED_TRACE(c.name);
    // The list starts with one entry to show that parsing empties it, also on failure. If new
    // commands were appended, the bare object would give 2 and not 1, and a failed parse would
    // leave 1 and not 0.
    CommandsList out{text_command(u"stale")};
    EXPECT_EQ(CommandsImporter::parse_commands(QString::fromUtf8(c.text), out), c.ok);
    EXPECT_EQ(static_cast<int>(out.size()), c.count);
  }
}

TEST_F(CommandsIO, AClipboardWithoutCommandDataOpensTheFileDialogWithoutAMessage) {
  // The second text does contain a menuCommands object, but inside an array, so it counts as no
  // command data, just like the empty text and the plain word.
  for (const char *clipboard : {"", "[{\"menuCommands\":[]}]", "hello"}) {
    SCOPED_TRACE(clipboard);
    set_clipboard(QString::fromUtf8(clipboard));
    ModalScript script;
    CommandsList target{text_command(u"Existing")};
    CommandsImporter importer(&parent);
    // The script has no file set, so the file dialog is cancelled. The import then returns false,
    // with no box and the list as it was.
    EXPECT_FALSE(importer.import_commands(target));
    EXPECT_EQ(script.file_dialogs, 1);
    EXPECT_EQ(script.file_dialog_titles, QStringList{"Import Commands"});
    EXPECT_TRUE(script.messages.isEmpty());
    EXPECT_EQ(names_of(target), QStringList{"Existing"});
  }
}

TEST_F(CommandsIO, AStoredCommandsFileImportsItsContextMenuList) {
  // Needs PLCmds.json next to the test program; the ASSERT below stops the test with the path if
  // it is absent or empty.
  const QString stored = QCoreApplication::applicationDirPath() + QStringLiteral("/PLCmds.json");
  QByteArray bytes = read_file(stored);
  ASSERT_FALSE(bytes.isEmpty()) << stored.toStdString();
  const boost::json::object json = boost::json::parse(bytes.toStdString()).as_object();
  // The expected number is read from the file itself, so the test still holds when entries are
  // added to it or removed.
  const std::size_t expected = json.at("menuCommands").as_array().size();

  ModalScript script;
  // The import works on a copy in the temporary folder, so the remembered folder checked at the
  // end can only come from this choice.
  script.file = write_file(QStringLiteral("PLCmds.json"), bytes);
  script.import_choice = ImportCommandsDialog::ReplaceExisting;
  CommandsList target{text_command(u"Existing")};
  CommandsImporter importer(&parent);
  ASSERT_TRUE(importer.import_commands(target));
  EXPECT_EQ(script.file_dialogs, 1);
  EXPECT_EQ(target.size(), expected);
  // For a file the sentence ends at "to import."; for clipboard data it goes on with "on the
  // clipboard."
  EXPECT_TRUE(
      script.dialog_texts.contains(QStringLiteral("Found %1 command(s) to import.").arg(expected)));
  EXPECT_EQ(QSettings().value(settings_names::commands_io_last_directory).toString(),
            folder.path());
}

TEST_F(CommandsIO, BadFilesAndEmptyDataGiveTheirBoxesAndChangeNothing) {
  struct Case {
    const char *name;
    const char *clipboard;
    const char *file_bytes; // null: a file that does not exist
    const char *message;
  };
  const Case cases[] = {
      {"invalid file", "", "{ not json",
       "Import Commands: The file does not contain valid Pelorin command data."},
      {"file without the key", "", "{\"other\":1}",
       "Import Commands: The file does not contain valid Pelorin command data."},
      {"empty file", "", "",
       "Import Commands: The file does not contain valid Pelorin command data."},
      {"missing file", "", nullptr, "Import Commands: Could not open file:\n"},
      {"empty list on the clipboard", "{\"menuCommands\":[]}", nullptr,
       "Import Commands: No commands found to import."},
      {"empty list in a file", "", "{\"menuCommands\":[]}",
       "Import Commands: No commands found to import."},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    set_clipboard(QString::fromUtf8(c.clipboard));
    ModalScript script;
    // With an empty list on the clipboard the script also points to a missing file. An importer
    // that wrongly went on to the file would show "Could not open file" and fail the comparison.
    script.file = c.file_bytes ? write_file(QStringLiteral("in.json"), c.file_bytes)
                               : folder.filePath(QStringLiteral("missing.json"));
    CommandsList target{text_command(u"Existing")};
    CommandsImporter importer(&parent);
    EXPECT_FALSE(importer.import_commands(target));
    ASSERT_EQ(script.messages.size(), 1);
    // Only the start is compared, because the text for the missing file goes on after the line
    // break.
    EXPECT_TRUE(script.messages[0].startsWith(QString::fromUtf8(c.message)))
        << script.messages[0].toStdString();
    // The boxes come before the import dialog, so the user is never asked where to put commands
    // that are not there.
    EXPECT_TRUE(script.dialog_texts.isEmpty());
    EXPECT_EQ(names_of(target), QStringList{"Existing"});
    // A clipboard list that is empty ends there: no file is offered.
    if (c.clipboard[0] != 0) {
      EXPECT_EQ(script.file_dialogs, 0);
    }
    // The next case must not find this file. For cases that wrote none, the call fails quietly.
    QFile::remove(folder.filePath(QStringLiteral("in.json")));
  }
}

#ifndef _WIN32
// What is no regular file is refused before it is opened (a FIFO would block
// the window until a writer came, /dev/zero would be read until memory ran
// out), and so is a file far too large to be command data; each says why.
TEST_F(CommandsIO, AFifoADeviceLinkAndAHugeFileAreRefusedWithTheReason) {
  const QString fifo = folder.filePath(QStringLiteral("fifo.json"));
  ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const QString device = folder.filePath(QStringLiteral("zero.json"));
  // The first argument is the existing file and the second the new link. The importer sees an
  // ordinary .json name and has to look at what the link leads to.
  ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), device));
  const QString huge = write_file(QStringLiteral("huge.json"), stored_text_command);
  // Sparse: 200 MB that take no room on the disk.
  ASSERT_TRUE(QFile::resize(huge, 200 * 1000 * 1000));
  const std::pair<QString, QString> cases[] = {
      {fifo, QStringLiteral("not a regular file")},
      {device, QStringLiteral("not a regular file")},
      {huge, QStringLiteral("file too large (more than 67108864 bytes)")},
  };
  for (const auto &[file, reason] : cases) {
    SCOPED_TRACE(file.toStdString());
    ModalScript script;
    script.file = file;
    CommandsList target{text_command(u"Existing")};
    CommandsImporter importer(&parent);
    EXPECT_FALSE(importer.import_commands(target));
    // The full text is compared: the path with the system's separators, then the reason on its own
    // line. The limit of 67108864 bytes is 64 * 1024 * 1024, well below the 200000000 of the large
    // file.
    EXPECT_EQ(script.messages, QStringList{"Import Commands: Could not open file:\n" +
                                           QDir::toNativeSeparators(file) + "\n" + reason});
    EXPECT_EQ(names_of(target), QStringList{"Existing"});
  }
}
#endif

TEST_F(CommandsIO, ExportOfAnEmptyListOpensNoDialog) {
  ModalScript script;
  CommandsExporter exporter(&parent);
  EXPECT_FALSE(exporter.export_commands({}));
  EXPECT_EQ(script.messages, QStringList{"Export Commands: No commands to export."});
  EXPECT_TRUE(script.dialog_texts.isEmpty());
}

TEST_F(CommandsIO, BuiltinEntriesReplaceTheirTypeAndNeverComeTwice) {
  // Two entries of type Configure are exported around one text command. The first of a type wins,
  // so "More (second)" is dropped and the dialog speaks of 2 commands, not 3.
  const QString exported = QString::fromStdString(CommandsExporter::export_text(
      {builtin(NVCommandBase::Configure, u"More (new)"), text_command(u"New text"),
       builtin(NVCommandBase::Configure, u"More (second)")}));
  struct Case {
    int choice;
    QStringList menu;
  };
  // The imported Configure entry first removes "More (old)", leaving "Old text" and "Rename"; the
  // two imported commands then go before or after these. "Rename" stays because nothing of its
  // type is imported. A replaced entry does not keep its old place: with AddToEnd it moves behind
  // "Rename".
  const Case cases[] = {
      {ImportCommandsDialog::AddToStart, {"More (new)", "New text", "Old text", "Rename"}},
      {ImportCommandsDialog::AddToEnd, {"Old text", "Rename", "More (new)", "New text"}},
      {ImportCommandsDialog::ReplaceExisting, {"More (new)", "New text"}},
  };
  for (const Case &c : cases) {
    set_clipboard(exported);
    ModalScript script;
    script.import_choice = c.choice;
    CommandsList menu{builtin(NVCommandBase::Configure, u"More (old)"), text_command(u"Old text"),
                      builtin(NVCommandBase::MultiRename, u"Rename")};
    CommandsImporter importer(&parent, CommandsImporter::Target::MenuList);
    ASSERT_TRUE(importer.import_commands(menu));
    EXPECT_EQ(names_of(menu), c.menu);
    EXPECT_TRUE(script.dialog_texts.contains("Found 2 command(s) to import on the clipboard."));
  }
}

TEST_F(CommandsIO, TheLibraryTakesNoBuiltinEntries) {
  set_clipboard(QString::fromStdString(CommandsExporter::export_text(
      {builtin(NVCommandBase::Configure, u"More"), text_command(u"Text")})));
  ModalScript script;
  script.import_choice = ImportCommandsDialog::AddToEnd;
  CommandsList library{text_command(u"Kept")};
  // The same data that brings a built-in entry into the menu list gives the library only the text
  // command: two are on the clipboard and one is added.
  CommandsImporter importer(&parent, CommandsImporter::Target::Library);
  ASSERT_TRUE(importer.import_commands(library));
  EXPECT_EQ(names_of(library), (QStringList{"Kept", "Text"}));

  set_clipboard(QString::fromStdString(
      CommandsExporter::export_text({builtin(NVCommandBase::Configure, u"More")})));
  // Made while the first script is still alive, so it takes over the dialogs, and its empty
  // records show only what this second import did.
  ModalScript only_builtins;
  EXPECT_FALSE(importer.import_commands(library));
  EXPECT_EQ(only_builtins.messages, QStringList{"Import Commands: Built-in commands can only be "
                                                "imported into the Context Menu Commands list."});
  EXPECT_TRUE(only_builtins.dialog_texts.isEmpty());
  EXPECT_EQ(names_of(library), (QStringList{"Kept", "Text"}));
}

TEST_F(CommandsIO, SavingAddsTheSuffixAndAsksBeforeReplacingThatFile) {
  // The suffix is compared without regard to case, and only the last one counts: "a.json.txt"
  // still gets ".json".
  EXPECT_EQ(CommandsExporter::with_json_suffix("a"), "a.json");
  EXPECT_EQ(CommandsExporter::with_json_suffix("a.JSON"), "a.JSON");
  EXPECT_EQ(CommandsExporter::with_json_suffix("a.json.txt"), "a.json.txt.json");

  const CommandsList list{text_command(u"One")};
  const QByteArray text = QByteArray::fromStdString(CommandsExporter::export_text(list));
  ModalScript script;
  script.export_choice = ExportCommandsDialog::ToFile;
  // The name is given without a suffix, so the file written is not the one chosen in the dialog.
  // That is why the exporter has to look for the final name itself before it replaces anything.
  script.file = folder.filePath(QStringLiteral("mine"));
  CommandsExporter exporter(&parent);
  ASSERT_TRUE(exporter.export_commands(list));
  EXPECT_EQ(read_file(folder.filePath(QStringLiteral("mine.json"))), text);
  EXPECT_FALSE(QFile::exists(script.file));
  EXPECT_EQ(script.messages, QStringList{"Export Commands: Commands saved to file."});
  EXPECT_EQ(script.file_dialog_titles, QStringList{"Save Commands"});
  EXPECT_EQ(QSettings().value(settings_names::commands_io_last_directory).toString(),
            folder.path());

  // "mine.json" exists now: saving as "mine" again asks first.
  script.messages.clear();
  script.answer = QMessageBox::No;
  const CommandsList other{text_command(u"Two")};
  // save_to_file() goes straight to the file dialog, without the export dialog that asks for
  // clipboard or file.
  EXPECT_FALSE(exporter.save_to_file(other));
  ASSERT_EQ(script.messages.size(), 1);
  EXPECT_TRUE(script.messages[0].contains("already exists"));
  EXPECT_EQ(read_file(folder.filePath(QStringLiteral("mine.json"))), text);

  script.messages.clear();
  script.answer = QMessageBox::Yes;
  EXPECT_TRUE(exporter.save_to_file(other));
  EXPECT_EQ(read_file(folder.filePath(QStringLiteral("mine.json"))),
            QByteArray::fromStdString(CommandsExporter::export_text(other)));
  // Two boxes were shown this time, the question and then the notice, so only the last is
  // compared.
  EXPECT_EQ(script.messages.last(), "Export Commands: Commands saved to file.");
  // Nothing but the file itself is left in the folder.
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"mine.json"});
}

TEST_F(CommandsIO, AFailedWriteShowsTheErrorAndNotSaved) {
  ModalScript script;
  // A folder where the file should go: nothing can be written there.
  ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("out.json")));
  script.file = folder.filePath(QStringLiteral("out.json"));
  CommandsExporter exporter(&parent);
  EXPECT_FALSE(exporter.save_to_file({text_command(u"One")}));
  // A single box also shows that no "saved" notice followed the error.
  ASSERT_EQ(script.messages.size(), 1);
  EXPECT_TRUE(script.messages[0].startsWith("Export Commands: Could not open file for writing:\n"));
}

#ifndef _WIN32
// A disk that takes no more bytes (here: a file-size limit of the process,
// which fails writes as a full disk does): the box says why.
TEST_F(CommandsIO, AnExportThatCannotBeWrittenSaysWhy) {
  ModalScript script;
  script.file = folder.filePath(QStringLiteral("out.json"));
  CommandsExporter exporter(&parent);
  // Going over the file-size limit sends SIGXFSZ, which by default ends the process. When it is
  // ignored, the write fails with EFBIG and the exporter can report it.
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit old_limit{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  rlimit limit = old_limit;
  // Sixteen bytes hold just {"menuCommands": so any export is cut off before its list begins. Only
  // the soft limit is lowered, since an ordinary process may raise that again up to the hard
  // limit.
  limit.rlim_cur = 16;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  // The result is kept and checked later, because the limit covers the whole process, including
  // test output that goes to a file. It is lifted before anything is reported.
  const bool saved = exporter.save_to_file({text_command(u"One")});
  setrlimit(RLIMIT_FSIZE, &old_limit);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_FALSE(saved);
  ASSERT_EQ(script.messages.size(), 1);
  EXPECT_EQ(script.messages[0], "Export Commands: Could not write file:\n" +
                                    QDir::toNativeSeparators(script.file) + "\n" +
                                    QString::fromLocal8Bit(std::strerror(EFBIG)));
  // The bytes that did fit must not be left behind as a broken export.
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList());

  // An earlier export of that name stays whole.
  const QByteArray earlier = "{\"menuCommands\":[]}";
  // Written while the normal limit is in force: this text is 19 bytes long and would not fit into
  // the 16 allowed below.
  write_file(QStringLiteral("out.json"), earlier);
  script.messages.clear();
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  std::signal(SIGXFSZ, SIG_IGN);
  EXPECT_FALSE(exporter.save_to_file({text_command(u"One")}));
  setrlimit(RLIMIT_FSIZE, &old_limit);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_EQ(script.messages.size(), 1);
  // The new text fails partway, yet the old content is still complete, so the exporter may not
  // empty or overwrite the file before the new text is fully written.
  EXPECT_EQ(read_file(script.file), earlier);
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"out.json"});
}

TEST_F(CommandsIO, AnExportOverALinkReplacesTheFileItNames) {
  const QString target = write_file(QStringLiteral("kept.json"), "old");
  ModalScript script;
  script.file = folder.filePath(QStringLiteral("link.json"));
  ASSERT_TRUE(QFile::link(target, script.file));
  const CommandsList list{text_command(u"One")};
  CommandsExporter exporter(&parent);
  ASSERT_TRUE(exporter.save_to_file(list));
  // The link must still be a link and lead to the same file. Putting a new file in the place of
  // the link would leave "kept.json" with its old text.
  EXPECT_EQ(QFileInfo(script.file).symLinkTarget(), target);
  EXPECT_EQ(read_file(target), QByteArray::fromStdString(CommandsExporter::export_text(list)));
}
#endif

// --- Through the window --------------------------------------------------------

class WindowImport : public CommandsIO {
protected:
  void SetUp() override {
    // The base part runs first, so the window is built only after the stored user files and the
    // clipboard have been reset.
    CommandsIO::SetUp();
    window = std::make_unique<NorvalesApp>();
  }
  void TearDown() override {
    // The window goes before the base cleanup, so it is no longer there to react when the
    // clipboard is emptied.
    window.reset();
    CommandsIO::TearDown();
  }
  // A pointer, so that the window can be made in SetUp() and not already with the fixture, before
  // the reset.
  std::unique_ptr<NorvalesApp> window;
};

TEST_F(WindowImport, EachResultIsOneUndoStepOrNone) {
  struct Case {
    const char *name;
    int choice;
    bool changes;
  };
  const Case cases[] = {
      {"start", ImportCommandsDialog::AddToStart, true},
      {"end", ImportCommandsDialog::AddToEnd, true},
      {"replace", ImportCommandsDialog::ReplaceExisting, true},
      {"cancel", ImportCommandsDialog::Cancelled, false},
  };
  // Tab 1 is the library and tab 0 the menu list. The window imports into the list of the active
  // tab.
  window->set_active_tab(1);
  CommandsListController *library = window->library_controller();
  const QStringList before = names_of(library->commands());
  const int before_index = library->current_index();
  const QString exported = QString::fromStdString(
      CommandsExporter::export_text({text_command(u"Imp A"), text_command(u"Imp B")}));
  // The rounds share one window and its undo stack, so each has to end with the list and the
  // current row it began with.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    set_clipboard(exported);
    ModalScript script;
    script.import_choice = c.choice;
    // The index is the number of steps now applied. An import raises it by exactly one, however
    // many commands it brings, and the undo below takes it back.
    const int steps = window->undo_stack()->index();
    window->on_import_commands_list();
    QStringList expected = before;
    if (c.choice == ImportCommandsDialog::AddToStart)
      expected = QStringList{"Imp A", "Imp B"} + before;
    if (c.choice == ImportCommandsDialog::AddToEnd)
      expected = before + QStringList{"Imp A", "Imp B"};
    if (c.choice == ImportCommandsDialog::ReplaceExisting) expected = QStringList{"Imp A", "Imp B"};
    EXPECT_EQ(names_of(library->commands()), expected);
    if (c.changes) {
      EXPECT_EQ(window->undo_stack()->index(), steps + 1);
      EXPECT_EQ(window->undo_stack()->undoText(), "Import Commands");
      // The first row becomes current for all three choices, even for AddToEnd, where the new
      // commands stand at the bottom.
      EXPECT_EQ(library->current_index(), 0);
      window->undo_stack()->undo();
    } else {
      EXPECT_EQ(window->undo_stack()->index(), steps);
    }
    EXPECT_EQ(names_of(library->commands()), before);
    // Undo brings back the current row as well as the commands; a cancelled import must not have
    // touched either.
    EXPECT_EQ(library->current_index(), before_index);
  }
}

// A request that arrives while the import's dialog is open waits until the
// dialog is done: the merge goes to the list the import was started for, and
// the request switches the tab afterwards.
TEST_F(WindowImport, ARequestDuringTheDialogDoesNotRedirectTheMerge) {
  window->set_active_tab(1);
  const QStringList menu_before = names_of(window->menu_controller()->commands());
  const QStringList library_before = names_of(window->library_controller()->commands());
  set_clipboard(QString::fromStdString(CommandsExporter::export_text({text_command(u"Imported")})));
  ModalScript script;
  script.import_choice = ImportCommandsDialog::AddToEnd;
  // Made before the import starts, so a signal sent while the import is still finishing is counted
  // too.
  QSignalSpy replaced(window.get(), &NorvalesApp::selection_replaced);
  // What a selection request from File Explorer does to the window; the
  // dialog's own event loop would deliver it.
  script.during_import_dialog = [this] {
    window->on_context_menu_selected(0, {QDir::tempPath()});
    QElapsedTimer waited;
    waited.start();
    // Handles events for half a second, which gives the request every chance to come through
    // early. The tab must still be 1 after that.
    while (waited.elapsed() < 500)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(window->active_tab(), 1);
  };
  window->on_import_commands_list();
  EXPECT_EQ(names_of(window->menu_controller()->commands()), menu_before);
  EXPECT_EQ(names_of(window->library_controller()->commands()),
            library_before + QStringList{"Imported"});
  // wait() only notices a new signal, so one that has already arrived is looked for first; without
  // that check the test could wait the full 20 seconds and fail.
  ASSERT_TRUE(replaced.count() > 0 || replaced.wait(20000));
  EXPECT_EQ(window->active_tab(), 0);
}

TEST_F(WindowImport, TheWindowExportsTheWholeActiveList) {
  ModalScript script;
  script.export_choice = ExportCommandsDialog::ToClipboard;
  // No tab is set here: a new window starts on the menu list, so that is the list exported.
  window->on_export_commands_list();
  CommandsList exported;
  ASSERT_TRUE(CommandsImporter::parse_commands(QGuiApplication::clipboard()->text(), exported));
  // ASSERT, because the loop below uses the same index in both lists.
  ASSERT_EQ(exported.size(), window->menu_controller()->commands().size());
  for (std::size_t i = 0; i < exported.size(); ++i)
    EXPECT_TRUE(exported[i]->equals(*window->menu_controller()->commands()[i]));
}

TEST_F(WindowImport, TheListExportsItsSelectedRowsInRowOrder) {
  CommandsListController *menu = window->menu_controller();
  ASSERT_GE(menu->commands().size(), 3u);
  // Row 2 is selected before row 0 on purpose. The export must give row 0 and then row 2, so the
  // order of selecting has no effect.
  window_test::select_rows(menu, {2, 0});
  ModalScript script;
  script.export_choice = ExportCommandsDialog::ToClipboard;
  menu->export_selected();
  EXPECT_TRUE(script.dialog_texts.contains("2 command(s) will be exported."));
  CommandsList exported;
  ASSERT_TRUE(CommandsImporter::parse_commands(QGuiApplication::clipboard()->text(), exported));
  ASSERT_EQ(exported.size(), 2u);
  EXPECT_TRUE(exported[0]->equals(*menu->commands()[0]));
  EXPECT_TRUE(exported[1]->equals(*menu->commands()[2]));
}

} // namespace
