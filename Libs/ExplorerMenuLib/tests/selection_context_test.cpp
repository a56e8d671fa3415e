// Invocation contexts: the time-bounded classification, its cache, and paths
// from shell item arrays.
#include "Libs/ExplorerMenuLib/NVExplorerCommandContext.h"

#include <map>

#include <gtest/gtest.h>

#include "Libs/ExplorerMenuLib/tests/shell_fakes.h"
#include "core/tests/test_support.h"

namespace {

using shell_fakes::FakeShellItem;
using shell_fakes::FakeShellItemArray;

// Checks how a selection is examined: which kinds of items it holds, which paths pass a test, and
// how little work that takes. A fake file system serves as both attribute source and clock, so the
// time limit is tested without waiting, and its query count shows how far a walk went. The same
// rules are checked on plain path lists and on shell item arrays, first in the one-shot functions
// and then in the selection objects that remember their progress between questions. The last tests
// cover the contexts that cache those answers, one of them on real files.
constexpr DWORD kFile = FILE_ATTRIBUTE_NORMAL;
constexpr DWORD kFolder = FILE_ATTRIBUTE_DIRECTORY;
constexpr DWORD kLinkFolder = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
constexpr DWORD kMissing = INVALID_FILE_ATTRIBUTES;

// A file system of attributes by path and a clock that each attribute query
// moves on by `cost_ms`; it counts the queries.
struct FakeFileSystem {
  std::map<std::u16string, DWORD> attributes;
  ULONGLONG cost_ms = 0;
  ULONGLONG now = 1000;
  int queries = 0;

