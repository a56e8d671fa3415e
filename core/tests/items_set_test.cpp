// The selection tree: placing paths, refusing bad ones, the flags, and the
// expansion of selected folders.
#include "core/items_set.h"

#include "core/file_checksum.h"
#include "core/item_filter.h"
#include "core/json_util.h"
#include "core/pelorin_runner.h"
#include "core/platform/file_system.h"
#include "core/tests/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using test_support::TempFolder;

std::string narrow(const std::u16string &text) {
  return std::string(text.begin(), text.end());
}

class TestRunner : public PelorinRunner {
public:
  std::function<bool()> abort_test = [] { return false; };
  std::vector<std::u16string> scanned;
  std::vector<std::u16string> unread_folders;
  bool aborted() override { return abort_test(); }
  void scanning_folder(const std::u16string &path) override { scanned.push_back(path); }
  void status(const std::u16string &) override {}
  void unread(Unread what, const std::u16string &path, const std::string &) override {
    if (what == Unread::Folder) unread_folders.push_back(path);
  }
};

TEST(ItemsSet, DriveAndServerRootsNeedNoFileSystem) {
  struct Case {
    std::u16string path;
    std::u16string full_path;
  };
  const Case cases[] = {
      {u"Q:\\", u"Q:\\"},
      {u"\\\\srv", u"\\\\srv\\"},
      {u"\\\\srv\\", u"\\\\srv\\"},
      {u"\\\\?\\Q:\\", u"Q:\\"},
  };
  for (const auto &c : cases) {
    NVItemsSet set(c.path);
    ASSERT_EQ(set.selected().size(), 1u) << narrow(c.path);
    const auto &item = *set.selected().front();
    EXPECT_TRUE(item.is_folder()) << narrow(c.path);
    EXPECT_TRUE(item.is_top_level()) << narrow(c.path);
    EXPECT_EQ(item.full_path(), c.full_path) << narrow(c.path);
    EXPECT_EQ(item.modified() + item.created() + item.accessed(), 0u) << narrow(c.path);
  }
}

TEST(ItemsSet, BadPathsAreRefused) {
  struct Case {
    std::u16string path;
    NVItemException::Status status;
  };
  const Case cases[] = {
      {u"", NVItemException::PathNotAbsolute},
      {u"C:", NVItemException::PathNotAbsolute},
      {u"relative\\path", NVItemException::PathNotAbsolute},
      {u"1:\\x", NVItemException::PathNotAbsolute},
      {u"\\\\\\srv", NVItemException::PathNotAbsolute},
      {u"C:x\\y", NVItemException::PathNotAbsolute},
      {u"C:/x", NVItemException::PathNotAbsolute},
      {u"C:\\\\Docs", NVItemException::PathNotAbsolute},
      {u"C:\\Docs\\\\a.txt", NVItemException::PathNotAbsolute},
      {u"C:\\Docs\\\\", NVItemException::PathNotAbsolute},
      {u"C:\\\\", NVItemException::PathNotAbsolute},
      {u"\\\\srv\\\\share", NVItemException::PathNotAbsolute},
      {u"\\\\.\\pipe\\x", NVItemException::PathNotAbsolute},
      {u"\\\\.\\C:\\x", NVItemException::PathNotAbsolute},
      {u"\\\\?\\GLOBALROOT\\Device\\x", NVItemException::PathNotAbsolute},
      {u"\\\\?\\", NVItemException::PathNotAbsolute},
      {u"\\\\?\\C:", NVItemException::PathNotAbsolute},
      {std::u16string(u"C:\\x\0y", 6), NVItemException::PathNotAbsolute},
      {std::u16string(u"C:\\\0", 4), NVItemException::PathNotAbsolute},
      {std::u16string(u"\\\\srv\0\\share", 12), NVItemException::PathNotAbsolute},
  };
  NVItemsSet set(u"Q:\\");
  for (const auto &c : cases) {
    try {
      set.add(c.path);
      ADD_FAILURE() << "accepted " << narrow(c.path);
    } catch (const NVItemException &error) {
      EXPECT_EQ(error.status(), c.status) << narrow(c.path);
      EXPECT_STREQ(error.what(), NVItemException::status_message(c.status)) << narrow(c.path);
      EXPECT_EQ(error.path(), c.path);
    }
    EXPECT_EQ(set.selected().size(), 1u) << narrow(c.path);
  }
}

TEST(ItemsSet, NetworkPathsReadTheirLastComponent) {
#ifdef _WIN32
  GTEST_SKIP() << "would ask the network for a server that does not exist";
#else
  // The stand-in has no network: reading the share fails as a missing path
  // does, which shows that each form reached the share itself.
  for (const std::u16string path :
       {u"\\\\srv\\share", u"\\\\srv\\share\\", u"\\\\?\\UNC\\srv\\share"}) {
    NVItemsSet set;
    try {
      set.add(path);
      ADD_FAILURE() << "accepted " << narrow(path);
    } catch (const std::runtime_error &error) {
      EXPECT_STREQ(error.what(), "GetFileAttributesEx failed") << narrow(path);
    }
    ASSERT_EQ(set.root()->children().size(), 1u);
    EXPECT_EQ(set.root()->children().begin()->second->name(), u"\\\\srv");
  }
#endif
}

