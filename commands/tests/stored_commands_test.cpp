// Stored-commands file: loading with its fallbacks and migration, and saving.
#include "commands/stored_commands.h"

#include "commands/json_file.h"
#include "commands/nv_config.h"
#include "commands/pelorin_command.h"
#include "core/tests/test_support.h"
#include "core/text_conversion.h"

#include <gtest/gtest.h>

#include <boost/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;
namespace json = boost::json;

// Returns one command as JSON text. extra goes in after the fileParts array, so it must start with
// a comma, as in ", "showInMenu": false". The name is inserted without escaping, so it must not
// hold quotes or backslashes.
std::string text_command(const char *name, const char *extra = "") {
  return std::string(R"({"commandType": "Pelorin", "name": ")") + name +
         R"(", "separator": "", "fileParts": [])" + extra + "}";
}

std::vector<std::u16string> names_of(const CommandsList &list) {
  std::vector<std::u16string> names;
  for (const auto &command : list)
    names.push_back(command->name());
  return names;
}

std::string read_file(const fs::path &path) {
  // Binary mode keeps the bytes as they are, which the comparisons of backup copies need. A file
  // that cannot be opened reads as an empty string.
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class StoredCommandsTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The configuration is process-wide, so each test installs one that points into its own
    // temporary folder. Just the app folder is made; user and machine stay missing until a test
    // writes into them.
    NVConfigTest::install(temp.windows_path(u"app"), temp.windows_path(u"user"),
                          temp.windows_path(u"machine"));
    temp.make_folder(u"app");
  }
  void TearDown() override { NVConfig::set_global(nullptr); }

  void write_user(const std::string &text) { temp.write_file(u"user/PLCmds.json", text); }
  void write_machine(const std::string &text) { temp.write_file(u"machine/PLCmds.json", text); }
  fs::path user_file() const { return temp.path() / "user" / "PLCmds.json"; }
  std::vector<std::string> files_in_user_folder() const {
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(temp.path() / "user"))
      names.push_back(entry.path().filename().string());
    // directory_iterator gives no fixed order, so the names are sorted for comparison with a
    // literal list. Comparing the whole listing also catches leftover temporary files and extra
    // copies.
    std::sort(names.begin(), names.end());
    return names;
  }

  test_support::TempFolder temp;
  // These names appear in no user file below, so a list shows at a glance which file it came from.
  const std::string machine_file =
      R"({"menuCommands": [)" + text_command("Machine A") + "," + text_command("Machine B") +
      R"(], "commandsLibrary": [)" + text_command("Machine Library") +
      R"(], "extensionsPresets": [{"uuid": "m", "name": "Machine", "extensions": "jpg"}]})";
};

TEST_F(StoredCommandsTest, WithoutAUserFileTheMachineFileIsLoaded) {
  write_machine(machine_file);
  StoredCommands stored;
  stored.load();
  EXPECT_EQ(names_of(stored.menu_commands),
            (std::vector<std::u16string>{u"Machine A", u"Machine B"}));
  EXPECT_EQ(names_of(stored.commands_library), (std::vector<std::u16string>{u"Machine Library"}));
  ASSERT_EQ(stored.extensions_presets.size(), 1u);
  // The file text carries no showInMenu, so the two flags come from the list each command stands
  // in.
  EXPECT_TRUE(stored.menu_commands[0]->show_in_menu());
  EXPECT_FALSE(stored.commands_library[0]->show_in_menu());
}

TEST_F(StoredCommandsTest, EmptyUserMenuTakesTheMachineMenuButKeepsTheUsersLibrary) {
  write_machine(machine_file);
  // The fallback works per list: an empty menu is filled from the machine file, while the library
  // and the presets of the user file stay.
  write_user(R"({"menuCommands": [], "commandsLibrary": [)" + text_command("Mine") +
             R"(], "extensionsPresets": [{"uuid": "u", "name": "Mine", "extensions": "png"}]})");
  StoredCommands stored;
  stored.load();
  EXPECT_EQ(names_of(stored.menu_commands),
            (std::vector<std::u16string>{u"Machine A", u"Machine B"}));
  EXPECT_EQ(names_of(stored.commands_library), (std::vector<std::u16string>{u"Mine"}));
  ASSERT_EQ(stored.extensions_presets.size(), 1u);
  EXPECT_EQ(stored.extensions_presets[0].uuid(), u"u");
}

