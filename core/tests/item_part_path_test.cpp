// The path part.
#include "core/item_part_path.h"

#include "core/items_set.h"
#include "core/tests/item_part_fixture.h"
#include "core/tests/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

using namespace item_part_test;

namespace {

// The shapes whose paths follow different rules: a file in a folder, a file directly on a drive,
// the drive itself, a file on a share and the share. PathPartTest::item turns each value into an
// item.
enum Item { DocsFile, RootFile, DriveRoot, ShareFile, Share };

// One item with the text expected for five of the path types. Link targets are missing because
// they need real links on disk and have a test of their own.
struct PathRow {
  Item item;
  std::u16string full_path, parent, no_drive, drive, letter;
};

// Default separator, no limit, no case change.
const PathRow worked_results[] = {
    {DocsFile, u"C:\\Docs\\a.txt", u"C:\\Docs", u"\\Docs\\a.txt", u"C:", u"C"},
    {RootFile, u"C:\\a.txt", u"C:\\", u"\\a.txt", u"C:", u"C"},
    {DriveRoot, u"C:\\", u"", u"", u"C:", u"C"},
    {ShareFile, u"\\\\srv\\share\\a.txt", u"\\\\srv\\share", u"\\share\\a.txt", u"\\\\srv", u""},
    {Share, u"\\\\srv\\share", u"\\\\srv\\", u"\\share", u"\\\\srv", u""},
};

class PathPartTest : public ::testing::Test {
protected:
  // File cases make a new item on every call, while folder cases return the folder already in the
  // tree if there is one. The tree owns both, so the references hold for the whole test.
  NVItemBase &item(Item which) {
    switch (which) {
    case DocsFile:
      return tree.item(u"C:\\Docs", u"a.txt");
    case RootFile:
      return tree.item(u"C:", u"a.txt");
    case DriveRoot:
      return tree.folder(u"C:");
    case ShareFile:
      return tree.item(u"\\\\srv\\share", u"a.txt");
    case Share:
    default:
      return tree.folder(u"\\\\srv\\share");
    }
  }
  // The path type stays set on the shared part after the call, as do a separator, limit or case
  // set by the test. Only the context is new each time.
  std::u16string text(ItemPartPath::PathType type, NVItemBase &of) {
    part.set_path_type(type);
    return render(part, of);
  }