  // Both functions capture `this`, so the object must stay where it is and outlive each probe made
  // from it. The clock moves before the attributes are returned: with a cost of 100, the first
  // query ends at 1100.
  SelectionProbe probe() {
    return {[this](const std::u16string &path) {
              ++queries;
              now += cost_ms;
              const auto found = attributes.find(path);
              return found == attributes.end() ? kMissing : found->second;
            },
            [this] { return now; }};
  }
};

// Gives C:\sel\a, C:\sel\b and so on; the index has to stay below 26 to remain a letter.
std::u16string item_path(int i) {
  return u"C:\\sel\\" + std::u16string(1, u'a' + i);
}

struct BudgetCase {
  const char *name;
  int items;
  ULONGLONG cost_ms;
  int expected_examined;
};

class ClassificationBudget : public testing::TestWithParam<BudgetCase> {};

// Two conditions must both hold before a walk is cut short: eight items have been seen and half a
// second has passed. At 100 ms an item the time is up after five, but the walk goes on to eight.
// At 50 ms it is up after ten, so ten are read. Five items of 400 ms are all read, because the
// first eight are not subject to the limit.
TEST_P(ClassificationBudget, ExaminesTheFirstEightThenStopsAfterHalfASecond) {
  const BudgetCase &c = GetParam();
  FakeFileSystem fs;
  fs.cost_ms = c.cost_ms;
  std::vector<std::u16string> paths;
  for (int i = 0; i < c.items; ++i) {
    paths.push_back(item_path(i));
    fs.attributes[paths.back()] = kFile;
  }
  // A folder at the end is only seen when the walk gets there.
  fs.attributes[paths.back()] = kFolder;
  const SelectionProbe probe = fs.probe();

  const SelectionKinds kinds = classify_path_list(paths, probe);
  EXPECT_EQ(fs.queries, c.expected_examined);
  EXPECT_TRUE(kinds.has_files);
  // The only folder is the last item, so it is found exactly when the walk reached the end.
  EXPECT_EQ(kinds.has_folders, c.expected_examined == c.items);
}

INSTANTIATE_TEST_SUITE_P(Cases, ClassificationBudget,
                         testing::Values(BudgetCase{"TwentySlowItems", 20, 100, 8},
                                         BudgetCase{"TwentyFastItems", 20, 1, 20},
                                         BudgetCase{"BudgetEndsMidWalk", 20, 50, 10},
                                         BudgetCase{"FewSlowItemsAllSeen", 5, 400, 5}),
                         [](const testing::TestParamInfo<BudgetCase> &info) {
                           return info.param.name;
                         });

// Runs the slow and the fast case through shell items. Only the number of queries matters here, so
// the returned kinds are not used.
TEST(Classification, ShellArrayFollowsTheSameBudget) {
  for (const auto &[cost, expected] : {std::pair<ULONGLONG, int>{100, 8}, {1, 20}}) {
    FakeFileSystem fs;
    fs.cost_ms = cost;
    std::vector<ComPtr<IShellItem>> items;
    for (int i = 0; i < 20; ++i) {
      const std::u16string path = item_path(i);
      fs.attributes[path] = kFile;
      items.push_back(FakeShellItem::make(std::wstring(path.begin(), path.end())));
    }
    const SelectionProbe probe = fs.probe();
    auto array = FakeShellItemArray::make(std::move(items));
    classify_paths(array.get(), probe);
    EXPECT_EQ(fs.queries, expected) << "cost " << cost;
  }
}

// The linked folder gives two kinds at once, folder and reparse point, and the file after it gives
// the third. Nothing more can be learned, so the last two paths are not queried.
TEST(Classification, StopsOnceAllThreeKindsAreFound) {
  FakeFileSystem fs;
  const std::vector<std::u16string> paths = {u"C:\\link", u"C:\\file", u"C:\\more", u"C:\\x"};
  fs.attributes = {
      {paths[0], kLinkFolder}, {paths[1], kFile}, {paths[2], kFile}, {paths[3], kFile}};
  const SelectionProbe probe = fs.probe();
  const SelectionKinds kinds = classify_path_list(paths, probe);
  EXPECT_EQ(fs.queries, 2);
  EXPECT_EQ(kinds, (SelectionKinds{true, true, true}));

  std::vector<ComPtr<IShellItem>> items;
  for (const auto &path : paths)
    items.push_back(FakeShellItem::make(std::wstring(path.begin(), path.end())));
  auto array = FakeShellItemArray::make(std::move(items));
  // Set back to zero so that the next count belongs to the array walk alone.
  fs.queries = 0;
  EXPECT_EQ(classify_paths(array.get(), probe), (SelectionKinds{true, true, true}));
  EXPECT_EQ(fs.queries, 2);
}

// The expected values stand in the order files, folders, reparse points. Whatever lacks the
// directory bit counts as a file, also when it is a reparse point. INVALID_FILE_ATTRIBUTES has all
// bits set, so it must be recognised before single bits are tested, or a missing path would report
// folders and reparse points.
TEST(Classification, KindsOfSingleItems) {
  struct Case {
    DWORD attributes;
    SelectionKinds expected;
  };
  const Case cases[] = {
      {kFile, {true, false, false}},
      {kFolder, {false, true, false}},
      {kLinkFolder, {false, true, true}},
      {FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_ARCHIVE, {true, false, true}},
      {kMissing, {false, false, false}},
  };
  for (const Case &c : cases) {
    FakeFileSystem fs;
    fs.attributes[u"C:\\item"] = c.attributes;
    const SelectionProbe probe = fs.probe();
    EXPECT_EQ(classify_path_list({u"C:\\item"}, probe), c.expected) << c.attributes;
  }
}

// The eight virtual items take 800 ms without one attribute query. They still use up the first
// eight, so the walk ends before the folder behind them. If only queried items counted, the folder
// would be found.
TEST(Classification, ItemsWithoutPathAndMissingPathsCountTowardTheFirstEight) {
  FakeFileSystem fs;
  fs.cost_ms = 100;
  std::vector<ComPtr<IShellItem>> items;
  // Eight virtual items cost time in the shell but are never examined.
  for (int i = 0; i < 8; ++i)
    items.push_back(FakeShellItem::make(std::nullopt, [&fs] { fs.now += 100; }));
  items.push_back(FakeShellItem::make(L"C:\\late-folder"));
  fs.attributes[u"C:\\late-folder"] = kFolder;
  const SelectionProbe probe = fs.probe();
  auto array = FakeShellItemArray::make(std::move(items));
  EXPECT_EQ(classify_paths(array.get(), probe), SelectionKinds{});
  EXPECT_EQ(fs.queries, 0);

  // Missing paths are queried, record nothing, and count.
  FakeFileSystem missing;
  missing.cost_ms = 100;
  std::vector<std::u16string> paths;
  for (int i = 0; i < 8; ++i)
    paths.push_back(item_path(i));
  paths.push_back(u"C:\\late-folder");
  missing.attributes[u"C:\\late-folder"] = kFolder;
  const SelectionProbe missing_probe = missing.probe();
  // Eight missing paths at 100 ms also use up the guaranteed part and the time, so the folder in
  // ninth place is not read.
  EXPECT_EQ(classify_path_list(paths, missing_probe), SelectionKinds{});
  EXPECT_EQ(missing.queries, 8);
}

// A null array, an array without items and an empty list must all come back as no kinds, without
// an error.
TEST(Classification, NullOrEmptyArraysFindNothing) {
  FakeFileSystem fs;
  const SelectionProbe probe = fs.probe();
  EXPECT_EQ(classify_paths(nullptr, probe), SelectionKinds{});
  auto empty = FakeShellItemArray::make({});
  EXPECT_EQ(classify_paths(empty.get(), probe), SelectionKinds{});
  EXPECT_EQ(classify_path_list({}, probe), SelectionKinds{});
}

// Paths keep the order of the array, with virtual items leaving no gap. Removing the prefix has
// two forms: \\?\C:\long becomes C:\long, while \\?\UNC\server becomes \\server, since a network
// path needs its two leading backslashes back.
TEST(ShellItemsToPaths, LeavesOutVirtualItemsAndTheLongPathPrefix) {
  std::vector<ComPtr<IShellItem>> items;
  items.push_back(FakeShellItem::make(L"C:\\a.txt"));
  items.push_back(FakeShellItem::make(std::nullopt));
  items.push_back(FakeShellItem::make(L"\\\\?\\C:\\long\\b.txt"));
  items.push_back(FakeShellItem::make(L"\\\\?\\UNC\\server\\share\\c"));
  auto array = FakeShellItemArray::make(std::move(items));
  EXPECT_EQ(
      shell_items_to_paths(array.get()),
      (std::vector<std::u16string>{u"C:\\a.txt", u"C:\\long\\b.txt", u"\\\\server\\share\\c"}));

  std::vector<ComPtr<IShellItem>> virtual_only;
  virtual_only.push_back(FakeShellItem::make(std::nullopt));
  virtual_only.push_back(FakeShellItem::make(std::nullopt));
  auto virtual_array = FakeShellItemArray::make(std::move(virtual_only));
  EXPECT_TRUE(shell_items_to_paths(virtual_array.get()).empty());
  EXPECT_TRUE(shell_items_to_paths(nullptr).empty());
}

// A list selection over `attributes`, in that order, on the fake file system.
struct ListFixture {
  // Item i gets the path item_path(i) and the attributes kinds[i], so the position in the list
  // decides when a walk meets it.
  explicit ListFixture(const std::vector<DWORD> &kinds, ULONGLONG cost_ms = 0) {
    fs.cost_ms = cost_ms;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
      paths.push_back(item_path(static_cast<int>(i)));
      fs.attributes[paths.back()] = kinds[i];
    }
  }
  // The selection gets a copy of the paths, so later changes to `paths` do not reach it, while
  // changes to `fs` do, through the probe. The probe points into this fixture, which must
  // therefore outlive the selection.
  PathListSelection selection() {
    probe = fs.probe();
    return PathListSelection(std::make_shared<const std::vector<std::u16string>>(paths), probe);
  }
  FakeFileSystem fs;
  std::vector<std::u16string> paths;
  SelectionProbe probe;
};