TEST_F(StoredCommandsTest, UnreadableUserFileIsKeptAsideAndNeverMerged) {
  // Each case breaks the file at a later stage: parsing, the top-level type, the required menu
  // array, and at last the presets. Whatever the stage, the whole user file is given up and the
  // machine menu is used.
  const struct {
    const char *label;
    std::string user;
  } cases[] = {
      {"not JSON", "{\"menuCommands\": ["},
      {"not an object", "[1, 2]"},
      {"no menu array", R"({"commandsLibrary": []})"},
      // Fails only after its menu was read: nothing of it may remain.
      {"bad preset", R"({"menuCommands": [)" + text_command("Mine") +
                         R"(], "extensionsPresets": [{"name": "no uuid", "extensions": ""}]})"},
  };
  write_machine(machine_file);
  for (const auto &c : cases) {
    write_user(c.user);
    // Otherwise the copy of the previous case would still hold the first name, and this one would
    // be kept as .bak2.
    fs::remove(temp.path() / "user" / "PLCmds.json.bak");
    StoredCommands stored;
    stored.load();
    EXPECT_EQ(names_of(stored.menu_commands),
              (std::vector<std::u16string>{u"Machine A", u"Machine B"}))
        << c.label;
    EXPECT_EQ(read_file(temp.path() / "user" / "PLCmds.json.bak"), c.user) << c.label;
    EXPECT_EQ(read_file(user_file()), c.user) << c.label << ": loading never writes the file";
  }
}

// A good backup from before must survive a later broken file; the broken one
// is kept under the next free name, once however often it is read.
TEST_F(StoredCommandsTest, AnExistingCopyIsNeverOverwritten) {
  write_machine(machine_file);
  temp.write_file(u"user/PLCmds.json.bak", "good old copy");
  write_user("{\"menuCommands\": [");
  // The first round writes the broken text to .bak2, since .bak is taken by other content. The
  // second finds the same text there and uses that copy again, so no .bak3 appears.
  for (int round = 0; round < 2; ++round) {
    StoredCommands stored;
    stored.load();
    EXPECT_EQ(names_of(stored.menu_commands),
              (std::vector<std::u16string>{u"Machine A", u"Machine B"}));
    ASSERT_EQ(stored.notices.size(), 1u);
    EXPECT_NE(stored.notices[0].find("Invalid JSON"), std::string::npos) << stored.notices[0];
    EXPECT_NE(stored.notices[0].find("PLCmds.json.bak2'"), std::string::npos) << stored.notices[0];
  }
  EXPECT_EQ(read_file(temp.path() / "user" / "PLCmds.json.bak"), "good old copy");
  EXPECT_EQ(read_file(temp.path() / "user" / "PLCmds.json.bak2"), "{\"menuCommands\": [");
  EXPECT_EQ(files_in_user_folder(),
            (std::vector<std::string>{"PLCmds.json", "PLCmds.json.bak", "PLCmds.json.bak2"}));

  // A second, different breakage gets a name of its own too.
  write_user("[]");
  StoredCommands stored;
  stored.load();
  EXPECT_EQ(read_file(temp.path() / "user" / "PLCmds.json.bak3"), "[]");
}

TEST_F(StoredCommandsTest, AByteOrderMarkIsAccepted) {
  write_machine(machine_file);
  // The three bytes are the UTF-8 byte order mark. Reading must skip them: a JSON parser that met
  // them would fail, and the machine menu would be loaded with a notice.
  write_user("\xEF\xBB\xBF"
             R"({"menuCommands": [)" +
             text_command("Mine") + "]}");
  StoredCommands stored;
  stored.load();
  EXPECT_EQ(names_of(stored.menu_commands), std::vector<std::u16string>{u"Mine"});
  EXPECT_TRUE(stored.notices.empty());
}