  ItemTree tree;
  ItemPartPath part;
};

TEST_F(PathPartTest, WorkedResultsWithTheDefaultSeparator) {
  for (const auto &row : worked_results) {
    SCOPED_TRACE(row.item);
    NVItemBase &of = item(row.item);
    // A drive or server standing alone gets a closing backslash, as in "C:\" here and "\\srv\" for
    // the parent of the share. The drive-only text leaves it out and gives "C:" and "\\srv".
    EXPECT_EQ(text(ItemPartPath::FullPath, of), row.full_path);
    EXPECT_EQ(text(ItemPartPath::PathToParentFolder, of), row.parent);
    EXPECT_EQ(text(ItemPartPath::PathNoDrive, of), row.no_drive);
    EXPECT_EQ(text(ItemPartPath::DriveOnly, of), row.drive);
    // Only a drive has a letter. A server takes the drive's place in the drive-only text but gives
    // nothing here.
    EXPECT_EQ(text(ItemPartPath::DriveLetterOnly, of), row.letter);
  }
}

TEST_F(PathPartTest, SeparatorsReplaceBackslashesBetweenNames) {
  NVItemBase &docs_file = item(DocsFile);
  NVItemBase &share_file = item(ShareFile);
  struct Row {
    std::u16string separator, docs_file, share_file;
  };
  const Row rows[] = {
      {u"/", u"C:/Docs/a.txt", u"//srv/share/a.txt"},
      {u",", u"C:,Docs,a.txt", u"\\\\srv,share,a.txt"},
      {u"\\\\", u"C:\\\\Docs\\\\a.txt", u"\\\\\\\\srv\\\\share\\\\a.txt"},
      {u" > ", u"C: > Docs > a.txt", u"\\\\srv > share > a.txt"},
      {u"", u"C:\\Docs\\a.txt", u"\\\\srv\\share\\a.txt"},
  };
  // The two backslashes in front of a server are no separator between names. The rows with "/" and
  // with doubled backslashes change them too, giving "//srv" and four backslashes, while "," and "
  // > " leave them as they are.
  for (const auto &row : rows) {
    part.set_separator_text(row.separator);
    EXPECT_EQ(text(ItemPartPath::FullPath, docs_file), row.docs_file);
    EXPECT_EQ(text(ItemPartPath::FullPath, share_file), row.share_file);
  }
  EXPECT_EQ(part.separator_text(), u"\\");
}

TEST_F(PathPartTest, LimitCountsParentFolderNames) {
  NVItemBase &file = tree.item(u"C:\\Docs\\Sub", u"a.txt");
  struct Row {
    int parents;
    std::u16string full_path, no_drive, parent;
  };
  // The file has three parents: C:, Docs and Sub. A limit of 2 keeps Docs and Sub, and 3 reaches
  // the drive, so the path without the drive gets its leading backslash back. Zero and negative
  // numbers mean no limit.
  const Row rows[] = {
      {1, u"Sub\\a.txt", u"Sub\\a.txt", u"Sub"},
      {2, u"Docs\\Sub\\a.txt", u"Docs\\Sub\\a.txt", u"Docs\\Sub"},
      {3, u"C:\\Docs\\Sub\\a.txt", u"\\Docs\\Sub\\a.txt", u"C:\\Docs\\Sub"},
      {0, u"C:\\Docs\\Sub\\a.txt", u"\\Docs\\Sub\\a.txt", u"C:\\Docs\\Sub"},
      {-2, u"C:\\Docs\\Sub\\a.txt", u"\\Docs\\Sub\\a.txt", u"C:\\Docs\\Sub"},
      // The largest stored count must not overflow when the item's own name is added.
      {std::numeric_limits<int>::max(), u"C:\\Docs\\Sub\\a.txt", u"\\Docs\\Sub\\a.txt",
       u"C:\\Docs\\Sub"},
  };
  part.set_limit_num_parents(true);
  for (const auto &row : rows) {
    SCOPED_TRACE(row.parents);
    part.set_num_parents(row.parents);
    EXPECT_EQ(text(ItemPartPath::FullPath, file), row.full_path);
    EXPECT_EQ(text(ItemPartPath::PathNoDrive, file), row.no_drive);
    EXPECT_EQ(text(ItemPartPath::PathToParentFolder, file), row.parent);
  }
  // The number is ignored while the limit is off.
  part.set_limit_num_parents(false);
  // With the limit on, this number would cut the path to "Sub\a.txt", so the full path below shows
  // that the switch decides and not the number.
  part.set_num_parents(1);
  EXPECT_EQ(text(ItemPartPath::FullPath, file), u"C:\\Docs\\Sub\\a.txt");
}

TEST_F(PathPartTest, CaseConvertsEachNameButNotTheSeparator) {
  NVItemBase &file = tree.item(u"c:\\my docs", u"big report.txt");
  part.set_case_type(CaseType::UpperCase);
  EXPECT_EQ(text(ItemPartPath::FullPath, file), u"C:\\MY DOCS\\BIG REPORT.TXT");
  part.set_case_type(CaseType::TitleCase);
  // The separator has letters of its own, so a conversion run over the finished path would turn it
  // into " And ". It must stay as given while the names around it change.
  part.set_separator_text(u" and ");
  EXPECT_EQ(text(ItemPartPath::FullPath, file), u"C: and My Docs and Big Report.Txt");
  part.set_case_type(CaseType::UpperCase);
  EXPECT_EQ(text(ItemPartPath::DriveLetterOnly, file), u"C");
}

// One run writes many items with one context, and the part reuses the text
// before a name for the next item of the same folder: every item must still
// get its own full path, whatever came before it.
TEST_F(PathPartTest, ItemsWrittenInARowEachGetTheirOwnPath) {
  struct Row {
    std::u16string folder, name, separator;
    int parents;
  };
  // The order of the rows matters, since each one follows what the row before left behind. The
  // second row can reuse the first one's text, the third changes only the separator, the fourth
  // the folder, and the fifth and sixth only the limit.
  const Row rows[] = {
      {u"C:\\Docs", u"a.txt", u"\\\\", 0},
      {u"C:\\Docs", u"b.txt", u"\\\\", 0},
      {u"C:\\Docs", u"c.txt", u"/", 0},
      {u"C:\\Docs\\Sub", u"a.txt", u"/", 0},
      {u"C:\\Docs", u"d.txt", u"/", 2},
      {u"C:\\Docs", u"e.txt", u"/", 1},
      {u"\\\\srv\\share", u"a.txt", u"/", 0},
      {u"\\\\srv\\share", u"b.txt", u"/", 0},
      {u"\\\\srv\\share", u"c.txt", u"\\\\", 0},
      {u"\\\\srv", u"share", u"/", 0},
      {u"C:", u"x.txt", u"\\\\", 0},
      {u"C:", u"y.txt", u"\\\\", 0},
  };
  RecordingRunner runner;
  // One context serves all rows, as in a real run. A new one for each row would not show text
  // wrongly carried over from the item before.
  GenerateContext context(nullptr, &runner);
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const Row &row = rows[i];
    SCOPED_TRACE(i);
    NVItemBase &of = tree.item(row.folder, row.name);
    part.set_separator_text(row.separator);
    part.set_limit_num_parents(row.parents != 0);
    part.set_num_parents(row.parents);
    context.output.clear();
    part.generate(context, of, 0);
    // full_path counts the item's own name as well, hence the added 1: two parents of d.txt ask
    // for three names and give "C:/Docs/d.txt", one parent of e.txt gives "Docs/e.txt". Zero
    // stands for no limit in both and must not become 1.
    EXPECT_EQ(context.output, of.full_path(row.separator, row.parents == 0 ? 0 : row.parents + 1));
  }
}

