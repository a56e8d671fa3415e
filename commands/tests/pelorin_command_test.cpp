// Stored text command: JSON form, copies, setters and the show test.
#include "commands/pelorin_command.h"

#include "core/item_part_checksum.h"
#include "core/item_part_text.h"
#include "core/items_set.h"
#include "core/tests/test_support.h"

#include <gtest/gtest.h>

#include <boost/json.hpp>

namespace {

namespace json = boost::json;

json::object parse_object(const std::string &text) {
  return json::parse(text).as_object();
}

// Joins the keys in the order they are stored, so one string comparison checks both which keys are
// written and their order.
std::string keys_of(const json::object &object) {
  std::string keys;
  for (const auto &member : object) {
    if (!keys.empty()) keys += ",";
    keys += std::string(member.key());
  }
  return keys;
}

// Catches std::exception, so errors thrown by Boost.JSON are reported as well as the command's
// own. "no error" means that the text was read.
std::string error_of(const std::string &text) {
  try {
    PelorinCommand command(parse_object(text));
  } catch (const std::exception &error) {
    return error.what();
  }
  return "no error";
}

// Each case has a single defect, so the message can come from nowhere else. None of them has a
// commandType, which this constructor does not ask for. A part without an item-type is an error,
// unlike a part whose type is merely unknown.
TEST(PelorinCommandJson, KeyErrorsInReadingOrder) {
  const struct {
    const char *json;
    const char *error;
  } cases[] = {
      {R"({"separator": "", "fileParts": []})", "Missing key in JSON: name"},
      {R"({"name": "x", "fileParts": []})", "Missing key in JSON: separator"},
      {R"({"name": "x", "separator": ""})", "Missing key in JSON: fileParts"},
      {R"({"name": "x", "separator": "", "fileParts": {}})", "JSON value not an array"},
      {R"({"name": "x", "separator": "", "fileParts": [5]})", "JSON value not an object"},
      {R"({"name": "x", "separator": "", "fileParts": [{"text": "a"}]})",
       "Missing key in JSON: item-type"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(error_of(c.json), c.error) << c.json;
}

// A depth must fit an int exactly: 1.5 has a fraction and 3000000000 is above the 32-bit limit of
// 2147483647, so both fail, while 4.0 is a whole number and reads as 4.
TEST(PelorinCommandJson, ValuesOfTheWrongKindFail) {
  for (const char *json : {
           R"({"name": "x", "separator": 1, "fileParts": []})",
           R"({"name": "x", "separator": "", "fileParts": [], "addFilesFromFolders": 1})",
           R"({"name": "x", "separator": "", "fileParts": [], "maxFolderDepth": 1.5})",
           R"({"name": "x", "separator": "", "fileParts": [], "maxFolderDepth": 3000000000})",
       })
    EXPECT_NE(error_of(json), "no error") << json;
  const PelorinCommand whole(parse_object(R"({"name": "x", "separator": "", "fileParts": [],
      "addFilesFromFolders": true, "limitFolderDepth": true, "maxFolderDepth": 4.0})"));
  EXPECT_EQ(whole.max_folder_depth(), 4);
}

TEST(PelorinCommandJson, MinimalObjectReadsDefaultsAndWritesTheAlwaysKeys) {
  const PelorinCommand command(parse_object(R"({"name": "x", "separator": "", "fileParts": []})"));
  EXPECT_TRUE(command.start_text().empty());
  EXPECT_TRUE(command.end_text().empty());
  EXPECT_EQ(command.sort_order(), PelorinCommand::AsSelected);
  EXPECT_TRUE(command.folders_same_as_files());
  EXPECT_FALSE(command.add_files_from_folders());
  EXPECT_FALSE(command.limit_folder_depth());
  EXPECT_EQ(command.max_folder_depth(), 0);
  EXPECT_TRUE(command.show_using_default_rules());
  EXPECT_FALSE(command.file_filter_enabled());
  EXPECT_FALSE(command.folder_filter_enabled());
  EXPECT_TRUE(command.file_filter().is_empty());
  EXPECT_TRUE(command.folder_filter().is_empty());

  // The limit, the filters, the folder parts and the singular name are left out while they hold
  // their defaults. Adding a key that is always written changes this list.
  EXPECT_EQ(keys_of(command.to_json()),
            "commandType,name,separator,startText,endText,sortOrder,noStartEndTextIfOneItem,"
            "fileParts,addFilesFromFolders,showUsingDefaultRules");
}

TEST(PelorinCommandJson, RoundTripKeepsEverySetting) {
  const char *text = R"({"commandType":"Pelorin","name":"Tree","name1":"One","separator":"\n",
    "startText":"[","endText":"]","sortOrder":"size-rev","noStartEndTextIfOneItem":true,
    "fileParts":[{"text":"a","item-type":"text"},{"checksum-type":"sha1","uppercase":true,"item-type":"checksum"}],
    "folderParts":[{"name-type":"full-name","item-type":"name"}],
    "addFilesFromFolders":true,"limitFolderDepth":true,"maxFolderDepth":3,
    "showUsingDefaultRules":false,"showRule":"moreThanOneItem",
    "fileFilterEnabled":true,"fileFilter":{"filterMode":"wildcard","filterAction":"exclude",
    "filterPattern":"*.tmp","fileFilterPresetUuid":"abc"},
    "folderFilterEnabled":false,"folderFilter":{"filterMode":"regex","filterAction":"include","filterPattern":"^s"}})";
  // The second command is built from the first one's output, and the two outputs are compared with
  // each other. The source text would not match, since writing adds the showIf keys beside the
  // rule.
  const PelorinCommand command(parse_object(text));
  const PelorinCommand again(command.to_json());
  EXPECT_TRUE(again.equals(command));
  EXPECT_EQ(json::serialize(again.to_json()), json::serialize(command.to_json()));
  EXPECT_EQ(command.file_filter_preset_uuid(), u"abc");
  EXPECT_EQ(command.show_rule(), MoreThanOneItem);
  // The presence of folderParts is what makes folders use their own parts; there is no separate
  // key for it in the text.
  EXPECT_FALSE(command.folders_same_as_files());
  EXPECT_EQ(command.file_parts()->size(), 2u);
}

// A setting the file keeps only while it is used reads as its default while
// unused, so that any command read equals itself after a write and a read.
TEST(PelorinCommandJson, UnusedSettingsReadAsTheirDefaults) {
  // A depth counts only with both switches on. The second case has a limit of 4 but does not add
  // files from folders, and the third adds them but has no limit, so both read as no limit and
  // depth 0. A filter with an empty pattern loses its mode, action and preset as well.
  const char *cases[] = {
      // An imported "File Names" whose key for listing folders' files is misspelt.
      R"("fileParts":[{"name-type":"full-name","item-type":"name"}],"addFilesFromFoldrs":false,
         "limitFolderDepth":true,"showUsingDefaultRules":true)",
      R"("fileParts":[],"addFilesFromFolders":false,"limitFolderDepth":true,"maxFolderDepth":4)",
      R"("fileParts":[],"addFilesFromFolders":true,"limitFolderDepth":false,"maxFolderDepth":4)",
      R"("fileParts":[],"fileFilter":{"filterMode":"regex","filterAction":"exclude",
         "filterPattern":"","fileFilterPresetUuid":"abc"})",
      R"("fileParts":[],"folderFilter":{"filterMode":"wildcard","filterPattern":""})",
  };
  for (const char *keys : cases) {
    const PelorinCommand read(
        parse_object(std::string(R"({"name":"File Names","separator":"\r\n",)") + keys + "}"));
    const PelorinCommand again(read.to_json());
    EXPECT_TRUE(read.equals(again)) << keys;
    EXPECT_EQ(json::serialize(read.to_json()), json::serialize(again.to_json())) << keys;
    // These expectations hold for all the cases because none of them turns on both adding files
    // and the limit, and none has a filter pattern.
    EXPECT_FALSE(read.limit_folder_depth()) << keys;
    EXPECT_EQ(read.max_folder_depth(), 0) << keys;
    EXPECT_TRUE(read.file_filter() == ItemFilter()) << keys;
    EXPECT_TRUE(read.file_filter_preset_uuid().empty()) << keys;
    EXPECT_TRUE(read.folder_filter() == ItemFilter()) << keys;
  }
}

