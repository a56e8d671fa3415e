// Command lists: positions, equality, clones with stored versions, JSON and the factory.
#include "commands/commands_list.h"

#include "commands/pelorin_command.h"

#include <gtest/gtest.h>

#include <boost/json.hpp>

namespace {

namespace json = boost::json;

// Checks the list that holds a menu's commands: access by position, comparison, cloning for
// editing, and the way through JSON and back. Reading goes through two levels that treat errors
// differently: make_command_from_json returns null for an unknown type and throws for a missing
// key, while the list reader drops either kind of entry and goes on. The list reader itself throws
// only when the array as a whole is absent or of the wrong kind. Clones keep a pointer to the
// command they came from, and edits are measured against it.
std::shared_ptr<NVCommandBase> text_command(const char16_t *name) {
  return std::make_shared<PelorinCommand>(name);
}

std::vector<std::u16string> names_of(const CommandsList &list) {
  std::vector<std::u16string> names;
  for (const auto &command : list)
    names.push_back(command->name());
  return names;
}

TEST(CommandsList, PositionsOutOfRangeNeverFail) {
  CommandsList list;
  // Position -1 is accepted on the empty list, and position 1 in a list of one appends. Position 0
  // then pushes both back, which gives a, b, c.
  list.insert(text_command(u"b"), -1);
  list.insert(text_command(u"c"), 1);
  list.insert(text_command(u"a"), 0);
  EXPECT_EQ(names_of(list), (std::vector<std::u16string>{u"a", u"b", u"c"}));
  // With three entries, 3 is the first position past the end; reads there give null and replace
  // returns false without adding anything.
  EXPECT_EQ(list.at(3), nullptr);
  EXPECT_EQ(list.at(-1), nullptr);
  EXPECT_EQ(list.get(5), nullptr);
  EXPECT_EQ(list.get(1)->name(), u"b");
  EXPECT_FALSE(list.replace(3, text_command(u"x")));
  EXPECT_TRUE(list.replace(2, text_command(u"z")));
  EXPECT_EQ(names_of(list), (std::vector<std::u16string>{u"a", u"b", u"z"}));
}

TEST(CommandsList, EqualitySkipsTemporaryEntriesAndKeepsOrder) {
  CommandsList saved{text_command(u"a"), text_command(u"b")};
  CommandsList working{text_command(u"a"), text_command(u"last run"), text_command(u"b")};
  // Only this flag makes the lists equal: the entry stays in the list but is passed over, from
  // whichever side the comparison starts.
  working[1]->set_temporary(true);
  EXPECT_TRUE(working == saved);
  EXPECT_TRUE(saved == working);
  CommandsList reordered{text_command(u"b"), text_command(u"a")};
  EXPECT_FALSE(reordered == saved);
  CommandsList longer{text_command(u"a"), text_command(u"b"), text_command(u"c")};
  // Asked both ways, so that a list which is merely the beginning of the other is not taken as
  // equal.
  EXPECT_FALSE(saved == longer);
  EXPECT_FALSE(longer == saved);
}

TEST(CommandsList, ClonesMeasureEditsAgainstTheSavedList) {
  CommandsList saved{text_command(u"a"), std::make_shared<NVCommandBuiltin>(
                                             NVCommandBase::Configure, u"More Commands...")};
  CommandsList working{text_command(u"extra")};
  // The entry already in the working list is replaced, not kept in front of the clones.
  working.assign_clones(saved);
  ASSERT_EQ(working.size(), 2u);
  for (std::size_t i = 0; i < working.size(); ++i) {
    // A clone is an object of its own, while original() leads back to the very command in the
    // saved list.
    EXPECT_NE(working[i], saved[i]);
    EXPECT_EQ(working[i]->original(), saved[i]);
    EXPECT_FALSE(working[i]->is_modified());
  }
  // The cast relies on the first entry being a PelorinCommand; the second is a NVCommandBuiltin.
  static_cast<PelorinCommand &>(*working[0]).set_separator(u";");
  EXPECT_TRUE(working[0]->is_modified());
  // The edit must not reach the saved command, or there would be nothing left to measure it
  // against.
  EXPECT_TRUE(static_cast<PelorinCommand &>(*saved[0]).separator().empty());
  EXPECT_FALSE(working == saved);
  // Committing makes the edited state the one that later changes are measured from.
  working.commit_all();
  EXPECT_FALSE(working[0]->is_modified());
}

TEST(CommandsList, ReadersDropWhatCannotBeBuilt) {
  CommandsList list{text_command(u"old")};
  // Of eight entries two survive. The others are a number, a string, an unknown type, one without
  // a type, a MultiRename without a name and a Pelorin without a separator. The command held
  // before the call goes as well.
  list.read_menu_commands(json::parse(R"({"menuCommands": [
      5, "text", {"commandType": "Hologram", "name": "x"},
      {"commandType": "Pelorin", "name": "first", "separator": "", "fileParts": []},
      {"name": "no type"},
      {"commandType": "MultiRename"},
      {"commandType": "Pelorin", "name": "no separator", "fileParts": []},
      {"commandType": "MultiRename", "name": "last"}]})")
                              .as_object());
  EXPECT_EQ(names_of(list), (std::vector<std::u16string>{u"first", u"last"}));
  EXPECT_EQ(list[1]->command_type(), NVCommandBase::MultiRename);
}