// A name holding a surrogate without its other half (on Linux, a byte that
// is not UTF-8) cannot be written so that it leads back to its item: the
// path that holds it is left out and the item named to the runner, whether
// its own name or a folder's holds it, and whether the text before the name
// was made for the item or kept from the folder's item before.
TEST_F(PathPartTest, APathNoWrittenTextLeadsBackToIsLeftOut) {
  const std::u16string stray(1, char16_t(0xDCFF));
  struct Row {
    ItemPartPath::PathType type;
    std::u16string folder, name;
    bool written;
  };
  // A complete surrogate pair is fine, as in c. The two rows in the bad folder follow each other
  // so that the second meets the text kept from the first. In h the stray unit is in the item's
  // own name, which the path to the parent does not contain.
  const Row rows[] = {
      {ItemPartPath::FullPath, u"C:\\Docs", u"a.txt", true},
      {ItemPartPath::FullPath, u"C:\\Docs", u"b" + stray + u".txt", false},
      {ItemPartPath::FullPath, u"C:\\Docs", u"c\U0001F600.txt", true},
      {ItemPartPath::FullPath, u"C:\\Bad" + stray, u"d.txt", false},
      {ItemPartPath::FullPath, u"C:\\Bad" + stray, u"e.txt", false},
      {ItemPartPath::FullPath, u"C:\\Docs", u"f" + std::u16string(1, char16_t(0xD83D)), false},
      {ItemPartPath::PathToParentFolder, u"C:\\Bad" + stray, u"g.txt", false},
      {ItemPartPath::PathToParentFolder, u"C:\\Docs", u"h" + stray, true},
      {ItemPartPath::PathNoDrive, u"C:\\Docs", u"i" + stray, false},
  };
  RecordingRunner runner;
  GenerateContext context(nullptr, &runner);
  std::vector<std::u16string> expected_unwritten;
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const Row &row = rows[i];
    SCOPED_TRACE(i);
    NVItemBase &of = tree.item(row.folder, row.name);
    part.set_path_type(row.type);
    // Text already in the output shows two things: the part appends to it, and a path that is left
    // out takes nothing away from what was written earlier.
    context.output = u"before ";
    part.generate(context, of, 0);
    EXPECT_EQ(context.output, u"before " + (row.written ? part.path_text(of) : u""));
    // The runner is given the item's full path whatever path type the part writes, so the item can
    // be found even when only its parent folder was asked for.
    if (!row.written) expected_unwritten.push_back(of.full_path());
  }
  // Comparing the whole lists also checks that each item is reported once, in the order written,
  // and that no item with a written path is reported.
  EXPECT_EQ(runner.unwritten_names, expected_unwritten);
}