TEST_F(StoredCommandsTest, BadElementsAreDroppedAndTheRestIsRead) {
  write_machine(machine_file);
  write_user(R"({"menuCommands": [)" + text_command("First") +
             R"(, {"commandType": "Pelorin", "separator": "", "fileParts": []}, )" +
             text_command("Third") + R"(], "commandsLibrary": []})");
  StoredCommands stored;
  stored.load();
  EXPECT_EQ(names_of(stored.menu_commands), (std::vector<std::u16string>{u"First", u"Third"}));
  // load() without an argument makes no copy for dropped entries; a file that fails as a whole is
  // copied even then.
  EXPECT_FALSE(fs::exists(temp.path() / "user" / "PLCmds.json.bak"));
  ASSERT_EQ(stored.notices.size(), 1u);
  // Entries are counted from 1, so the nameless one between First and Third is entry 2.
  EXPECT_NE(stored.notices[0].find("PLCmds.json: \"menuCommands\" entry 2: Missing key in JSON: "
                                   "name; the entry is left out"),
            std::string::npos)
      << stored.notices[0];
}

// A program that saves would lose the dropped entries: it asks for a copy of
// the file as it was, which follows the rules of a broken file's copy.
TEST_F(StoredCommandsTest, DroppedEntriesKeepACopyWhenTheCallerSaves) {
  write_machine(machine_file);
  // Two entries are dropped for different reasons: a commandType that is not known, and a name
  // that is a number instead of a string. The rest of the file is valid, so it is not treated as
  // broken.
  const std::string user =
      R"({"menuCommands": [)" + text_command("First") +
      R"(, {"commandType": "FromANewerVersion", "name": "New"}, )" +
      R"({"commandType": "Pelorin", "name": 5, "separator": "", "fileParts": []}]})";
  write_user(user);
  temp.write_file(u"user/PLCmds.json.bak", "good old copy");
  // The second load sees the same file and must reuse .bak2 while still naming it in the notice.
  for (int round = 0; round < 2; ++round) {
    StoredCommands stored;
    stored.load(StoredCommands::OnDroppedEntries::KeepCopy);
    EXPECT_EQ(names_of(stored.menu_commands), std::vector<std::u16string>{u"First"});
    ASSERT_EQ(stored.notices.size(), 3u);
    EXPECT_NE(stored.notices[0].find("\"menuCommands\" entry 2"), std::string::npos)
        << stored.notices[0];
    EXPECT_NE(stored.notices[1].find("\"menuCommands\" entry 3"), std::string::npos)
        << stored.notices[1];
    EXPECT_NE(stored.notices[2].find("A copy of the file as it was is kept as '"),
              std::string::npos)
        << stored.notices[2];
    EXPECT_NE(stored.notices[2].find("PLCmds.json.bak2'"), std::string::npos) << stored.notices[2];
  }
  EXPECT_EQ(read_file(temp.path() / "user" / "PLCmds.json.bak"), "good old copy");
  EXPECT_EQ(read_file(temp.path() / "user" / "PLCmds.json.bak2"), user);
  EXPECT_EQ(files_in_user_folder(),
            (std::vector<std::string>{"PLCmds.json", "PLCmds.json.bak", "PLCmds.json.bak2"}));
}