// The walk is resumed, not restarted. The first item answers the question about files, the folder
// is the fourth item, and only the question about reparse points has to read on to the sixth.
TEST(SelectedItems, WalksOnlyAsFarAsTheQuestionNeeds) {
  ListFixture f({kFile, kFile, kFile, kFolder, kFile, kFile});
  PathListSelection selection = f.selection();
  EXPECT_TRUE(selection.has(SelectionKind::files));
  EXPECT_EQ(f.fs.queries, 1);
  EXPECT_TRUE(selection.has(SelectionKind::folders));
  EXPECT_EQ(f.fs.queries, 4);
  EXPECT_TRUE(selection.has(SelectionKind::files));
  EXPECT_EQ(f.fs.queries, 4) << "known kinds are answered from what was seen";
  EXPECT_FALSE(selection.has(SelectionKind::reparse_points));
  EXPECT_EQ(f.fs.queries, 6) << "each item is read once";
  EXPECT_EQ(selection.kinds(), (SelectionKinds{true, true, false}));
  EXPECT_EQ(f.fs.queries, 6);
}

// If the second question began a new count of eight, it would read the second to the ninth item
// and the total would be nine queries instead of eight.
TEST(SelectedItems, TheBudgetCountsTheStepsOfOneWalkTogether) {
  // Items of 100 ms: the first question finds a file at once; the second walks
  // on, and the walk ends after the 8th item as a single walk would.
  ListFixture f(std::vector<DWORD>(20, kFile), 100);
  f.fs.attributes[f.paths.back()] = kFolder;
  PathListSelection selection = f.selection();
  EXPECT_TRUE(selection.has(SelectionKind::files));
  // Time between the questions is not the walk's.
  f.fs.now += 10'000;
  // False here means not found within the budget: the folder is the twentieth item and was not
  // read.
  EXPECT_FALSE(selection.has(SelectionKind::folders));
  EXPECT_EQ(f.fs.queries, 8);
  EXPECT_FALSE(selection.has(SelectionKind::reparse_points));
  EXPECT_EQ(f.fs.queries, 8) << "a walk that ran out of time stays over";
}

