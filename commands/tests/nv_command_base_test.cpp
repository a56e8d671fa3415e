// Command base: singular names, display names, built-in entries and stored-version bookkeeping.
#include "commands/nv_command_base.h"
#include "commands/pelorin_command.h"

#include <gtest/gtest.h>

#include <boost/json.hpp>

namespace {

// Returned by value, so the object outlives the temporary that parse() makes. Malformed text or a
// top level that is not an object throws here.
boost::json::object parse_object(const char *text) {
  return boost::json::parse(text).as_object();
}

// The plural must end the word but need not start it: "Profiles" becomes "Profile" through its
// "files". A digit or punctuation after the "s" counts as an end, so "Files2" gives "File2", while
// the letter in "Filesystem" keeps the "s". "Sizes" is not one of the words and stays.
TEST(SingularNameOf, DropsThePluralOfTheFourWordsOnly) {
  const struct {
    const char16_t *name;
    const char16_t *singular;
  } cases[] = {
      {u"List Paths", u"List Path"},
      {u"Files and Folders", u"File and Folder"},
      {u"FOLDERS", u"FOLDER"},
      {u"Profiles", u"Profile"},
      {u"Paths:", u"Path:"},
      {u"Files2", u"File2"},
      {u"Filesystem", u"Filesystem"},
      {u"Folder Sizes", u"Folder Sizes"},
      {u"Names, Sizes", u"Name, Sizes"},
      {u"s", u"s"},
      {u"", u""},
      {u"Full Paths", u"Full Path"},
      // A letter outside ASCII after the "s" keeps it, in both builds alike.
      {u"Filesé", u"Filesé"},
      {u"PATHSÉ", u"PATHSÉ"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(NVCommandBase::singular_name_of(c.name), std::u16string(c.singular))
        << std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name));
}

// An explicit singular name is returned as it stands. "Rename These Files" would come out as
// "Rename These File" if it were derived too.
TEST(DisplayName, SingularFormDerivedOnlyWithoutASingularName) {
  NVCommandBuiltin command(NVCommandBase::MultiRename, u"Rename Files");
  EXPECT_EQ(command.display_name(false), u"Rename Files");
  EXPECT_EQ(command.display_name(true), u"Rename File");
  command.set_name1(u"Rename These Files");
  EXPECT_EQ(command.display_name(true), u"Rename These Files");
}

TEST(NVCommandBuiltin, ReadsAndWritesOnlyTheBaseKeys) {
  const NVCommandBuiltin command(
      parse_object(R"({"commandType": "Configure", "name": "More Commands..."})"));
  EXPECT_EQ(command.command_type(), NVCommandBase::Configure);
  EXPECT_TRUE(command.name1().empty());
  EXPECT_TRUE(command.show_in_menu());
  // Boost.JSON writes members in insertion order, so this also fixes the key order. An empty name1
  // and a true showInMenu leave no key behind.
  EXPECT_EQ(boost::json::serialize(command.to_json()),
            R"({"commandType":"Configure","name":"More Commands..."})");
}

TEST(NVCommandBuiltin, ReadingErrors) {
  const struct {
    const char *json;
    const char *error;
  } cases[] = {
      {R"({"name": "x"})", "Missing key in JSON: commandType"},
      {R"({"commandType": "configure", "name": "x"})", "Invalid/missing type for command."},
      {R"({"commandType": "Configure"})", "Missing key in JSON: name"},
  };
  for (const auto &c : cases) {
    try {
      NVCommandBuiltin command(parse_object(c.json));
      // Reached only when the constructor did not throw. ADD_FAILURE records the case and lets the
      // loop go on.
      ADD_FAILURE() << c.json << " was read";
    } catch (const std::runtime_error &error) {
      EXPECT_STREQ(error.what(), c.error) << c.json;
    }
  }
  // For values of the wrong kind only the throw matters, not its type or text. The number 1 does
  // not pass for a boolean.
  EXPECT_ANY_THROW(NVCommandBuiltin(parse_object(R"({"commandType": "Configure", "name": 5})")));
  EXPECT_ANY_THROW(NVCommandBuiltin(
      parse_object(R"({"commandType": "Configure", "name": "x", "showInMenu": 1})")));
}

TEST(ReadCommandType, ExactNamesOnly) {
  EXPECT_EQ(
      NVCommandBase::read_command_type(parse_object(R"({"commandType": "PasteFilenameNoExt"})")),
      NVCommandBase::PasteFilenameNoExt);
  // An unknown name is no error at this level. It comes back as InvalidType, which has no name:
  // type_name() gives null, so check it before building a string.
  EXPECT_EQ(NVCommandBase::read_command_type(parse_object(R"({"commandType": "pelorin"})")),
            NVCommandBase::InvalidType);
  EXPECT_EQ(NVCommandBase::type_name(NVCommandBase::InvalidType), nullptr);
}

TEST(StoredVersion, EditsAreMeasuredAgainstTheStoredCopy) {
  auto command = std::make_shared<PelorinCommand>(u"Names");
  EXPECT_TRUE(command->is_modified()) << "never stored";
  command->commit();
  EXPECT_FALSE(command->is_modified());
  EXPECT_FALSE(command->differs_from_original());

  command->set_separator(u", ");
  EXPECT_TRUE(command->is_modified());
  EXPECT_TRUE(command->differs_from_original());

  // The clone is made from the committed copy, so it lacks the separator set since then, yet it
  // reports the same original as the command.
  auto duplicate = command->clone_original();
  ASSERT_TRUE(duplicate);
  EXPECT_TRUE(static_cast<PelorinCommand &>(*duplicate).separator().empty());
  EXPECT_EQ(duplicate->original(), command->original());

  command->set_name(u"Renamed");
  command->revert_to_original();
  EXPECT_TRUE(command->separator().empty());
  EXPECT_FALSE(command->differs_from_original());
  EXPECT_EQ(command->name(), u"Renamed") << "names are not reverted";
  EXPECT_TRUE(command->is_modified()) << "the name still differs";
}

TEST(StoredVersion, CopiesNeverCarryTheTemporaryFlag) {
  NVCommandBuiltin command(NVCommandBase::PasteFilename, u"Paste");
  command.set_temporary(true);
  EXPECT_FALSE(command.clone()->is_temporary());
  NVCommandBuiltin copy(command);
  EXPECT_FALSE(copy.is_temporary());
  NVCommandBuiltin target(NVCommandBase::MultiRename, u"x");
  target.set_temporary(true);
  // Both sides are temporary here, so a false flag afterwards shows that assignment clears it
  // instead of keeping or copying it.
  target = command;
  EXPECT_FALSE(target.is_temporary());
  EXPECT_EQ(target.command_type(), NVCommandBase::PasteFilename);
}

} // namespace