// What the reading passes over without dropping an entry keeps its rules: a
// library or presets value that is not an array leaves them as they were,
// and a part of an unknown type is skipped. A program that saves hears of
// each and gets a copy of the file as it was; one that only reads (the
// console program) hears of none and gets no copy.
TEST_F(StoredCommandsTest, WhatIsPassedOverIsSaidAndKeptForACallerThatSaves) {
  const std::string parts_command =
      R"({"commandType": "Pelorin", "name": "Sum", "separator": "", "fileParts": [)"
      R"({"text": "a", "item-type": "text"}, {"item-type": "hologram", "depth": 3}]})";
  // An empty item-type counts as an unknown type. It stands first here, so the notice says part 1
  // of folderParts.
  const std::string folder_parts_command =
      R"({"commandType": "Pelorin", "name": "Folders", "separator": "", "fileParts": [],)"
      R"( "folderParts": [{"item-type": ""}, {"text": "b", "item-type": "text"}]})";
  // presets tells a missing key from a wrong one. The last two cases have no extensionsPresets and
  // get the 1 preset of the defaults file. The first gives an empty array and the second an
  // object; both end with 0, since a key that is present keeps the defaults out.
  const struct {
    const char *label;
    std::string user;
    std::vector<std::u16string> menu, library;
    std::size_t presets;
    std::string notice;
  } cases[] = {
      {"library not an array",
       R"({"menuCommands": [)" + text_command("A") + R"(], "commandsLibrary": {"x": )" +
           text_command("Mine") + R"(}, "extensionsPresets": []})",
       {u"A"},
       {},
       0,
       "PLCmds.json: \"commandsLibrary\" is not an array; the commands library of the file is "
       "left out"},
      {"presets not an array",
       R"({"menuCommands": [)" + text_command("A") +
           R"(], "commandsLibrary": [], "extensionsPresets": {"uuid": "u", "name": "N", )"
           R"("extensions": "png"}})",
       {u"A"},
       {},
       0,
       "PLCmds.json: \"extensionsPresets\" is not an array; the presets of the file are left "
       "out"},
      {"a menu entry's part of an unknown type",
       R"({"menuCommands": [)" + text_command("A") + ", " + parts_command +
           R"(], "commandsLibrary": []})",
       {u"A", u"Sum"},
       {},
       1,
       "PLCmds.json: \"menuCommands\" entry 2 (\"Sum\"): \"fileParts\" part 2 is of the unknown "
       "\"item-type\" \"hologram\"; the part is left out"},
      {"a library entry's folder part without a type name",
       R"({"menuCommands": [)" + text_command("A") + R"(], "commandsLibrary": [)" +
           folder_parts_command + "]}",
       {u"A"},
       {u"Folders"},
       1,
       "PLCmds.json: \"commandsLibrary\" entry 1 (\"Folders\"): \"folderParts\" part 1 is of the "
       "unknown \"item-type\" \"\"; the part is left out"},
  };
  write_machine(machine_file);
  temp.write_file(u"app/PLDefaultPresets.json",
                  R"([{"uuid": "d", "name": "D", "extensions": ""}])");
  const fs::path copy = temp.path() / "user" / "PLCmds.json.bak";
  for (const auto &c : cases) {
    SCOPED_TRACE(c.label);
    write_user(c.user);
    // Each case must start without a copy, or the check for none below would see the one from the
    // case before.
    fs::remove(copy);

    StoredCommands reader;
    reader.load();
    EXPECT_TRUE(reader.notices.empty()) << reader.notices[0];
    EXPECT_FALSE(fs::exists(copy));

    StoredCommands saver;
    saver.load(StoredCommands::OnDroppedEntries::KeepCopy);
    // Both ways of loading must give the same lists; the argument changes the notices and the
    // copy, not what is read.
    for (const StoredCommands *stored : {&reader, &saver}) {
      EXPECT_EQ(names_of(stored->menu_commands), c.menu);
      EXPECT_EQ(names_of(stored->commands_library), c.library);
      EXPECT_EQ(stored->extensions_presets.size(), c.presets);
    }
    ASSERT_EQ(saver.notices.size(), 2u);
    EXPECT_NE(saver.notices[0].find(c.notice), std::string::npos) << saver.notices[0];
    EXPECT_NE(saver.notices[1].find("A copy of the file as it was is kept as '"), std::string::npos)
        << saver.notices[1];
    EXPECT_EQ(read_file(copy), c.user);
    EXPECT_EQ(read_file(user_file()), c.user);
  }
  // The part that was read stays; only the unknown one is gone.
  write_user(R"({"menuCommands": [)" + parts_command + "]}");
  StoredCommands stored;
  stored.load(StoredCommands::OnDroppedEntries::KeepCopy);
  ASSERT_EQ(stored.menu_commands.size(), 1u);
  // Of the two parts of "Sum", the text part is left. The cast holds because its commandType is
  // Pelorin.
  EXPECT_EQ(static_cast<PelorinCommand &>(*stored.menu_commands[0]).file_parts()->size(), 1u);
}