// A known showRule wins over the showIf keys. Without one, a single true key picks files or
// folders, and both or neither give AtLeastOneItem. Rule names are case-sensitive, so
// "ExactlyOneLink" is not recognised. In the last case the default rules are on, and the stored
// rule is not taken over.
TEST(PelorinCommandJson, ShowRuleFromTheShowIfKeys) {
  const struct {
    const char *keys;
    ShowRule rule;
  } cases[] = {
      {R"("showUsingDefaultRules": false, "showIfFoldersSelected": true)", AtLeastOneFolder},
      {R"("showUsingDefaultRules": false, "showIfFilesSelected": true)", AtLeastOneFile},
      {R"("showUsingDefaultRules": false)", AtLeastOneItem},
      {R"("showUsingDefaultRules": false, "showIfFilesSelected": true, "showIfFoldersSelected": true)",
       AtLeastOneItem},
      {R"("showUsingDefaultRules": false, "showRule": "exactlyOneLink", "showIfFilesSelected": true)",
       ExactlyOneLink},
      {R"("showUsingDefaultRules": false, "showRule": "ExactlyOneLink")", AtLeastOneItem},
      {R"("showRule": "exactlyOneLink")", AtLeastOneItem},
  };
  for (const auto &c : cases) {
    const PelorinCommand command(parse_object(
        std::string(R"({"name": "x", "separator": "", "fileParts": [], )") + c.keys + "}"));
    EXPECT_EQ(command.show_rule(), c.rule) << c.keys;
  }
}