// The test function gets each path in list order together with whether it is a folder, and is not
// called again once it has returned true.
TEST(SelectedItems, SearchStopsAtTheFirstPathThatPasses) {
  ListFixture f({kFile, kFolder, kFile, kFile});
  PathListSelection selection = f.selection();
  std::vector<std::pair<std::u16string, bool>> tested;
  const PathTest folder_only = [&](const std::u16string &path, bool is_folder) {
    tested.emplace_back(path, is_folder);
    return is_folder;
  };
  EXPECT_EQ(selection.search(folder_only), PathSearch::found);
  EXPECT_EQ(tested, (std::vector<std::pair<std::u16string, bool>>{{f.paths[0], false},
                                                                  {f.paths[1], true}}));
  EXPECT_EQ(f.fs.queries, 2);
  // The classification reads no item twice.
  EXPECT_TRUE(selection.has(SelectionKind::folders));
  EXPECT_EQ(f.fs.queries, 2);
  tested.clear();
  // Records every call but never passes, so this search runs through all four paths. The first two
  // take their folder flag from the earlier walk, and only the last two need a query, which gives
  // four in all.
  EXPECT_EQ(selection.search([&](const std::u16string &path, bool is_folder) {
    return folder_only(path, is_folder) && false;
  }),
            PathSearch::not_found);
  EXPECT_EQ(tested.size(), 4u);
  EXPECT_EQ(f.fs.queries, 4);
}