class SelectedFiles : public ::testing::Test {
protected:
  TempFolder temp;
  NVItemsSet set;
};

TEST_F(SelectedFiles, PathFormsSelectTheRightItem) {
  temp.write_file(u"Docs/a.txt", "abc");
  struct Case {
    const char *label;
    std::u16string path;
    std::u16string full_path;
    bool folder;
  };
  const std::u16string docs = temp.windows_path(u"Docs");
  const std::u16string file = temp.windows_path(u"Docs/a.txt");
  const Case cases[] = {
      {"file", file, file, false},
      {"folder", docs, docs, true},
      {"folder with trailing backslash", docs + u"\\", docs, true},
      {"long form", u"\\\\?\\" + file, file, false},
      {"long form of folder", u"\\\\?\\" + docs + u"\\", docs, true},
  };
  for (const auto &c : cases) {
    set.clear();
    set.add(c.path);
    ASSERT_EQ(set.selected().size(), 1u) << c.label;
    const auto &item = *set.selected().front();
    EXPECT_EQ(item.full_path(), c.full_path) << c.label;
    EXPECT_EQ(item.is_folder(), c.folder) << c.label;
    EXPECT_EQ(item.size(), c.folder ? 0u : 3u) << c.label;
  }
}

TEST_F(SelectedFiles, SamePathTwiceIsSelectedTwice) {
  const std::u16string file = temp.windows_path(u"a.txt");
  temp.write_file(u"a.txt");
  set.add(file);
  set.add(file);
  ASSERT_EQ(set.selected().size(), 2u);
  EXPECT_EQ(set.selected()[0]->full_path(), set.selected()[1]->full_path());
}

TEST_F(SelectedFiles, DriveFolderKeepsTheFirstSpelling) {
  temp.write_file(u"x.txt");
  temp.write_file(u"y.txt");
  std::u16string lower = temp.windows_path(u"x.txt");
  lower[0] = static_cast<char16_t>(lower[0] | 0x20);
  set.add(lower);
  set.add(temp.windows_path(u"y.txt"));
  ASSERT_EQ(set.root()->children().size(), 1u);
  EXPECT_EQ(set.root()->children().begin()->second->name(), lower.substr(0, 2));
}

TEST_F(SelectedFiles, FileOnTheWayAndFileAsFolder) {
  temp.write_file(u"a.txt");
  const std::u16string file = temp.windows_path(u"a.txt");
  set.add(file);
  for (const std::u16string &path : {file + u"\\b", file + u"\\"}) {
    try {
      set.add(path);
      ADD_FAILURE() << "accepted " << narrow(path);
    } catch (const NVItemException &error) {
      EXPECT_EQ(error.status(), NVItemException::SubfolderNotFolder) << narrow(path);
      EXPECT_EQ(error.path(), path);
    }
    EXPECT_EQ(set.selected().size(), 1u) << narrow(path);
  }
}

TEST_F(SelectedFiles, TopLevelNameTakenByAFile) {
  temp.write_file(u"a.txt");
  set.root()->add_child(temp.windows_path(u"a.txt"), u"Q:");
  try {
    set.add(u"Q:\\x");
    FAIL() << "accepted";
  } catch (const NVItemException &error) {
    EXPECT_EQ(error.status(), NVItemException::RootFolderError);
    EXPECT_EQ(error.path(), u"Q:");
  }
}

// A path refused leaves the tree as it was: the folders made on its way go
// with it (they may not be there at all), those made for a path placed
// before stay.
TEST_F(SelectedFiles, MissingPathRaisesAndLeavesTheTreeAsItWas) {
  temp.write_file(u"a.txt");
  temp.write_file(u"kept/b.txt");
  set.add(temp.windows_path(u"a.txt"));
  set.add(temp.windows_path(u"kept\\b.txt"));
  EXPECT_TRUE(set.has_files());
  const auto folder = set.selected().front()->parent();
  for (const char16_t *missing :
       {u"new\\gone.txt", u"new\\deeper\\gone.txt", u"kept\\new\\gone.txt"}) {
    try {
      set.add(temp.windows_path(missing));
      ADD_FAILURE() << "accepted " << narrow(missing);
    } catch (const std::runtime_error &error) {
      EXPECT_STREQ(error.what(), "GetFileAttributesEx failed");
    }
  }
  EXPECT_EQ(set.selected().size(), 2u);
  EXPECT_TRUE(set.has_files());
  EXPECT_FALSE(folder->find_child(u"new"));
  const auto kept = folder->find_child(u"kept");
  ASSERT_TRUE(kept);
  ASSERT_TRUE(kept->is_folder());
  const auto &children = static_cast<const NVItemFolder &>(*kept).children();
  ASSERT_EQ(children.size(), 1u);
  EXPECT_EQ(children.begin()->second->name(), u"b.txt");
}

