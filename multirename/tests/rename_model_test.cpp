/*
 * Builds the rename model from lists of paths and checks which folder entries end up as selected
 * rows. Paths are taken in order: the folder is listed through a reader, the name is looked up
 * without regard to letter case, and the entry found is added to the selection. Later tests work
 * on that selection: they take the names and common extension for the pattern, number the rows and
 * apply the include filter. Most use a fake reader with made-up listings; the last one lists a
 * real temporary folder.
 */
#include "multirename/rename_model.h"

#include "core/tests/test_support.h"
#include "model_fixture.h"

#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly_test;

namespace {

std::vector<std::u16string> selected_names(const RenameModel &model) {
  std::vector<std::u16string> names;
  for (const auto &entry : model.selected)
    names.push_back(entry->name);
  return names;
}

TEST(RenameModel, FolderPathsThatDifferInCaseShareOneFolder) {
  FakeFolderReader reader;
  reader.add(u"C:\\A\\", {file(u"x.txt"), file(u"y.txt")});
  RenameModel model;
  EXPECT_TRUE(build_rename_model(model, {u"C:\\A\\x.txt", u"c:\\a\\y.txt"}, reader));
  ASSERT_EQ(model.folders.size(), 1u);
  const auto &folder = *model.folders.begin();
  EXPECT_EQ(folder->path, u"C:\\A\\");
  EXPECT_EQ(folder->key, u"C:\\A\\");
  EXPECT_EQ(reader.lists, 1); // listed once, at the first path
  EXPECT_EQ(selected_names(model), (std::vector<std::u16string>{u"x.txt", u"y.txt"}));
  // Entries point back at the folder object the model holds, not at a copy made for each path.
  for (const auto &entry : model.selected)
    EXPECT_EQ(entry->folder, folder.get());
}

TEST(RenameModel, BareNameIsLookedUpInTheFolderOfTheEarlierPath) {
  FakeFolderReader reader;
  reader.add(u"C:\\A\\", {file(u"x.txt"), file(u"y.txt")});
  RenameModel model;
  build_rename_model(model, {u"C:\\A\\y.txt", u"x.txt"}, reader);
  EXPECT_EQ(selected_names(model), (std::vector<std::u16string>{u"y.txt", u"x.txt"}));
}

TEST(RenameModel, BareNameAsTheFirstPathIsSkipped) {
  FakeFolderReader reader;
  reader.add(u"C:\\A\\", {file(u"x.txt"), file(u"y.txt")});
  RenameModel model;
  // Nothing comes before x.txt that could supply a folder, and the path after it does not make up
  // for that.
  build_rename_model(model, {u"x.txt", u"C:\\A\\y.txt"}, reader);
  EXPECT_EQ(selected_names(model), (std::vector<std::u16string>{u"y.txt"}));
}

TEST(RenameModel, PathGivenTwiceYieldsTwoRowsForOneEntry) {
  FakeFolderReader reader;
  reader.add(u"C:\\A\\", {file(u"x.txt")});
  RenameModel model;
  build_rename_model(model, {u"C:\\A\\x.txt", u"C:\\A\\x.txt"}, reader);
  ASSERT_EQ(model.selected.size(), 2u);
  // Both rows hold the same pointer, so a new name or status set through one shows in the other.
  EXPECT_EQ(model.selected[0], model.selected[1]);
}

TEST(RenameModel, SkippedPaths) {
  FakeFolderReader reader;
  reader.add(u"C:\\", {file(u"x.txt")});
  reader.add(u"C:\\A\\", {file(u"x.txt")});
  // The folder part has 5 characters, so the path has 260. The Windows limit MAX_PATH is 260 with
  // the closing null included, which makes this one character too long.
  const std::u16string long_path = u"C:\\A\\" + std::u16string(255, u'n');
  RenameModel model;
  EXPECT_FALSE(build_rename_model(
      model, {u"C:\\", u"C:\\A\\missing.txt", u"D:\\unlisted\\x.txt", long_path}, reader));
  EXPECT_TRUE(model.selected.empty());
  EXPECT_FALSE(model.has_file);
  // The dialog names what was left out for its length (only that is kept).
  EXPECT_EQ(model.too_long_paths, std::vector<std::u16string>{long_path});
}

TEST(RenameModel, NameInOtherLetterCaseFindsTheEntryAndShowsItsOwnName) {
  FakeFolderReader reader;
  reader.add(u"C:\\A\\", {file(u"Photo.JPG"), folder(u"Sub")});
  RenameModel model;
  build_rename_model(model, {u"C:\\A\\photo.jpg", u"C:\\A\\SUB"}, reader);
  // The rows show the spelling of the listing, not that of the paths passed in.
  EXPECT_EQ(selected_names(model), (std::vector<std::u16string>{u"Photo.JPG", u"Sub"}));
  EXPECT_TRUE(model.has_file);
  EXPECT_FALSE(model.selected[0]->unselected);
  EXPECT_TRUE(model.selected[1]->is_folder);
}

TEST(RenameModel, CaseSensitiveFolderKeepsBothSpellingsAndPrefersTheExactOne) {
  FakeFolderReader reader;
  // The two spellings share one key, so the differing sizes are what tells the entries apart
  // below.
  reader.add(u"Z:\\d\\", {file(u"readme", 1), file(u"README", 2), file(u"other")});
  RenameModel model;
  build_rename_model(model, {u"Z:\\d\\README", u"Z:\\d\\readme"}, reader);
  const auto &folder = **model.folders.begin();
  EXPECT_EQ(folder.entries->size(), 3u);
  ASSERT_EQ(model.selected.size(), 2u);
  EXPECT_EQ(model.selected[0]->size, 2u);
  EXPECT_EQ(model.selected[1]->size, 1u);
  EXPECT_EQ(find_entry(folder, u"ReadMe")->name_key, u"README"); // some spelling of it
  EXPECT_EQ(find_entry(folder, u"nothing"), nullptr);
}

TEST(RenameModel, UpperCasingFoldsBeyondAscii) {
  // Folding has to reach accented and Cyrillic letters as well, because folders and entries are
  // found by these keys.
  EXPECT_EQ(upper_key(u"\u00e9t\u00e9 \u0444\u043e\u0442\u043e.jpg"),
            u"\u00c9T\u00c9 \u0424\u041e\u0422\u041e.JPG");
  FakeFolderReader reader;
  reader.add(u"C:\\\u00c9t\u00e9\\", {file(u"\u00c9t\u00e9.txt")});
  RenameModel model;
  build_rename_model(model, {u"c:\\\u00e9t\u00e9\\\u00e9T\u00c9.txt"}, reader);
  EXPECT_EQ(selected_names(model), (std::vector<std::u16string>{u"\u00c9t\u00e9.txt"}));
}

struct ExtensionCase {
  const char *title;
  std::vector<std::u16string> names; // in key order
  std::u16string extension;
};

class CommonExtension : public testing::TestWithParam<ExtensionCase> {};

TEST_P(CommonExtension, Of) {
  RenameModel model;
  select_files(model, GetParam().names);
  const PatternNames names = names_for_pattern(model, false);
  EXPECT_EQ(names.extension, GetParam().extension);
  // Whole names already contain their extension, so none is reported apart from them.
  EXPECT_TRUE(names_for_pattern(model, true).extension.empty());
}

// The first name in key order decides: "a" before "b.jpg" gives no extension, while "a.jpg" before
// "b" gives ".*". Extensions are compared with letter case, so .jpg and .JPG count as different.
INSTANTIATE_TEST_SUITE_P(Names, CommonExtension,
                         testing::Values(ExtensionCase{"same", {u"a.jpg", u"b.jpg"}, u".jpg"},
                                         ExtensionCase{"case_differs", {u"a.jpg", u"b.JPG"}, u".*"},
                                         ExtensionCase{"second_has_none", {u"a.jpg", u"b"}, u".*"},
                                         ExtensionCase{"first_has_none", {u"a", u"b.jpg"}, u""},
                                         ExtensionCase{"none", {u"a", u"b"}, u""},
                                         ExtensionCase{"empty_selection", {}, u""}),
                         [](const auto &info) { return std::string(info.param.title); });

TEST(RenameModel, NamesForPatternGoInKeyOrderOncePerEntry) {
  FakeFolderReader reader;
  reader.add(u"C:\\B\\", {file(u"z.tar.gz"), file(u"y")});
  reader.add(u"C:\\A\\", {file(u"q.txt"), file(u"p.txt"), file(u"unselected.txt")});
  RenameModel model;
  build_rename_model(
      model, {u"C:\\B\\z.tar.gz", u"C:\\A\\q.txt", u"C:\\B\\y", u"C:\\A\\p.txt", u"C:\\A\\p.txt"},
      reader);
  // Folder A comes before B whatever the order of the paths, and p, given twice, appears once.
  // Only the last extension is cut off, so z.tar.gz leaves z.tar.
  EXPECT_EQ(names_for_pattern(model, false).names,
            (std::vector<std::u16string>{u"p", u"q", u"y", u"z.tar"}));
  EXPECT_EQ(names_for_pattern(model, true).names,
            (std::vector<std::u16string>{u"p.txt", u"q.txt", u"y", u"z.tar.gz"}));
}

TEST(RenameModel, NumberRowsCountsPerFolderAndOverall) {
  FakeFolderReader reader;
  reader.add(u"C:\\A\\", {file(u"a1"), file(u"a2")});
  reader.add(u"C:\\B\\", {file(u"b1")});
  RenameModel model;
  build_rename_model(model, {u"C:\\A\\a1", u"C:\\B\\b1", u"C:\\A\\a2"}, reader);
  number_rows(model, selected_rows(model));
  std::vector<std::pair<std::uint32_t, std::uint32_t>> rows;
  for (const auto &entry : model.selected)
    rows.emplace_back(entry->row, entry->row_in_folder);
  // a2 is the third row overall but the second of its folder, hence 2 and 1.
  EXPECT_EQ(rows, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{0, 0}, {1, 0}, {2, 1}}));
  // After a row is removed the rest close up.
  std::vector<Filename *> remaining{model.selected[0].get(), model.selected[2].get()};
  number_rows(model, remaining);
  EXPECT_EQ(model.selected[2]->row, 1u);
  EXPECT_EQ(model.selected[2]->row_in_folder, 1u);
  // This entry had row 1 and is missing from the list passed in, so number_rows also sets back the
  // entries it does not number.
  EXPECT_EQ(model.selected[1]->row, 0u);
}