TEST(CommandsList, MenuCommandsMustBeAnArray) {
  const struct {
    const char *json;
    const char *error;
  } cases[] = {
      {R"({})", "JSON value missing: menuCommands"},
      {R"({"menuCommands": {}})", "JSON value not an array: menuCommands"},
  };
  for (const auto &c : cases) {
    CommandsList list{text_command(u"old")};
    try {
      list.read_menu_commands(json::parse(c.json).as_object());
      ADD_FAILURE() << c.json;
    } catch (const std::runtime_error &error) {
      EXPECT_STREQ(error.what(), c.error);
    }
    // The old commands are gone even though reading threw, so a caller that wants to keep them
    // must read into another list.
    EXPECT_TRUE(list.empty());
  }
}

TEST(CommandsList, ExportTextRoundTrips) {
  EXPECT_EQ(json::serialize(CommandsList().write_menu_commands()), R"({"menuCommands":[]})");
  CommandsList list{text_command(u"a"),
                    std::make_shared<NVCommandBuiltin>(NVCommandBase::PasteFilename, u"Paste")};
  const json::object exported = list.write_menu_commands();
  // The export leaves this key out, so an importer cannot count on finding it.
  EXPECT_FALSE(exported.at("menuCommands").as_array()[0].as_object().contains("showInMenu"));
  CommandsList imported;
  imported.read_menu_commands(exported);
  // Comparing the serialized text covers the order of entries and keys as well as the values.
  EXPECT_EQ(json::serialize(imported.write_menu_commands()), json::serialize(exported));
}

TEST(MakeCommandFromJson, TypeNamesAreExact) {
  // A type that differs only in the case of its first letter is unknown and gives null, not an
  // exception.
  EXPECT_EQ(make_command_from_json(
                json::parse(R"({"commandType": "multiRename", "name": "x"})").as_object()),
            nullptr);
  try {
    make_command_from_json(json::parse(R"({"name": "x"})").as_object());
    ADD_FAILURE();
  } catch (const std::runtime_error &error) {
    EXPECT_STREQ(error.what(), "Missing key in JSON: commandType");
  }
  const auto command = make_command_from_json(
      json::parse(R"({"commandType": "Pelorin", "name": "x", "separator": "", "fileParts": []})")
          .as_object());
  ASSERT_NE(command, nullptr);
  // The type is checked at run time because the factory returns a pointer to the base class.
  EXPECT_NE(dynamic_cast<PelorinCommand *>(command.get()), nullptr);
}

} // namespace