TEST_F(SelectedFiles, Flags) {
  EXPECT_FALSE(set.has_files());
  EXPECT_FALSE(set.has_folders());
  EXPECT_FALSE(set.has_links());
  temp.write_file(u"a.txt");
  set.add(temp.windows_path(u"a.txt"));
  EXPECT_TRUE(set.has_files());
  EXPECT_FALSE(set.has_folders());
  set.add(u"Q:\\");
  EXPECT_TRUE(set.has_folders());
  EXPECT_FALSE(set.has_links());
  set.clear();
  EXPECT_FALSE(set.has_files());

  temp.make_folder(u"target");
  if (const auto why =
          test_support::make_symbolic_link(temp.path() / "target", temp.path() / "link");
      !why.empty())
    GTEST_SKIP() << why;
  set.add(temp.windows_path(u"a.txt"));
  set.add(temp.windows_path(u"link"));
  if (!set.selected().back()->is_link())
    GTEST_SKIP() << "the link is not reported as a reparse point";
  EXPECT_TRUE(set.has_files());
  EXPECT_TRUE(set.has_folders());
  EXPECT_TRUE(set.has_links());
}

// sel/a.txt, sel/b/x.txt, sel/b/deep/y.txt, sel/c.txt, sel/s1/f.txt,
// sel/S2/g.txt, sel/t/h.txt
class Expansion : public ::testing::Test {
protected:
  void SetUp() override {
    for (const auto *name : {u"sel/a.txt", u"sel/b/x.txt", u"sel/b/deep/y.txt", u"sel/c.txt",
                             u"sel/s1/f.txt", u"sel/S2/g.txt", u"sel/t/h.txt"})
      temp.write_file(name);
  }

  std::vector<std::string> relative(const NVItemsSet::ItemList &items) {
    std::vector<std::string> names;
    const std::u16string base = temp.windows_path() + u"\\";
    for (const auto &item : items)
      names.push_back(narrow(item->full_path().substr(base.size())));
    return names;
  }

  TempFolder temp;
  NVItemsSet set;
  TestRunner runner;
};

TEST_F(Expansion, DepthAndFolderFilter) {
  using Names = std::vector<std::string>;
  struct Case {
    const char *label;
    std::int32_t depth;
    std::u16string filter;
    ItemFilter::FilterAction action;
    Names expected;
  };
  const auto include = ItemFilter::FilterAction::Include;
  const auto exclude = ItemFilter::FilterAction::Exclude;
  const Case cases[] = {
      {"unlimited",
       0,
       u"",
       include,
       {"sel\\a.txt", "sel\\b\\deep\\y.txt", "sel\\b\\x.txt", "sel\\c.txt", "sel\\s1\\f.txt",
        "sel\\S2\\g.txt", "sel\\t\\h.txt"}},
      {"depth 1", 1, u"", include, {"sel\\a.txt", "sel\\c.txt"}},
      {"depth 2",
       2,
       u"",
       include,
       {"sel\\a.txt", "sel\\b\\x.txt", "sel\\c.txt", "sel\\s1\\f.txt", "sel\\S2\\g.txt",
        "sel\\t\\h.txt"}},
      {"include s*",
       0,
       u"s*",
       include,
       {"sel\\a.txt", "sel\\c.txt", "sel\\s1\\f.txt", "sel\\S2\\g.txt"}},
      {"exclude s*",
       0,
       u"s*",
       exclude,
       {"sel\\a.txt", "sel\\b\\deep\\y.txt", "sel\\b\\x.txt", "sel\\c.txt", "sel\\t\\h.txt"}},
  };
  for (const auto &c : cases) {
    NVItemsSet fresh(temp.windows_path(u"sel"));
    ItemFilter filter(ItemFilter::FilterMode::Wildcard, c.action, c.filter);
    EXPECT_EQ(relative(fresh.expand_folders(c.depth, runner, c.filter.empty() ? nullptr : &filter)),
              c.expected)
        << c.label;
  }
}

TEST_F(Expansion, SelectedFilesStayAndFoldersAreReportedOnce) {
  temp.write_file(u"lone.txt");
  set.add(temp.windows_path(u"lone.txt"));
  set.add(temp.windows_path(u"sel\\b"));
  EXPECT_EQ(relative(set.expand_folders(0, runner)),
            (std::vector<std::string>{"lone.txt", "sel\\b\\deep\\y.txt", "sel\\b\\x.txt"}));
  EXPECT_EQ(runner.scanned, (std::vector<std::u16string>{temp.windows_path(u"sel\\b"),
                                                         temp.windows_path(u"sel\\b\\deep")}));
  runner.scanned.clear();
  EXPECT_EQ(set.expand_folders(0, runner).size(), 3u);
  EXPECT_TRUE(runner.scanned.empty());
}

TEST_F(Expansion, AbortStopsAfterTheCurrentEntry) {
  set.add(temp.windows_path(u"sel"));
  set.add(temp.windows_path(u"sel\\a.txt"));
  int asked = 0;
  runner.abort_test = [&] { return ++asked >= 2; };
  EXPECT_EQ(relative(set.expand_folders(0, runner)),
            (std::vector<std::string>{"sel\\a.txt", "sel\\b\\deep\\y.txt"}));
}