TEST(RenameModel, IncludeFilter) {
  RenameModel model;
  select_files(model, {u"IMG_0001.jpg", u"IMG_0002.JPG", u"DSC_0003.jpg", u"x.c#"}, {u"IMG_9.jpg"});
  // The result says whether an entry's included flag changed, which is why the same filter applied
  // again returns false below. The pattern is matched without regard to letter case, here against
  // names without their extension.
  EXPECT_TRUE(apply_include_filter(model, make_include_filter(u"img_#", false)));
  EXPECT_TRUE(entry_named(model, u"IMG_0001.jpg")->included);
  EXPECT_TRUE(entry_named(model, u"IMG_0002.JPG")->included);
  EXPECT_FALSE(entry_named(model, u"DSC_0003.jpg")->included);
  EXPECT_FALSE(entry_named(model, u"IMG_9.jpg")->included); // not selected
  EXPECT_FALSE(apply_include_filter(model, make_include_filter(u"img_#", false)));
  // An empty pattern restricts nothing and brings back the selected entries the last filter left
  // out.
  EXPECT_TRUE(apply_include_filter(model, make_include_filter(u"", false)));
  EXPECT_TRUE(entry_named(model, u"DSC_0003.jpg")->included);
  // An escaped "#" is the character itself.
  apply_include_filter(model, make_include_filter(u"x.c\\#", true));
  EXPECT_TRUE(entry_named(model, u"x.c#")->included);
  EXPECT_TRUE(entry_named(model, u"DSC_0003.jpg")->new_name.empty());
}

TEST(RenameModel, SystemListingOfARealFolder) {
  test_support::TempFolder temp;
  temp.write_file(u"b.txt", "12345");
  temp.write_file(u"A.txt");
  temp.make_folder(u"sub.d");
  RenameModel model;
  const std::u16string folder = temp.windows_path() + u"\\";
  // Without a reader argument the folder is listed from disk. The path a.TXT must still find
  // A.txt.
  EXPECT_TRUE(build_rename_model(model, {folder + u"b.txt", folder + u"sub.d", folder + u"a.TXT"}));
  EXPECT_EQ(selected_names(model), (std::vector<std::u16string>{u"b.txt", u"sub.d", u"A.txt"}));
  EXPECT_EQ(model.selected[0]->size, 5u);
  EXPECT_NE(model.selected[0]->date, 0u);
  EXPECT_TRUE(model.selected[1]->is_folder);
  EXPECT_FALSE(model.selected[0]->is_folder);
}

} // namespace