// The two flags are coarser than the rule: a file rule sets only the first, a folder rule only the
// second, and item and link rules set both.
TEST(PelorinCommandJson, ShowIfKeysWrittenBesideTheRule) {
  const struct {
    ShowRule rule;
    bool files;
    bool folders;
  } cases[] = {
      {AtLeastOneFile, true, false},   {ExactlyOneFile, true, false},
      {AtLeastOneFolder, false, true}, {ExactlyOneFolder, false, true},
      {ExactlyOneItem, true, true},    {AtLeastOneLink, true, true},
  };
  for (const auto &c : cases) {
    PelorinCommand command(u"x");
    command.set_show_rule(false, c.rule);
    const json::object object = command.to_json();
    EXPECT_EQ(object.at("showIfFilesSelected").as_bool(), c.files) << c.rule;
    EXPECT_EQ(object.at("showIfFoldersSelected").as_bool(), c.folders) << c.rule;
    // The exact rule survives through showRule. From the flags alone ExactlyOneFile would read
    // back as AtLeastOneFile.
    EXPECT_EQ(PelorinCommand(object).show_rule(), c.rule);
  }
  PelorinCommand bad(u"x");
  // The setter takes a value outside the enumeration without complaint; the error comes only when
  // the command is written.
  bad.set_show_rule(false, static_cast<ShowRule>(9));
  EXPECT_THROW(bad.to_json(), std::runtime_error);
  // The bad rule is taken out first, so that the second throw can come only from the sort order.
  bad.set_show_rule(true, AtLeastOneItem);
  bad.set_sort_order(static_cast<PelorinCommand::Sort>(9));
  EXPECT_THROW(bad.to_json(), std::runtime_error);
}

// Unknown and empty types are dropped without an error and the rest keep their order: of four
// parts, the text and the name remain.
TEST(PelorinCommandJson, UnknownPartTypesAreSkipped) {
  const PelorinCommand command(parse_object(R"({"name": "x", "separator": "", "fileParts": [
      {"text": "a", "item-type": "text"}, {"item-type": "hologram"}, {"item-type": ""},
      {"name-type": "full-name", "item-type": "name"}]})"));
  // Has to end the test on a wrong count, because front() and back() need a part to return.
  ASSERT_EQ(command.file_parts()->size(), 2u);
  EXPECT_EQ(command.file_parts()->front()->type(), ItemPartBase::Text);
  EXPECT_EQ(command.file_parts()->back()->type(), ItemPartBase::Name);
}