TEST_F(Expansion, LinksBelowAreNotEnteredButASelectedLinkIs) {
  if (const auto why =
          test_support::make_symbolic_link(temp.path() / "sel" / "b", temp.path() / "sel" / "link");
      !why.empty())
    GTEST_SKIP() << why;
  set.add(temp.windows_path(u"sel"));
  const auto items = set.expand_folders(0, runner);
  const auto &folder = static_cast<NVItemFolder &>(*set.selected().front());
  const auto link = folder.find_child(u"link");
  ASSERT_TRUE(link) << "the listing lost the link";
  if (!link->is_link()) GTEST_SKIP() << "the link is not reported as a reparse point";
  EXPECT_EQ(items.size(), 7u);
  NVItemsSet linked(temp.windows_path(u"sel\\link"));
  EXPECT_EQ(relative(linked.expand_folders(0, runner)),
            (std::vector<std::string>{"sel\\link\\deep\\y.txt", "sel\\link\\x.txt"}));
}

TEST_F(Expansion, UnlistableFolderIsReported) {
  set.add(temp.windows_path(u"sel\\t"));
  fs::remove_all(temp.path() / "sel" / "t");
  EXPECT_TRUE(set.expand_folders(0, runner).empty());
  EXPECT_EQ(set.unlisted_folders(), std::vector<std::u16string>{temp.windows_path(u"sel\\t")});
  EXPECT_EQ(runner.unread_folders, set.unlisted_folders());
  auto &folder = static_cast<NVItemFolder &>(*set.selected().front());
  EXPECT_FALSE(folder.is_loaded());
  temp.write_file(u"sel/t/again.txt");
  EXPECT_EQ(relative(set.expand_folders(0, runner)), std::vector<std::string>{"sel\\t\\again.txt"});
  EXPECT_TRUE(set.unlisted_folders().empty());
}

// The walk keeps no depth bound of its own: a tree deeper than 1,024 levels
// is walked to its deepest file.
TEST_F(Expansion, DeepTreeIsWalkedToItsBottom) {
#if defined(_WIN32)
  GTEST_SKIP() << "the test's own file calls cannot make paths this long here";
#else
  constexpr int levels = 1100;
  fs::path deep = temp.path() / "deep";
  std::u16string relative_path = u"deep";
  fs::create_directory(deep);
  for (int level = 1; level < levels; ++level) {
    deep /= "d";
    relative_path += u"\\d";
    fs::create_directory(deep); // one level at a time: the tree is deeper than the library likes
  }
  temp.write_file(u"deep/top.txt");
  std::ofstream(deep / "bottom.txt") << "x";
  set.add(temp.windows_path(u"deep"));
  const auto items = set.expand_folders(0, runner);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0]->full_path(), temp.windows_path(relative_path + u"\\bottom.txt"));
  EXPECT_EQ(items[1]->name(), u"top.txt");
  EXPECT_TRUE(set.unlisted_folders().empty());
  // A depth limit still holds at any depth.
  NVItemsSet limited(temp.windows_path(u"deep"));
  EXPECT_EQ(limited.expand_folders(levels - 1, runner).size(), 1u);
  EXPECT_EQ(limited.expand_folders(levels, runner).size(), 2u);
#endif
}

#if !defined(_WIN32)
// Linux names are bytes: a name that is not UTF-8 and one holding a character
// Windows forbids are each one item of their own, reachable again by path.
TEST_F(Expansion, LinuxNamesKeepTheirOwnItems) {
  TempFolder names;
  const std::string first = "bad\xff"
                            "name.txt",
                    second = "bad\xfe"
                             "name.txt";
  std::ofstream(names.path() / first) << "one";
  std::ofstream(names.path() / second) << "three";
  std::ofstream(names.path() / "back\\slash:colon.txt") << "22";
  // A name's own U+F03A beside the colon it stands for.
  std::ofstream(names.path() / "pua:x") << "4444";
  std::ofstream(names.path() / "pua\xEF\x80\xBA"
                               "x")
      << "55555";
  NVItemsSet listed(names.windows_path());
  const auto items = listed.expand_folders(0, runner);
  ASSERT_EQ(items.size(), 5u);
  std::map<std::u16string, std::uint64_t> sizes;
  for (const auto &item : items)
    sizes[std::u16string(item->name())] = item->size();
  const auto escaped = [](char16_t unit) { return u"bad" + std::u16string(1, unit) + u"name.txt"; };
  EXPECT_EQ(sizes[escaped(0xDCFE)], 5u);
  EXPECT_EQ(sizes[escaped(0xDCFF)], 3u);
  EXPECT_EQ(sizes[u"back\uF05Cslash\uF03Acolon.txt"], 2u);
  EXPECT_EQ(sizes[u"pua\uF03Ax"], 4u);
  EXPECT_EQ(sizes[u"pua\xDCEF\xDC80\xDCBAx"], 5u);
  // Each full path leads back to its own file, for its attributes and bytes.
  std::set<std::u16string> digests;
  for (const auto &item : items) {
    NVItemsSet again(item->full_path());
    ASSERT_EQ(again.selected().size(), 1u);
    EXPECT_EQ(again.selected().front()->size(), item->size());
    digests.insert(compute_file_checksum(item->full_path(), ChecksumType::SHA256));
  }
  EXPECT_EQ(digests.size(), 5u);
  EXPECT_FALSE(digests.contains(u""));
}
#endif