// out_of_time is reported only when untested paths remain, so a caller can tell "no match" from
// "not known". Twenty items of 50 ms stop after ten with the rest unknown, while a list of just
// ten such items has been fully tested and gives not_found.
TEST(SelectedItems, SearchOutOfTimeAfterTheFirstEight) {
  struct Case {
    const char *name;
    std::size_t items;
    ULONGLONG cost_ms;
    std::size_t expected_tested;
    PathSearch expected;
  };
  const Case cases[] = {
      {"slow items", 20, 100, 8, PathSearch::out_of_time},
      {"fast items", 20, 1, 20, PathSearch::not_found},
      {"budget ends mid-list", 20, 50, 10, PathSearch::out_of_time},
      // Every path was tested: the answer is known, the time it took is not the point.
      {"exactly eight slow items", 8, 100, 8, PathSearch::not_found},
      {"budget ends on the last path", 10, 50, 10, PathSearch::not_found},
  };
  for (const Case &c : cases) {
    ListFixture f(std::vector<DWORD>(c.items, kFile), c.cost_ms);
    PathListSelection selection = f.selection();
    std::size_t tested = 0;
    EXPECT_EQ(selection.search([&](const std::u16string &, bool) {
      ++tested;
      return false;
    }),
              c.expected)
        << c.name;
    EXPECT_EQ(tested, c.expected_tested) << c.name;
  }
}

// The result of a search is kept under its key, so the second call with the same key returns it
// without testing a path. A caller must therefore use one key for one question only, or it gets
// the answer to another.
TEST(SelectedItems, AKeyedSearchRunsOncePerSelection) {
  ListFixture f({kFile, kFile, kFile});
  PathListSelection selection = f.selection();
  int tested = 0;
  const PathTest never = [&](const std::u16string &, bool) {
    ++tested;
    return false;
  };
  // The address is the key, not the value: `key` and `other` both hold 0 and still name different
  // searches.
  const int key = 0;
  EXPECT_EQ(selection.search(never, &key), PathSearch::not_found);
  EXPECT_EQ(selection.search(never, &key), PathSearch::not_found);
  EXPECT_EQ(tested, 3);
  // Another key is another search.
  const int other = 0;
  EXPECT_EQ(selection.search([](const std::u16string &, bool) { return true; }, &other),
            PathSearch::found);
}

// Shell items that count their conversions, over the fake file system: an item
// of each kind given, or a virtual one.
struct CountedItems {
  // Fills `fs` as a side effect while it builds the paths. An empty kind becomes an item without a
  // path but keeps its index, so the item after it still gets the letter of its position.
  static std::vector<std::optional<std::wstring>>
  paths_of(const std::vector<std::optional<DWORD>> &kinds, FakeFileSystem &fs) {
    std::vector<std::optional<std::wstring>> paths;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
      if (!kinds[i]) {
        paths.emplace_back();
        continue;
      }
      const std::u16string path = item_path(static_cast<int>(i));
      fs.attributes[path] = *kinds[i];
      paths.emplace_back(std::wstring(path.begin(), path.end()));
    }
    return paths;
  }
  explicit CountedItems(const std::vector<std::optional<DWORD>> &kinds)
      : items(paths_of(kinds, fs)), probe(fs.probe()) {}

  // Must be declared before `items` and `probe`: members are initialised in this order, and
  // paths_of already writes to the file system while `items` is being built.
  FakeFileSystem fs;
  shell_fakes::CountingItems items;
  SelectionProbe probe;
};

// Reading an item has two costs, its conversion to a path and its attribute query, and neither may
// be paid twice. The vector shows the conversions per item after each question, so it also shows
// where the walk stopped.
TEST(ShellItemSelection, ConvertsEachItemOnceAndOnlyWhenAsked) {
  CountedItems counted({kFile, std::nullopt, kFolder, kFile, kFile, kFile});
  shell_fakes::CountingItems &items = counted.items;
  ShellItemSelection selection(items.array.get(), counted.probe);
  EXPECT_EQ(selection.item_count(), 6u);
  EXPECT_EQ(items.enumerations(), 0) << "the count needs no item";
  EXPECT_TRUE(selection.has(SelectionKind::files));
  EXPECT_EQ(items.conversions, (std::vector<int>{1, 0, 0, 0, 0, 0}));
  // The folder is the third item, so the walk also converts the virtual second one to learn that
  // it has no path. The test function is not called for that item.
  EXPECT_EQ(selection.search([](const std::u16string &, bool is_folder) { return is_folder; }),
            PathSearch::found);
  EXPECT_EQ(items.conversions, (std::vector<int>{1, 1, 1, 0, 0, 0}));
  EXPECT_TRUE(selection.has(SelectionKind::folders));
  // Asking for all paths converts the three items left over and skips the virtual one, so
  // item_path(1) is absent.
  EXPECT_EQ(selection.paths(),
            (std::vector<std::u16string>{item_path(0), item_path(2), item_path(3), item_path(4),
                                         item_path(5)}));
  EXPECT_FALSE(selection.has(SelectionKind::reparse_points));
  EXPECT_EQ(items.conversions, (std::vector<int>(6, 1)));
  EXPECT_EQ(items.enumerations(), 1);
  // Six items but five queries, since the virtual item has no path to ask about.
  EXPECT_EQ(counted.fs.queries, 5) << "one attribute read per path";
}