// A sort name that is not recognised, here only because of its case, reads as AsSelected and
// raises no error.
TEST(PelorinCommandJson, SortNamesAreCaseSensitive) {
  const PelorinCommand upper(
      parse_object(R"({"name": "x", "separator": "", "fileParts": [], "sortOrder": "NAME"})"));
  EXPECT_EQ(upper.sort_order(), PelorinCommand::AsSelected);
  const PelorinCommand exact(parse_object(
      R"({"name": "x", "separator": "", "fileParts": [], "sortOrder": "path-length-rev"})"));
  EXPECT_EQ(exact.sort_order(), PelorinCommand::ByPathLengthRev);
}

// One filter setting and the keys it should leave in the JSON. The two writes_ flags say whether
// fileFilterEnabled and fileFilter are expected, whatever their values.
struct FilterCase {
  const char *label;
  bool enabled;
  const char16_t *pattern;
  const char16_t *preset;
  bool writes_enabled;
  bool writes_filter;
};

// The filter object is written only when there is a pattern. The enabled key is written when the
// filter is on or has a pattern, so a switched-off filter with "jpg" keeps both keys, and one that
// is on but empty keeps just the first.
TEST(PelorinCommandJson, FilterKeysKeepWhatTheUserSet) {
  const FilterCase cases[] = {
      {"enabled, empty pattern", true, u"", u"", true, false},
      {"disabled with pattern", false, u"jpg", u"", true, true},
      {"preset without pattern", false, u"", u"id-1", false, false},
      {"default", false, u"", u"", false, false},
      // A pattern that does not compile stays switched on: switching it off
      // would make the command take every file.
      {"enabled invalid regex", true, u"(", u"", true, true},
  };
  for (const auto &c : cases) {
    PelorinCommand command(u"x");
    // The pattern is wrapped in a string because comparing the pointers would compare addresses.
    // The lone "(" is an unclosed group, which is invalid only as a regular expression, so that
    // case needs the Regex mode.
    const auto mode = std::u16string(c.pattern) == u"(" ? ItemFilter::FilterMode::Regex
                                                        : ItemFilter::FilterMode::Extensions;
    command.set_file_filter(c.enabled, c.preset,
                            ItemFilter(mode, ItemFilter::FilterAction::Include, c.pattern));
    const json::object object = command.to_json();
    EXPECT_EQ(object.contains("fileFilterEnabled"), c.writes_enabled) << c.label;
    EXPECT_EQ(object.contains("fileFilter"), c.writes_filter) << c.label;
    const PelorinCommand read(object);
    EXPECT_EQ(read.file_filter_enabled(), c.enabled) << c.label;
    EXPECT_EQ(read.file_filter().pattern(), command.file_filter().pattern()) << c.label;
    // The preset id is stored inside the filter object and goes with it. In the third case "id-1"
    // has no pattern beside it, no filter is written, and the id reads back empty.
    EXPECT_EQ(read.file_filter_preset_uuid().empty(), !c.writes_filter || *c.preset == 0)
        << c.label;
  }
}

// A filter of the wrong kind is passed over, unlike fileParts, where it is an error. The enabled
// flag is read on its own and stays on with an empty filter.
TEST(PelorinCommandJson, NonObjectFilterIsIgnored) {
  const PelorinCommand command(parse_object(
      R"({"name": "x", "separator": "", "fileParts": [], "fileFilterEnabled": true, "fileFilter": "jpg"})"));
  EXPECT_TRUE(command.file_filter_enabled());
  EXPECT_TRUE(command.file_filter().is_empty());
}