TEST(FindJsonValue, RequiredAndOptionalKeys) {
  const boost::json::object object{{"text", 1}};
  ASSERT_NE(find_json_value(object, "text", true), nullptr);
  EXPECT_EQ(find_json_value(object, "text", true)->as_int64(), 1);
  EXPECT_EQ(find_json_value(object, "other", false), nullptr);
  try {
    find_json_value(object, "other", true);
    FAIL() << "no error";
  } catch (const std::runtime_error &error) {
    EXPECT_STREQ(error.what(), "Missing key in JSON: other");
  }
}

// The same paths placed by add one by one and by add_all, with the errors of
// the paths each refused.
class AddAll : public ::testing::Test {
protected:
  void place_both_ways(const std::vector<std::u16string> &paths) {
    for (const auto &path : paths) {
      try {
        one_by_one.add(path);
      } catch (const std::exception &error) {
        expected_refusals.push_back(narrow(path) + ": " + error.what());
      }
    }
    all.add_all(paths, [&](const std::u16string &path, const std::exception &error) {
      refusals.push_back(narrow(path) + ": " + error.what());
    });
  }

  // The paths placed into the set as they come (place_read), `batch` at a
  // time, its refusals added to refused; the items visited, in order.
  static std::vector<std::shared_ptr<NVItemBase>>
  place_as_they_come(NVItemsSet &set, const std::vector<std::u16string> &paths, std::size_t batch,
                     std::vector<std::string> &refused) {
    const PathList list(paths);
    std::vector<std::shared_ptr<NVItemBase>> visited;
    for (std::size_t first = 0; first < list.size(); first += batch) {
      const std::size_t last = std::min(list.size(), first + batch);
      NVItemsSet::ReadPaths read;
      read.read(list, first, last);
      for (std::size_t i = first; i < last; ++i)
        set.place_read(
            read, i - first, paths[i],
            [&](const std::u16string &path, const std::exception &error) {
              refused.push_back(narrow(path) + ": " + error.what());
            },
            [&](const std::shared_ptr<NVItemBase> &item) { visited.push_back(item); });
    }
    return visited;
  }

  TempFolder temp;
  NVItemsSet one_by_one;
  NVItemsSet all;
  std::vector<std::string> expected_refusals;
  std::vector<std::string> refusals;
};

// Two folders whose names differ only in case, as a Perl tree holds Pod and
// pod: where the file system keeps two, a path through each is placed below
// its own folder, by every road (one by one, in bulk, as they come); where
// it folds case they are one folder, named as first given.
TEST_F(AddAll, FoldersThatDifferOnlyInCaseAreTwoWhereTheFileSystemHasTwo) {
  temp.write_file(u"perl/Pod/Usage.pm", "1");
  temp.write_file(u"perl/pod/perldiag.pod", "22");
  std::size_t folders = 0;
  for ([[maybe_unused]] const auto &entry : fs::directory_iterator(temp.path() / "perl"))
    ++folders;
  const bool two = folders == 2;
  EXPECT_EQ(two, !platform::names_ignore_case());
  const std::vector<std::u16string> paths = {temp.windows_path(u"perl\\Pod\\Usage.pm"),
                                             temp.windows_path(u"perl\\pod\\perldiag.pod")};
  place_both_ways(paths);
  EXPECT_EQ(refusals, std::vector<std::string>{});
  EXPECT_EQ(expected_refusals, std::vector<std::string>{});
  std::vector<std::string> refused_as_they_come;
  NVItemsSet as_they_come;
  const auto visited = place_as_they_come(as_they_come, paths, 1, refused_as_they_come);
  EXPECT_EQ(refused_as_they_come, std::vector<std::string>{});
  const std::vector<std::u16string> expected = {
      paths[0], two ? paths[1] : temp.windows_path(u"perl\\Pod\\perldiag.pod")};
  for (const NVItemsSet *set : {&one_by_one, &all}) {
    ASSERT_EQ(set->selected().size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
      EXPECT_EQ(set->selected()[i]->full_path(), expected[i]) << i;
      EXPECT_EQ(set->selected()[i]->size(), i + 1) << i;
    }
  }
  ASSERT_EQ(visited.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i)
    EXPECT_EQ(visited[i]->full_path(), expected[i]) << i;
  // A listing of the folder above finds the same items in the same folders.
  TestRunner runner;
  NVItemsSet listed(temp.windows_path(u"perl"));
  std::vector<std::u16string> walked;
  for (const auto &item : listed.expand_folders(0, runner))
    walked.push_back(item->full_path());
  std::sort(walked.begin(), walked.end());
  std::vector<std::u16string> sorted = expected;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(walked, sorted);
}