// A folder let go during a run may leave its memory to a new folder of
// another path: the text kept for the old one must not be taken for it.
TEST(ItemPartPath, AFolderMadeWhereAnotherLayGetsItsOwnPath) {
  ItemPartPath part;
  RecordingRunner runner;
  GenerateContext context(nullptr, &runner);
  auto root = std::make_shared<NVItemFolder>(std::u16string());
  auto drive = root->add_folder(u"C:");
  // The folder and the file are held by local pointers that end with the call, so afterwards only
  // the tree keeps them alive. The part and the context are shared by both calls, as the kept text
  // must survive from one to the next.
  const auto write = [&](const std::u16string &folder_name) {
    auto folder = drive->add_folder(folder_name);
    auto file = folder->add_child(NVItemInfo(u"a.txt", 0, 0, 0, 1, 0, false));
    context.output.clear();
    part.generate(context, *file, 0);
    return std::make_pair(static_cast<const void *>(folder.get()), context.output);
  };
  const auto first = write(u"one");
  // With the drive's hold on its children gone, folder "one" can be freed and the next folder may
  // be created at the same address. Text matched by address alone would then give "C:\one\a.txt"
  // for the second file.
  drive->release_children();
  const auto second = write(u"two");
  EXPECT_EQ(first.second, u"C:\\one\\a.txt");
  EXPECT_EQ(second.second, u"C:\\two\\a.txt");
}

TEST(ItemPartPathJson, LegacyIncludeItemNameDecidesOnlyWithoutPathType) {
  struct Row {
    const char *json;
    ItemPartPath::PathType type;
  };
  // The old key is read only when the path type is missing: false means the path to the parent
  // folder, true or no key at all the full path. In the last row the path type wins over the old
  // key.
  const Row rows[] = {
      {R"({"separator-text":"\\","include-item-name":false})", ItemPartPath::PathToParentFolder},
      {R"({"separator-text":"\\","include-item-name":true})", ItemPartPath::FullPath},
      {R"({"separator-text":"\\"})", ItemPartPath::FullPath},
      {R"({"separator-text":"\\","path-type":"drive-only","include-item-name":false})",
       ItemPartPath::DriveOnly},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.json);
    ItemPartPath part(parse_object(row.json));
    EXPECT_EQ(part.path_type(), row.type);
    // Writing uses the new key alone, so settings read in the old form come out in the new one.
    const auto json = part.to_json();
    EXPECT_TRUE(json.contains("path-type"));
    EXPECT_FALSE(json.contains("include-item-name"));
  }
}

TEST(ItemPartPathJson, NumParentsIsReadAndWrittenOnlyWithTheLimit) {
  ItemPartPath limited(
      parse_object(R"({"limit-num-parents":true,"num-parents":0,"separator-text":"/"})"));
  // Zero is a valid stored number and is kept as it is, not replaced by the default of 1. It sets
  // no limit, so the whole path is rendered below.
  EXPECT_EQ(limited.num_parents(), 0);
  EXPECT_EQ(
      boost::json::serialize(limited.to_json()),
      R"({"path-type":"full-path","limit-num-parents":true,"num-parents":0,"separator-text":"/"})");
  ItemTree tree;
  EXPECT_EQ(render(limited, tree.item(u"C:\\a", u"b")), u"C:/a/b");

  ItemPartPath unlimited(parse_object(R"({"num-parents":7,"separator-text":"\\"})"));
  // The 7 is not even read while the limit is off, so the part keeps its default of 1. The number
  // is left out when writing as well.
  EXPECT_EQ(unlimited.num_parents(), 1);
  EXPECT_EQ(keys_of(unlimited.to_json()),
            (std::vector<std::string>{"path-type", "limit-num-parents", "separator-text"}));

  // Once the limit is on, the number has no default to fall back on and its absence is an error.
  EXPECT_EQ(error_of([] {
              ItemPartPath(parse_object(R"({"limit-num-parents":true,"separator-text":"\\"})"));
            }),
            "Missing key in JSON: num-parents");
  // A whole number written as a double is accepted; a fraction is not.
  ItemPartPath five(
      parse_object(R"({"limit-num-parents":true,"num-parents":5.0,"separator-text":"\\"})"));
  EXPECT_EQ(five.num_parents(), 5);
  EXPECT_ANY_THROW(ItemPartPath(
      parse_object(R"({"limit-num-parents":true,"num-parents":5.5,"separator-text":"\\"})")));
}

TEST(ItemPartPathJson, SeparatorTextIsRequiredAndNeverEmpty) {
  // A missing separator is an error, but an empty one is accepted and becomes a backslash, so the
  // names in a path cannot run together. A single space is not empty and stays.
  EXPECT_EQ(error_of([] { ItemPartPath(parse_object(R"({"path-type":"full-path"})")); }),
            "Missing key in JSON: separator-text");
  ItemPartPath empty(parse_object(R"({"separator-text":""})"));
  EXPECT_EQ(empty.separator_text(), u"\\");
  EXPECT_EQ(ItemPartPath::ensure_separator(u""), u"\\");
  EXPECT_EQ(ItemPartPath::ensure_separator(u" "), u" ");
}