TEST_F(StoredCommandsTest, SaveRemovesTemporaryFilesThatAKilledSaveLeft) {
  const fs::path folder = temp.path() / "user";
  // A leftover is recognised by name and age: the stored file's name, "+", eight hexadecimal
  // digits in either case, and ".tmp", last written some time ago.
  const char *const stale[] = {"PLCmds.json+0123abcd.tmp", "PLCmds.json+89ABCDEF.tmp"};
  // Kept: a save at work now, and names of another pattern.
  const char *const kept[] = {"PLCmds.json+01234567.tmp", "PLCmds.json+0123abcg.tmp",
                              "PLCmds.json+0123abcd.tmp.old", "PLCmds.json+0123abc.tmp",
                              "LastCmd.json+0123abcd.tmp"};
  for (const char *name : stale) {
    temp.write_file(u"user/" + utf8_to_wstring(name), "half");
    // Set back two hours so that the save takes the file for abandoned and not for one in use.
    fs::last_write_time(folder / name, fs::file_time_type::clock::now() - std::chrono::hours(2));
  }
  for (const char *name : kept) {
    temp.write_file(u"user/" + utf8_to_wstring(name), "other");
    // The first kept name fits the pattern and is spared for being new. The others are made as old
    // as the stale ones, so what spares them is the name: a "g" that is no hexadecimal digit, a
    // further suffix, seven digits, another file's name.
    if (std::string(name) != "PLCmds.json+01234567.tmp")
      fs::last_write_time(folder / name, fs::file_time_type::clock::now() - std::chrono::hours(2));
  }
  CommandsList menu{std::make_shared<PelorinCommand>(u"A")};
  CommandsList library;
  save_stored_commands(menu, library, {});
  std::vector<std::string> expected{"PLCmds.json"};
  for (const char *name : kept)
    expected.push_back(name);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(files_in_user_folder(), expected);
}

#ifndef _WIN32
// The stored file may be a link into a synchronised folder: the file there is
// what a save must change, and the link must stay a link.
TEST_F(StoredCommandsTest, SavingThroughALinkReplacesItsTarget) {
  // The target lies in another folder, so replacing the link by a plain file would leave "old"
  // here and show up in the load below.
  const fs::path target = temp.write_file(u"elsewhere/Mine.json", "old");
  temp.make_folder(u"user");
  fs::create_symlink(target, user_file());
  CommandsList menu{std::make_shared<PelorinCommand>(u"New")};
  CommandsList library;
  save_stored_commands(menu, library, {});
  EXPECT_TRUE(fs::is_symlink(user_file()));
  EXPECT_EQ(fs::read_symlink(user_file()), target);
  StoredCommands stored;
  // load_file reads the given path itself, so the new command is shown to be in the target and not
  // just reachable through the link.
  stored.load_file(temp.windows_path(u"elsewhere/Mine.json"));
  EXPECT_EQ(names_of(stored.menu_commands), std::vector<std::u16string>{u"New"});
  EXPECT_EQ(files_in_user_folder(), std::vector<std::string>{"PLCmds.json"});
  std::vector<std::string> beside;
  for (const auto &entry : fs::directory_iterator(target.parent_path()))
    beside.push_back(entry.path().filename().string());
  EXPECT_EQ(beside, std::vector<std::string>{"Mine.json"});
}
#endif

TEST_F(StoredCommandsTest, FilesWithoutALibraryMoveHiddenTextCommands) {
  // The text has no commandsLibrary key, which is what starts the move. Hidden is a Pelorin
  // command and moves; the hidden MultiRename is not and stays in the menu with its flag.
  write_user(
      R"({"menuCommands": [)" + text_command("Hidden", R"(, "showInMenu": false)") +
      R"(, {"commandType": "MultiRename", "name": "Hidden Builtin", "showInMenu": false}, )" +
      text_command("Shown") + "]}");
  StoredCommands stored;
  // An entry from before the load. It survives, so moved commands are appended: the library ends
  // as Kept, Hidden.
  stored.commands_library.push_back(std::make_shared<PelorinCommand>(u"Kept"));
  stored.load();
  EXPECT_EQ(names_of(stored.menu_commands),
            (std::vector<std::u16string>{u"Hidden Builtin", u"Shown"}));
  EXPECT_FALSE(stored.menu_commands[0]->show_in_menu());
  EXPECT_EQ(names_of(stored.commands_library), (std::vector<std::u16string>{u"Kept", u"Hidden"}));
}

