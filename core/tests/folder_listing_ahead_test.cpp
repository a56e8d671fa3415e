// Folder expansion that lists subfolders ahead on worker threads must give
// the same files, in the same order, with the same progress reports and abort
// points as a walk that lists each folder itself when it reaches it.
#include "core/item_filter.h"
#include "core/items_set.h"
#include "core/pelorin_runner.h"
#include "core/tests/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using test_support::TempFolder;

class RecordingRunner : public PelorinRunner {
public:
  std::function<bool()> abort_test = [] { return false; };
  std::vector<std::u16string> scanned;
  bool aborted() override { return abort_test(); }
  void scanning_folder(const std::u16string &path) override { scanned.push_back(path); }
  void status(const std::u16string &) override {}
};

std::vector<std::u16string> paths_of(const NVItemsSet::ItemList &items) {
  std::vector<std::u16string> paths;
  for (const auto &item : items)
    paths.push_back(item->full_path());
  return paths;
}

// The walk without listing ahead: each selected folder's files collected one
// folder at a time on this thread.
NVItemsSet::ItemList walk_in_place(NVItemsSet &set, std::int32_t max_depth, PelorinRunner &runner,
                                   ItemFilter *filter) {
  NVItemsSet::ItemList result;
  for (const auto &item : set.selected()) {
    if (item->is_folder())
      set.collect_folder_files(result, static_cast<NVItemFolder &>(*item), 1, max_depth, runner,
                               filter);
    else
      result.push_back(item);
    if (runner.aborted()) break;
  }
  return result;
}

// Many more folders than hardware threads, nested, with files between them,
// names whose case and digits test the name order, and empty folders. Each
// test runs with the processors the walk counts on as the parameter: the
// process's own (0), one (the walk lists every folder itself) and several
// (workers list ahead, however many processors the machine has).
class ManyFolders : public ::testing::TestWithParam<unsigned> {
protected:
  void SetUp() override {
    NVItemsSet::set_walk_processors(GetParam());
    for (int i = 0; i < 40; ++i) {
      const std::u16string top = u"tree/" + std::u16string(i % 3 ? u"d" : u"D") + number(i);
      temp.make_folder(top);
      for (int j = 0; j < i % 5; ++j) {
        temp.write_file(top + u"/f" + number(j) + u".txt");
        temp.write_file(top + u"/sub" + number(j) + u"/g.txt");
      }
    }
    temp.write_file(u"tree/top.txt");
  }
  void TearDown() override { NVItemsSet::set_walk_processors(0); }

  static std::u16string number(int value) {
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
  }

  TempFolder temp;
};

TEST_P(ManyFolders, SameFilesOrderAndProgressAsListingInPlace) {
  struct Case {
    const char *label;
    std::int32_t depth;
    std::u16string pattern;
    ItemFilter::FilterAction action;
  };
  const Case cases[] = {
      {"unlimited", 0, u"", ItemFilter::FilterAction::Include},
      {"depth 2", 2, u"", ItemFilter::FilterAction::Include},
      {"include d1*", 0, u"d1*", ItemFilter::FilterAction::Include},
      {"exclude sub1", 0, u"sub1", ItemFilter::FilterAction::Exclude},
  };
  for (const auto &c : cases) {
    ItemFilter filter(ItemFilter::FilterMode::Wildcard, c.action, c.pattern);
    ItemFilter *used = c.pattern.empty() ? nullptr : &filter;
    NVItemsSet reference_set(temp.windows_path(u"tree"));
    RecordingRunner reference_runner;
    const auto expected = paths_of(walk_in_place(reference_set, c.depth, reference_runner, used));
    ASSERT_FALSE(expected.empty()) << c.label;

    NVItemsSet set(temp.windows_path(u"tree"));
    RecordingRunner runner;
    EXPECT_EQ(paths_of(set.expand_folders(c.depth, runner, used)), expected) << c.label;
    EXPECT_EQ(runner.scanned, reference_runner.scanned) << c.label;
  }
}