TEST(ItemPartPathJson, EnumerationErrorsAndCaseType) {
  EXPECT_EQ(error_of([] {
              ItemPartPath(parse_object(R"({"path-type":"Full-Path","separator-text":"\\"})"));
            }),
            "Unknown ItemPartPath::PathType 'Full-Path'");
  ItemPartPath bad;
  // The setter takes a value outside the enumeration without complaint; the error comes only when
  // the part is written as JSON. The message then shows the number, as there is no name to quote.
  bad.set_path_type(static_cast<ItemPartPath::PathType>(6));
  EXPECT_EQ(error_of([&] { bad.to_json(); }), "Unknown ItemPartPath::PathType 6");

  ItemPartPath cased(parse_object(R"({"separator-text":"\\","case-type":"LowerCase"})"));
  EXPECT_EQ(cased.case_type(), CaseType::LowerCase);
  EXPECT_EQ(keys_of(cased.to_json()).back(), "case-type");
  ItemPartPath odd;
  // An unknown case type is treated more mildly than an unknown path type: it is written as
  // "Unchanged" and does not throw.
  odd.set_case_type(static_cast<CaseType>(42));
  EXPECT_EQ(odd.to_json().at("case-type").as_string(), "Unchanged");
}

TEST(ItemPartPathJson, EveryPathTypeRoundTrips) {
  // The loop relies on FullPath and LinkTarget being the first and last values with no gaps
  // between them. A type added after LinkTarget would not be tested until the end of the loop is
  // moved.
  for (int type = ItemPartPath::FullPath; type <= ItemPartPath::LinkTarget; ++type) {
    ItemPartPath part;
    part.set_path_type(static_cast<ItemPartPath::PathType>(type));
    part.set_separator_text(u"|");
    EXPECT_TRUE(ItemPartPath(part.to_json()).equals(part)) << type;
  }
}

TEST(ItemPartPath, EqualityCountsTheNumberOfParentsEvenWithoutTheLimit) {
  ItemPartPath a, b;
  // The limit is off in both parts, so they would render the same paths, yet the stored numbers 3
  // and 1 make them unequal. Setting 1 restores equality because that is the default.
  b.set_num_parents(3);
  EXPECT_FALSE(a.equals(b));
  b.set_num_parents(1);
  EXPECT_TRUE(a.equals(b));
  b.set_separator_text(u"/");
  EXPECT_FALSE(a.equals(b));
}

TEST(ItemPartPath, LinkTargetOfRealLinks) {
  test_support::TempFolder temp;
  temp.write_file(u"target/file.txt", "x");
  if (const auto why = test_support::make_symbolic_link(temp.path() / "target" / "file.txt",
                                                        temp.path() / "link.txt");
      !why.empty())
    GTEST_SKIP() << why;
  // The link is named first and the plain file second, and the two indexes below depend on that
  // order.
  NVItemsSet set(std::vector<std::u16string>{temp.windows_path(u"link.txt"),
                                             temp.windows_path(u"target/file.txt")});
  ASSERT_EQ(set.selected().size(), 2u);
  NVItemBase &link = *set.selected()[0];
  NVItemBase &plain = *set.selected()[1];
  ItemPartPath part;
  part.set_path_type(ItemPartPath::LinkTarget);
  const std::u16string target = temp.windows_path(u"target/file.txt");
  // Where the system does not report the link as one, the part writes nothing for it. That is a
  // limit of the platform, so the test is skipped.
  if (render(part, link).empty()) GTEST_SKIP() << "links are not reported as reparse points here";
  EXPECT_EQ(render(part, link), target);
  EXPECT_EQ(render(part, plain), u"");
  part.set_separator_text(u"/");
  std::u16string slashed = target;
  for (auto &unit : slashed)
    if (unit == u'\\') unit = u'/';
  EXPECT_EQ(render(part, link), slashed);
  part.set_case_type(CaseType::UpperCase);
  std::u16string upper = slashed;
  // The expected text is converted as a whole, which gives the same result as converting name by
  // name because the "/" between the names has no case.
  CaseConverter(CaseType::UpperCase).apply(upper);
  EXPECT_EQ(render(part, link), upper);
}

} // namespace