// Paths given in bulk (standard input, the command line) are read ahead in
// parallel but placed as add places them one by one: the same selection in
// the same order, the same refusals with the same errors, in order.
TEST_F(AddAll, SameSelectionAndRefusalsAsAddingOneByOne) {
  temp.write_file(u"a.txt", "a");
  temp.write_file(u"sub/b.txt", "bb");
  std::vector<std::u16string> paths = {
      temp.windows_path(u"a.txt"),
      temp.windows_path(u"missing.txt"),
      u"relative\\path",
      temp.windows_path(u"a.txt\\inside"),
      temp.windows_path(u"sub") + u"\\",
      temp.windows_path(u"sub\\b.txt"),
      temp.windows_path(u"a.txt"),
      u"Z:\\",
      temp.windows_path(u"a.txt") + u"\\",
  };
  // Enough to be read on several threads, and many times what is read ahead
  // at once; plain paths mixed with ones that have a plain form of their own.
  const std::u16string cycle[] = {temp.windows_path(u"gone.txt"), temp.windows_path(u"sub\\b.txt"),
                                  u"\\\\?\\" + temp.windows_path(u"a.txt"),
                                  temp.windows_path(u"sub") + u"\\"};
  for (int i = 0; i < 20000; ++i)
    paths.push_back(cycle[i % 4]);

  const auto describe = [](const NVItemsSet &set) {
    std::vector<std::u16string> lines;
    for (const auto &item : set.selected())
      lines.push_back(item->full_path() + u" " + (item->is_folder() ? u"folder " : u"file ") +
                      std::u16string(1, char16_t(u'0' + item->size())));
    return lines;
  };
  place_both_ways(paths);
  EXPECT_EQ(refusals, expected_refusals);
  EXPECT_EQ(describe(all), describe(one_by_one));
  EXPECT_EQ(all.selected().size(), 15005u);
}

// The tree below the root, one line per item: its path, its kind and which
// item of the tree its parent is.
std::vector<std::u16string> tree_lines(const NVItemsSet &set) {
  std::vector<std::u16string> lines;
  std::map<const NVItemBase *, std::size_t> numbers{{set.root().get(), 0}};
  std::vector<const NVItemFolder *> pending{set.root().get()};
  while (!pending.empty()) {
    const NVItemFolder *folder = pending.back();
    pending.pop_back();
    for (const auto &[key, child] : folder->children()) {
      numbers.emplace(child.get(), numbers.size());
      lines.push_back(child->full_path() + u" in " +
                      std::u16string(1, char16_t(u'0' + numbers.at(child->parent()))));
      if (child->is_folder()) pending.push_back(static_cast<const NVItemFolder *>(child.get()));
    }
  }
  return lines;
}

// Paths of one folder in a row take the folder found for the one before; a
// spelling of the folder that differs in case, a refusal or another folder in
// between must still place every path where add would.
TEST_F(AddAll, FolderSpellingsAndRefusalsPlaceAsAddingOneByOne) {
  temp.write_file(u"Sub/a.txt", "a");
  temp.write_file(u"Sub/b.txt", "bb");
  temp.write_file(u"sub/b.txt", "ccc");
  temp.write_file(u"other/c.txt", "dddd");
  const std::vector<std::u16string> paths = {
      temp.windows_path(u"Sub\\a.txt"),
      temp.windows_path(u"Sub\\b.txt"),
      temp.windows_path(u"sub\\b.txt"),
      temp.windows_path(u"Sub\\a.txt"),
      temp.windows_path(u"Sub\\a.txt\\x"),
      temp.windows_path(u"Sub\\b.txt"),
      temp.windows_path(u"Sub\\gone.txt"),
      temp.windows_path(u"Sub\\a.txt"),
      temp.windows_path(u"other\\c.txt"),
      temp.windows_path(u"Sub\\b.txt"),
      temp.windows_path(u"Sub\\a.txt") + u"\\",
      temp.windows_path(u"Sub\\a.txt"),
      temp.windows_path(u"Sub"),
      temp.windows_path(u"Sub\\b.txt"),
  };
  place_both_ways(paths);
  EXPECT_EQ(refusals, expected_refusals);
  EXPECT_EQ(tree_lines(all), tree_lines(one_by_one));
  ASSERT_EQ(all.selected().size(), one_by_one.selected().size());
  for (std::size_t i = 0; i < all.selected().size(); ++i) {
    const NVItemBase &ours = *all.selected()[i];
    const NVItemBase &theirs = *one_by_one.selected()[i];
    EXPECT_EQ(ours.full_path(), theirs.full_path()) << i;
    EXPECT_EQ(ours.size(), theirs.size()) << i;
    EXPECT_EQ(ours.parent()->full_path(), theirs.parent()->full_path()) << i;
  }
}