// A walk that lets each listing go once it leaves the folder (freed by the
// worker that made it) hands out the same files, and lists everything again
// the next time; files kept past their visit keep their names.
TEST_P(ManyFolders, ListingsLetGoGiveTheSameFilesEveryTime) {
  NVItemsSet reference_set(temp.windows_path(u"tree"));
  RecordingRunner reference_runner;
  const auto expected = paths_of(walk_in_place(reference_set, 0, reference_runner, nullptr));

  NVItemsSet set(temp.windows_path(u"tree"));
  set.set_keeps_listings(false);
  NVItemsSet::ItemList kept;
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE(run);
    RecordingRunner runner;
    std::vector<std::u16string> visited;
    set.expand_folders(0, runner, nullptr, [&](const std::shared_ptr<NVItemBase> &item) {
      visited.push_back(item->full_path());
      if (visited.size() % 3 == 0) kept.push_back(item);
    });
    EXPECT_EQ(visited, expected);
    EXPECT_EQ(runner.scanned, reference_runner.scanned);
    EXPECT_FALSE(static_cast<NVItemFolder &>(*set.selected().front()).is_loaded());
  }
  for (std::size_t i = 0; i < kept.size(); ++i) {
    const std::u16string &path = expected[(i % (expected.size() / 3)) * 3 + 2];
    EXPECT_EQ(kept[i]->name(), path.substr(path.rfind(u'\\') + 1));
  }
}

TEST_P(ManyFolders, AbortStopsAtTheSameEntry) {
  for (const int stop_at : {1, 7, 30, 60}) {
    NVItemsSet reference_set(temp.windows_path(u"tree"));
    RecordingRunner reference_runner;
    int asked = 0;
    reference_runner.abort_test = [&] { return ++asked >= stop_at; };
    const auto expected = paths_of(walk_in_place(reference_set, 0, reference_runner, nullptr));
    const int reference_asks = asked;

    NVItemsSet set(temp.windows_path(u"tree"));
    RecordingRunner runner;
    asked = 0;
    runner.abort_test = [&] { return ++asked >= stop_at; };
    EXPECT_EQ(paths_of(set.expand_folders(0, runner)), expected) << stop_at;
    EXPECT_EQ(runner.scanned, reference_runner.scanned) << stop_at;
    EXPECT_EQ(asked, reference_asks) << stop_at;
  }
}

TEST_P(ManyFolders, FolderRemovedAfterSelectionIsReportedInOrder) {
  NVItemsSet set(temp.windows_path(u"tree"));
  RecordingRunner runner;
  // Load the top folder first so that its subfolders are known, then take
  // two of them away before the expansion lists them.
  static_cast<NVItemFolder &>(*set.selected().front()).load_children();
  fs::remove_all(temp.path() / "tree" / "d4");
  fs::remove_all(temp.path() / "tree" / "d17");
  const auto files = paths_of(set.expand_folders(0, runner));
  EXPECT_EQ(set.unlisted_folders(), (std::vector<std::u16string>{temp.windows_path(u"tree\\d17"),
                                                                 temp.windows_path(u"tree\\d4")}));
  for (const auto &path : files)
    EXPECT_EQ(path.find(u"\\d4\\"), std::u16string::npos);
  // Nothing left behind: a second expansion lists the missing folders again.
  RecordingRunner again;
  set.expand_folders(0, again);
  EXPECT_EQ(again.scanned, (std::vector<std::u16string>{temp.windows_path(u"tree\\d17"),
                                                        temp.windows_path(u"tree\\d4")}));
}

INSTANTIATE_TEST_SUITE_P(WalkProcessors, ManyFolders, ::testing::Values(0u, 1u, 4u));

TEST(FolderListingAhead, AFailureOnAWorkerReachesTheCaller) {
  TempFolder temp;
  temp.make_folder(u"tree");
  const std::u16string top = temp.windows_path(u"tree");
  // The selected folder holds many subfolders; listing any of them fails as
  // an allocation can, on whichever thread lists it.
  const FolderLister lister = [&](const std::u16string &path) {
    if (path != top) throw std::bad_alloc();
    std::vector<NVItemInfo> entries;
    for (int i = 0; i < 64; ++i)
      entries.emplace_back(u"d" + std::u16string(1, char16_t(u'A' + i % 26)) +
                           std::u16string(1, char16_t(u'a' + i / 26)));
    return std::optional(std::move(entries));
  };
  set_folder_lister(&lister);
  // On one processor the walk meets the failure itself.
  for (const unsigned processors : {1u, 4u}) {
    NVItemsSet::set_walk_processors(processors);
    NVItemsSet set(top);
    RecordingRunner runner;
    EXPECT_THROW(set.expand_folders(0, runner), std::bad_alloc) << processors;
  }
  NVItemsSet::set_walk_processors(0);
  set_folder_lister(nullptr);
}

} // namespace