TEST_F(StoredCommandsTest, FilesWithALibrarySetTheFlagsByList) {
  // Both stored flags contradict the list they stand in, and the list must win: the menu entry
  // becomes shown and the library entry hidden.
  write_user(R"({"menuCommands": [)" + text_command("Menu", R"(, "showInMenu": false)") +
             R"(], "commandsLibrary": [)" + text_command("Library", R"(, "showInMenu": true)") +
             "]}");
  StoredCommands stored;
  stored.load();
  ASSERT_EQ(stored.menu_commands.size(), 1u);
  EXPECT_TRUE(stored.menu_commands[0]->show_in_menu());
  ASSERT_EQ(stored.commands_library.size(), 1u);
  EXPECT_FALSE(stored.commands_library[0]->show_in_menu());
}

TEST_F(StoredCommandsTest, PresetsComeFromTheDefaultsFileOnlyWhenItIsUsable) {
  // In the first case the 7 is no preset and is skipped, so two elements give 1 preset. A missing,
  // broken or wrongly shaped defaults file gives none, and load() still succeeds.
  const struct {
    const char *label;
    const char *defaults; // null: no file
    std::size_t presets;
  } cases[] = {
      {"defaults file", R"([{"uuid": "d", "name": "Default", "extensions": "TXT"}, 7])", 1},
      {"no defaults file", nullptr, 0},
      {"invalid defaults file", "[", 0},
      {"defaults file holds an object", R"({"uuid": "d"})", 0},
  };
  write_user(R"({"menuCommands": [)" + text_command("A") + "]}");
  for (const auto &c : cases) {
    // The file of the case before must go first, or the null case would read it.
    fs::remove(temp.path() / "app" / "PLDefaultPresets.json");
    if (c.defaults) temp.write_file(u"app/PLDefaultPresets.json", c.defaults);
    StoredCommands stored;
    stored.load();
    EXPECT_EQ(stored.extensions_presets.size(), c.presets) << c.label;
    if (c.presets) {
      EXPECT_EQ(stored.extensions_presets[0].extensions(), u"txt");
    }
  }
}

TEST_F(StoredCommandsTest, MachineFileErrorsReachTheCaller) {
  StoredCommands stored;
  try {
    stored.load();
    ADD_FAILURE();
  } catch (const JsonFileReaderException &error) {
    EXPECT_EQ(error.status(), JsonFileReaderException::MissingFile);
    EXPECT_EQ(error.path(), temp.windows_path(u"app") + u"\\PLCmds.json");
  }
  // The same defect in a user file leads to a copy and the machine menu; in the machine file it is
  // thrown to the caller.
  write_machine(R"({"commandsLibrary": []})");
  try {
    stored.load_defaults();
    ADD_FAILURE();
  } catch (const JsonFileReaderException &error) {
    EXPECT_EQ(error.status(), JsonFileReaderException::InvalidData);
    EXPECT_EQ(error.detail(), "JSON value missing: menuCommands");
  }
  write_machine("[]");
  try {
    stored.load_defaults();
    ADD_FAILURE();
  } catch (const JsonFileReaderException &error) {
    EXPECT_EQ(error.detail(), "Top-level JSON value is not an object.");
  }
}

TEST_F(StoredCommandsTest, SaveThenLoadGivesTheSameListsAndPresets) {
  CommandsList menu{
      std::make_shared<PelorinCommand>(u"A"),
      std::make_shared<NVCommandBuiltin>(NVCommandBase::Configure, u"More Commands...")};
  CommandsList library{std::make_shared<PelorinCommand>(u"B")};
  library[0]->set_temporary(true);
  const ExtensionsPresets presets{ExtensionsPreset(u"id", u"Images", u"jpg;png")};
  save_stored_commands(menu, library, presets);

  // The text is checked before loading it again, because load() sets the flags by list and would
  // hide a wrong or missing showInMenu.
  const json::object written = json::parse(read_file(user_file())).as_object();
  for (const auto &element : written.at("menuCommands").as_array()) {
    const auto &object = element.as_object();
    // Boost.JSON keeps keys in the order they were added, so end() - 1 is the one written last.
    EXPECT_EQ((object.end() - 1)->key(), "showInMenu");
    EXPECT_TRUE((object.end() - 1)->value().as_bool());
  }
  EXPECT_FALSE(written.at("commandsLibrary").as_array()[0].as_object().contains("showInMenu"));

  StoredCommands stored;
  stored.load();
  // Compared as written: a new command's unused depth (1) is not stored and reads back as 0.
  EXPECT_EQ(json::serialize(stored.menu_commands.to_json_array()),
            json::serialize(menu.to_json_array()));
  EXPECT_EQ(names_of(stored.commands_library), (std::vector<std::u16string>{u"B"}))
      << "temporary entries are written too";
  EXPECT_EQ(stored.extensions_presets, presets);
  EXPECT_EQ(files_in_user_folder(), (std::vector<std::string>{"PLCmds.json"}));
}