// Counts how often the accessors make it classify.
class CountingContext final : public NVExplorerCommandContext {
public:
  int classified = 0;
  const std::vector<std::u16string> &paths() override { return paths_; }
  HWND owner_window() override { return nullptr; }
  std::size_t item_count() override { return 0; }
  bool is_background() override { return false; }

protected:
  // Called by the base class when a kind is first asked for. The values differ between files and
  // the other two, so an accessor that reads the wrong field is noticed.
  SelectionKinds classify_selection() override {
    ++classified;
    return {false, true, true};
  }

private:
  std::vector<std::u16string> paths_;
};

// has_files is asked twice because its answer is false: the cache has to remember that it was
// filled, and must not take a false answer for a missing one.
TEST(NVExplorerCommandContext, ClassifiesOnceForAllThreeQuestions) {
  CountingContext context;
  EXPECT_FALSE(context.has_files());
  EXPECT_TRUE(context.has_folders());
  EXPECT_TRUE(context.has_reparse_points());
  EXPECT_FALSE(context.has_files());
  EXPECT_EQ(context.classified, 1);
}

// The cache has three states. Empty means nobody has looked yet, which must stay distinct from a
// stored false; a later set replaces the earlier value.
TEST(NVExplorerCommandContext, ClipboardCacheStartsEmpty) {
  CountingContext context;
  EXPECT_FALSE(context.clipboard_holds_file_name_cache().has_value());
  context.set_clipboard_holds_file_name_cache(true);
  EXPECT_EQ(context.clipboard_holds_file_name_cache(), std::optional<bool>(true));
  context.set_clipboard_holds_file_name_cache(false);
  EXPECT_EQ(context.clipboard_holds_file_name_cache(), std::optional<bool>(false));
}

// Uses a real temporary folder, so the attributes come from the system and not from the fake. The
// window handle is made up and only handed back.
TEST(NVExplorerCommandContextDirect, ClassifiesRealFilesAndFolders) {
  test_support::TempFolder folder;
  folder.write_file(u"one.txt", "x");
  const std::u16string file = folder.windows_path(u"one.txt");
  const std::u16string missing = folder.windows_path(u"gone");
  const HWND owner = reinterpret_cast<HWND>(0x1234);

  NVExplorerCommandContextDirect one_file(owner, {file}, false);
  EXPECT_EQ(one_file.item_count(), 1u);
  EXPECT_EQ(one_file.owner_window(), owner);
  EXPECT_FALSE(one_file.is_background());
  EXPECT_EQ(one_file.paths(), std::vector<std::u16string>{file});
  EXPECT_TRUE(one_file.has_files());
  EXPECT_FALSE(one_file.has_folders());
  EXPECT_FALSE(one_file.has_reparse_points());

  // The missing path stands first to show that it adds no kind and does not end the walk. The
  // background flag is what the caller passed, not something worked out from the paths.
  NVExplorerCommandContextDirect mixed(owner, {missing, folder.windows_path(), file}, true);
  EXPECT_TRUE(mixed.is_background());
  EXPECT_TRUE(mixed.has_files());
  EXPECT_TRUE(mixed.has_folders());
  EXPECT_FALSE(mixed.has_reparse_points());
}

} // namespace