// The folders add_all makes hold their children apart from those a later
// listing brings; the listing still merges into them as into folders that add
// made: each entry once, the selected items kept as they are.
TEST_F(AddAll, FoldersItMadeTakeTheirListingLikeOthers) {
  temp.write_file(u"sub/a.txt", "a");
  temp.write_file(u"sub/b.txt", "bb");
  temp.write_file(u"sub/deep/c.txt", "ccc");
  temp.write_file(u"sub/deep/d.txt", "dddd");
  // "deep" is made by name, below the selected "sub".
  place_both_ways({temp.windows_path(u"sub"), temp.windows_path(u"sub\\deep\\c.txt"),
                   temp.windows_path(u"sub\\b.txt")});
  ASSERT_EQ(refusals, expected_refusals);
  TestRunner runner;
  const auto paths = [](const NVItemsSet::ItemList &items) {
    std::vector<std::u16string> lines;
    for (const auto &item : items)
      lines.push_back(item->full_path() + u" " + std::u16string(1, char16_t(u'0' + item->size())));
    return lines;
  };
  EXPECT_EQ(paths(all.expand_folders(0, runner)), paths(one_by_one.expand_folders(0, runner)));
  EXPECT_EQ(tree_lines(all), tree_lines(one_by_one));
  const auto &sub = static_cast<const NVItemFolder &>(*all.selected()[0]);
  const auto deep = std::static_pointer_cast<NVItemFolder>(sub.find_child(u"deep"));
  ASSERT_TRUE(deep);
  EXPECT_EQ(sub.children().size(), 3u);
  EXPECT_EQ(deep->children().size(), 2u);
  EXPECT_EQ(deep->find_child(u"c.txt"), all.selected()[1]);
  EXPECT_EQ(sub.find_child(u"b.txt"), all.selected()[2]);
}

// A path that holds a NUL is refused, one by one and all at once, and never
// taken for the entry the file system would find up to the NUL.
// A refused path changes nothing by any road: a selected folder's listing is
// whole, whatever paths below it (in another spelling, or through a folder
// that is not there) were refused, and no folder is listed that is not there.
TEST_F(AddAll, RefusedPathsBelowASelectedFolderLeaveItsListingWhole) {
  temp.write_file(u"fa/Pod/Sub/File.txt", "f");
  const std::u16string fa = temp.windows_path(u"fa");
  const std::vector<std::u16string> paths = {fa, fa + u"\\pod\\sub", fa + u"\\Pod\\nope\\x",
                                             fa + u"\\new\\deeper\\x"};
  std::vector<std::string> refused;
  NVItemsSet as_they_come;
  const auto visited = place_as_they_come(as_they_come, paths, 2, refused);
  place_both_ways(paths);
  // Where names ignore case the first two name what is there.
  const bool folds_case = fs::exists(temp.path() / "fa" / "pod" / "sub");
  EXPECT_EQ(refusals.size(), folds_case ? 2u : 3u);
  EXPECT_EQ(refused.size(), refusals.size());
  const std::shared_ptr<NVItemBase> selected[] = {one_by_one.selected().front(),
                                                  all.selected().front(), visited.front()};
  NVItemsSet *const sets[] = {&one_by_one, &all, &as_they_come};
  for (std::size_t i = 0; i < 3; ++i) {
    ASSERT_TRUE(selected[i]->is_folder()) << i;
    TestRunner runner;
    NVItemsSet::ItemList files;
    sets[i]->collect_folder_files(files, static_cast<NVItemFolder &>(*selected[i]), 1, 0, runner,
                                  nullptr);
    ASSERT_EQ(files.size(), 1u) << i;
    // A folder named on the way keeps the spelling it was given in.
    EXPECT_EQ(files.front()->full_path(),
              temp.windows_path(folds_case ? u"fa\\pod\\sub\\File.txt" : u"fa\\Pod\\Sub\\File.txt"))
        << i;
    EXPECT_EQ(files.front()->size(), 1u) << i;
    EXPECT_EQ(runner.unread_folders, std::vector<std::u16string>()) << i;
  }
}

TEST_F(AddAll, APathHoldingNulIsRefused) {
  temp.write_file(u"a.txt", "a");
  const std::u16string a = temp.windows_path(u"a.txt");
  const std::u16string nul(1, u'\0');
  place_both_ways({a + nul, a + nul + u"\\b.txt", temp.windows_path(u"") + nul + u"a.txt", a});
  const std::string refused =
      ": " + std::string(NVItemException::status_message(NVItemException::PathNotAbsolute));
  EXPECT_EQ(refusals, expected_refusals);
  ASSERT_EQ(refusals.size(), 3u);
  for (const auto &refusal : refusals)
    EXPECT_TRUE(refusal.ends_with(refused)) << refusal;
  ASSERT_EQ(all.selected().size(), 1u);
  ASSERT_EQ(one_by_one.selected().size(), 1u);
  EXPECT_EQ(all.selected()[0]->full_path(), a);
}

// A caller that leaves add_all early (here its refusal handler raises) stops
// the reading ahead: the workers finish the batches they hold and read no
// more, instead of every path left. The set stays usable.
TEST_F(AddAll, LeavingEarlyStopsTheReadingAhead) {
  std::atomic<std::size_t> reads{0};
  const GivenPathReader counting = [&](const std::u16string &) {
    ++reads;
    return std::optional<platform::FileAttributeData>();
  };
  set_given_path_reader(&counting);
  struct Restore {
    ~Restore() { set_given_path_reader(nullptr); }
  } restore;
  const std::vector<std::u16string> paths(100000, temp.windows_path(u"missing.txt"));
  EXPECT_THROW(all.add_all(paths, [](const std::u16string &,
                                     const std::exception &) { throw std::runtime_error("stop"); }),
               std::runtime_error);
  EXPECT_LT(reads.load(), paths.size() / 4);

  set_given_path_reader(nullptr);
  temp.write_file(u"a.txt", "a");
  all.add(temp.windows_path(u"a.txt"));
  ASSERT_EQ(all.selected().size(), 1u);
  EXPECT_EQ(all.selected().front()->full_path(), temp.windows_path(u"a.txt"));
}

} // namespace