// With the limit on, a depth that is missing, zero or negative counts as 1, and 5 stays 5. With
// the limit off the result is 0 whatever depth was given.
TEST(FolderDepth, LimitWithoutAUsableDepthMeansOneLevel) {
  const struct {
    const char *keys;
    int depth;
  } cases[] = {
      {R"("limitFolderDepth": true)", 1},
      {R"("limitFolderDepth": true, "maxFolderDepth": 0)", 1},
      {R"("limitFolderDepth": true, "maxFolderDepth": -3)", 1},
      {R"("limitFolderDepth": true, "maxFolderDepth": 5)", 5},
      {R"("limitFolderDepth": false, "maxFolderDepth": 5)", 0},
  };
  for (const auto &c : cases) {
    // Adding files from folders is on in every case, since otherwise the limit would be dropped on
    // reading and each result would be 0.
    const PelorinCommand command(parse_object(
        std::string(
            R"({"name": "x", "separator": "", "fileParts": [], "addFilesFromFolders": true, )") +
        c.keys + "}"));
    EXPECT_EQ(command.effective_folder_depth(), c.depth) << c.keys;
  }
  PelorinCommand command(u"x");
  command.set_max_folder_depth(0);
  // Switching the limit on raises a stored depth of 0 to 1. Further down the same call leaves a
  // depth of 5 alone.
  command.set_limit_folder_depth(true);
  EXPECT_EQ(command.max_folder_depth(), 1);
  command.set_max_folder_depth(5);
  command.set_limit_folder_depth(true);
  EXPECT_EQ(command.max_folder_depth(), 5);
  // The limit is still on from the calls above, so the negative depth takes effect as 1.
  command.set_max_folder_depth(-2);
  EXPECT_EQ(command.effective_folder_depth(), 1);
}

// A copy gets a new part list and new part objects. Copying only the pointers would let an edit in
// one command change the other.
TEST(PelorinCommandCopy, CopiesOwnTheirParts) {
  PelorinCommand command(u"x");
  command.file_parts()->push_back(std::make_shared<ItemPartText>());
  command.commit();
  PelorinCommand copy(command);
  EXPECT_NE(copy.file_parts(), command.file_parts());
  EXPECT_NE(copy.file_parts()->front(), command.file_parts()->front());
  EXPECT_TRUE(copy.equals(command));
  // Edits a part in place through the copy. If the part were shared, the source would change too
  // and the two would still be equal.
  static_cast<ItemPartText &>(*copy.file_parts()->front()).set_text(u"changed");
  EXPECT_FALSE(copy.equals(command));
  // The copy also takes over the stored version, so it can be measured against it without a commit
  // of its own.
  EXPECT_TRUE(copy.differs_from_original());
  EXPECT_FALSE(command.differs_from_original());

  PelorinCommand assigned(u"other");
  // Assignment follows the same rule as the copy constructor and replaces the name along with the
  // settings.
  assigned = command;
  EXPECT_EQ(assigned.name(), u"x");
  EXPECT_TRUE(assigned.equals(command));
  EXPECT_NE(assigned.file_parts()->front(), command.file_parts()->front());
}

TEST(PelorinCommandCopy, SameSettingsIgnoresNamesButNotUnusedSettings) {
  PelorinCommand a(u"a");
  PelorinCommand b(u"b");
  EXPECT_TRUE(a.same_settings(b));
  EXPECT_FALSE(a.equals(b));
  // The limit is off, so this depth has no effect yet, but it still makes the settings differ.
  // Reading from JSON avoids such differences by resetting unused values.
  b.set_max_folder_depth(7);
  EXPECT_FALSE(a.same_settings(b)) << "the depth is compared even while unused";
}

// Text and name parts suit any item; a checksum part asks for a file. Separate folder parts, or
// adding files from folders, give AtLeastOneFolder even with the checksum part in place.
TEST(DefaultShowRule, FollowsTheParts) {
  PelorinCommand command(u"x");
  command.file_parts()->push_back(std::make_shared<ItemPartText>());
  command.file_parts()->push_back(std::make_shared<ItemPartName>());
  EXPECT_EQ(command.default_show_rule(), AtLeastOneItem);
  command.file_parts()->push_back(std::make_shared<ItemPartChecksum>());
  EXPECT_EQ(command.default_show_rule(), AtLeastOneFile);
  command.set_folders_same_as_files(false);
  EXPECT_EQ(command.default_show_rule(), AtLeastOneFolder);
  // Set back first, so that the last result comes from adding files alone.
  command.set_folders_same_as_files(true);
  command.set_add_files_from_folders(true);
  EXPECT_EQ(command.default_show_rule(), AtLeastOneFolder);
}