TEST_F(StoredCommandsTest, SaveAppliesThePresets) {
  auto linked = std::make_shared<PelorinCommand>(u"Linked");
  // The command's own filter differs from the preset in mode, action and pattern, so each that
  // reads back as the preset's proves that the link by id was applied.
  linked->set_file_filter(
      true, u"id",
      ItemFilter(ItemFilter::FilterMode::Wildcard, ItemFilter::FilterAction::Exclude, u"*.tmp"));
  CommandsList menu{linked};
  CommandsList library;
  save_stored_commands(menu, library, {ExtensionsPreset(u"id", u"Images", u"jpg;png")});
  // The save changes the command in the caller's list too, not just the text written.
  EXPECT_EQ(linked->file_filter().mode(), ItemFilter::FilterMode::Extensions);
  StoredCommands stored;
  stored.load();
  const auto &read = static_cast<PelorinCommand &>(*stored.menu_commands[0]);
  EXPECT_EQ(read.file_filter().pattern(), u"jpg;png");
  EXPECT_EQ(read.file_filter().action(), ItemFilter::FilterAction::Include);
}

TEST_F(StoredCommandsTest, FailedMoveLeavesTheOldFileAndNoTemporaryFile) {
  // A folder in the file's place: the new file is written, but cannot replace it.
  temp.write_file(u"user/PLCmds.json/old.txt", "old");
  CommandsList menu{std::make_shared<PelorinCommand>(u"A")};
  CommandsList library;
  try {
    save_stored_commands(menu, library, {});
    ADD_FAILURE();
  } catch (const std::runtime_error &error) {
    // The message names the file and the system's reason.
    const std::string what = error.what();
    // The system's own words vary, so just the start is compared exactly, and the longer length
    // proves that a reason follows.
    const std::string start = "Failed to replace commands file '" +
                              wstring_to_utf8(temp.windows_path(u"user/PLCmds.json")) + "': ";
    EXPECT_EQ(what.substr(0, start.size()), start) << what;
    EXPECT_GT(what.size(), start.size()) << what;
  }
  // The one name left is the folder itself; the new file written for the save was removed again.
  EXPECT_EQ(files_in_user_folder(), (std::vector<std::string>{"PLCmds.json"}));
  EXPECT_EQ(read_file(temp.path() / "user" / "PLCmds.json" / "old.txt"), "old");
}

TEST_F(StoredCommandsTest, SaveReplacesAnExistingFile) {
  // This is not JSON. Saving must neither fail over it nor keep a copy of it: the listing at the
  // end has one name.
  write_user("old text");
  CommandsList menu{std::make_shared<PelorinCommand>(u"New")};
  CommandsList library;
  save_stored_commands(menu, library, {});
  StoredCommands stored;
  stored.load_file(temp.windows_path(u"user/PLCmds.json"));
  EXPECT_EQ(names_of(stored.menu_commands), (std::vector<std::u16string>{u"New"}));
  EXPECT_EQ(files_in_user_folder(), (std::vector<std::string>{"PLCmds.json"}));
}

TEST(StoredCommandsNoConfig, EveryOperationNeedsTheConfiguration) {
  // Cleared here too, since this test has no fixture and must not depend on which ran before.
  NVConfig::set_global(nullptr);
  StoredCommands stored;
  EXPECT_THROW(stored.load(), std::runtime_error);
  EXPECT_THROW(stored.load_defaults(), std::runtime_error);
  CommandsList empty;
  EXPECT_THROW(save_stored_commands(empty, empty, {}), std::runtime_error);
}

} // namespace