namespace {

// Paths placed as they come (place_read, a few at a time) give the items add
// gives one by one, in the same order and with the same refusals, though
// the tree keeps the files by name alone: a later path through a file, in
// any spelling, is refused as one through a file.
TEST_F(AddAll, PlacedAsTheyComeAsAddingOneByOne) {
  temp.write_file(u"Sub/a.txt", "a");
  temp.write_file(u"Sub/b.txt", "bb");
  temp.write_file(u"sub/b.txt", "ccc");
  temp.write_file(u"other/c.txt", "dddd");
  std::vector<std::u16string> paths = {
      temp.windows_path(u"Sub\\a.txt"),
      temp.windows_path(u"Sub\\b.txt"),
      temp.windows_path(u"sub\\b.txt"),
      temp.windows_path(u"Sub\\a.txt\\x"),
      temp.windows_path(u"Sub\\A.TXT\\y"),
      temp.windows_path(u"SUB\\a.txt\\z"),
      temp.windows_path(u"Sub\\gone.txt"),
      temp.windows_path(u"other\\c.txt"),
      u"relative\\path",
      temp.windows_path(u"Sub\\a.txt") + u"\\",
      temp.windows_path(u"Sub"),
      temp.windows_path(u"Sub\\b.txt"),
      temp.windows_path(u"other") + u"\\",
      u"\\\\?\\" + temp.windows_path(u"other\\c.txt"),
      u"Z:\\",
  };
  for (const auto &path : paths) {
    try {
      one_by_one.add(path);
    } catch (const std::exception &error) {
      expected_refusals.push_back(narrow(path) + ": " + error.what());
    }
  }
  const auto visited = place_as_they_come(all, paths, 4, refusals);
  EXPECT_EQ(refusals, expected_refusals);
  EXPECT_TRUE(all.selected().empty());
  ASSERT_EQ(visited.size(), one_by_one.selected().size());
  for (std::size_t i = 0; i < visited.size(); ++i) {
    const NVItemBase &ours = *visited[i];
    const NVItemBase &theirs = *one_by_one.selected()[i];
    EXPECT_EQ(ours.full_path(), theirs.full_path()) << i;
    EXPECT_EQ(ours.is_folder(), theirs.is_folder()) << i;
    EXPECT_EQ(ours.size(), theirs.size()) << i;
    EXPECT_EQ(ours.parent()->full_path(), theirs.parent()->full_path()) << i;
  }
}

// Paths that visit folders in turn find each folder again by the text of the
// path, without a walk from the top, only where every folder on the way was
// found by its own spelling: a folder found through another spelling gives
// way once a folder of the path's own spelling is placed, and a refusal in
// between changes nothing. Both ways of placing many paths give what add
// gives one by one.
TEST_F(AddAll, FoldersInTurnPlaceAsAddingOneByOne) {
  temp.write_file(u"T/B/x.txt", "a");
  temp.write_file(u"T/B/z.txt", "bb");
  temp.write_file(u"T/b/z.txt", "ccc");
  temp.write_file(u"T/C/y.txt", "dddd");
  const std::vector<std::u16string> paths = {
      temp.windows_path(u"T\\B\\x.txt"),    temp.windows_path(u"T\\C\\y.txt"),
      temp.windows_path(u"T\\b\\z.txt"),    temp.windows_path(u"T\\C\\y.txt"),
      temp.windows_path(u"T\\b"),           temp.windows_path(u"T\\C\\y.txt"),
      temp.windows_path(u"T\\b\\z.txt"),    temp.windows_path(u"T\\B\\x.txt"),
      temp.windows_path(u"T\\C\\y.txt\\w"), temp.windows_path(u"T\\C\\y.txt"),
      temp.windows_path(u"T\\b\\z.txt"),    temp.windows_path(u"T\\B\\z.txt"),
  };
  place_both_ways(paths);
  NVItemsSet streamed;
  std::vector<std::string> streamed_refusals;
  const auto visited = place_as_they_come(streamed, paths, 3, streamed_refusals);
  const auto describe = [](const std::vector<std::shared_ptr<NVItemBase>> &items) {
    std::vector<std::u16string> lines;
    for (const auto &item : items)
      lines.push_back(item->full_path() + u" " + std::u16string(1, char16_t(u'0' + item->size())) +
                      u" in " + item->parent()->full_path());
    return lines;
  };
  ASSERT_EQ(expected_refusals.size(), 1u);
  EXPECT_EQ(refusals, expected_refusals);
  EXPECT_EQ(streamed_refusals, expected_refusals);
  EXPECT_EQ(describe(all.selected()), describe(one_by_one.selected()));
  EXPECT_EQ(describe(visited), describe(one_by_one.selected()));
}

} // namespace