// The members are initialised in the order they are declared, so the temporary folder has to stay
// first: the file and the folder are created inside it.
class ShowTest : public ::testing::Test {
protected:
  test_support::TempFolder temp;
  std::u16string file = test_support::windows_path(temp.write_file(u"photo.png", "x"));
  std::u16string folder = test_support::windows_path(temp.make_folder(u"album"));
};

TEST_F(ShowTest, IncludeFileFilterLetsTheFolderThrough) {
  PelorinCommand command(u"x");
  command.set_file_filter(
      true, {},
      ItemFilter(ItemFilter::FilterMode::Extensions, ItemFilter::FilterAction::Include, u"jpg"));
  // One path that passes is enough. The png fails the jpg filter, but a file filter does not judge
  // folders, so the album carries the selection.
  NVItemsSet both(std::vector<std::u16string>{folder, file});
  EXPECT_TRUE(command.should_show(both));
  NVItemsSet only_file(file);
  EXPECT_FALSE(command.should_show(only_file));
  EXPECT_TRUE(command.any_path_passes_filters({folder}));
  EXPECT_FALSE(command.any_path_passes_filters({file}));
}

// The "exactly one" rules look at the whole selection: a file and a folder together fail
// ExactlyOneFile, although there is just one file among them. Neither item is a link, and an
// unknown rule never shows the command.
TEST_F(ShowTest, RulesAgainstTheSelection) {
  const struct {
    ShowRule rule;
    bool file_only;
    bool folder_only;
    bool both;
  } cases[] = {
      {AtLeastOneFile, true, false, true},
      {AtLeastOneFolder, false, true, true},
      {AtLeastOneLink, false, false, false},
      {AtLeastOneItem, true, true, true},
      {ExactlyOneFile, true, false, false},
      {ExactlyOneFolder, false, true, false},
      {ExactlyOneItem, true, true, false},
      {MoreThanOneItem, false, false, true},
      {static_cast<ShowRule>(42), false, false, false},
  };
  NVItemsSet file_set(file);
  NVItemsSet folder_set(folder);
  NVItemsSet both(std::vector<std::u16string>{file, folder});
  for (const auto &c : cases) {
    // A new command has no filters switched on, so the rule alone decides each result.
    PelorinCommand command(u"x");
    command.set_show_rule(false, c.rule);
    EXPECT_EQ(command.should_show(file_set), c.file_only) << c.rule;
    EXPECT_EQ(command.should_show(folder_set), c.folder_only) << c.rule;
    EXPECT_EQ(command.should_show(both), c.both) << c.rule;
  }
}

// The folder filter excludes every folder name, so a folder alone fails, but files are not
// measured against it and pass. With no paths there is nothing to pass, and the answer is false.
TEST_F(ShowTest, FolderFilterAloneLetsAnyFileThrough) {
  PelorinCommand command(u"x");
  command.set_folder_filter(
      true, ItemFilter(ItemFilter::FilterMode::Wildcard, ItemFilter::FilterAction::Exclude, u"*"));
  EXPECT_TRUE(command.any_path_passes_filters({folder, file}));
  EXPECT_FALSE(command.any_path_passes_filters({folder}));
  EXPECT_FALSE(command.any_path_passes_filters({}));
  // Nothing is created at this path, so it cannot be recognised as a folder. It is treated as a
  // file and escapes the folder filter.
  const std::u16string missing = temp.windows_path(u"missing.txt");
  EXPECT_TRUE(command.any_path_passes_filters({missing})) << "unreadable paths count as files";
}

} // namespace
