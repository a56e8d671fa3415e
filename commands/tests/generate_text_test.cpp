// Text generation: listing, filters, sorting, the frame texts, aborts and the cache steps.
#include "commands/pelorin_command.h"

#include "commands/parallel_work.h"
#include "core/file_checksum.h"
#include "core/item_part_auto_number.h"
#include "core/item_part_checksum.h"
#include "core/item_part_folder_contents.h"
#include "core/item_part_path.h"
#include "core/item_part_text.h"
#include "core/items_set.h"
#include "core/long_path.h"
#include "core/platform/file_system.h"
#include "core/platform/processors.h"
#include "core/tests/test_support.h"
#include "core/text_conversion.h"
#include "run_support.h"

#include <gtest/gtest.h>

#include <boost/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// A run's text as it is handed out in pieces, joined with what the run
// returns. It must come in more than one piece, and none may be empty or end
// inside a surrogate pair.
std::u16string text_in_pieces(PelorinCommand &command, NVItemsSet &items, PelorinRunner &runner) {
  std::u16string joined;
  int pieces = 0;
  const std::u16string rest = command.generate_text(items, runner, [&](std::u16string_view piece) {
    ASSERT_FALSE(piece.empty());
    const char16_t last = piece.back();
    EXPECT_FALSE(last >= 0xD800 && last <= 0xDBFF);
    joined += piece;
    ++pieces;
  });
  EXPECT_GT(pieces, 1);
  return joined + rest;
}

namespace fs = std::filesystem;

std::shared_ptr<ItemPartBase> name_part() {
  return std::make_shared<ItemPartName>();
}
std::shared_ptr<ItemPartBase> text_part(const char16_t *text) {
  auto part = std::make_shared<ItemPartText>();
  part->set_text(text);
  return part;
}
std::shared_ptr<ItemPartBase> checksum_part(ChecksumType type) {
  auto part = std::make_shared<ItemPartChecksum>();
  part->set_checksum_type(type);
  return part;
}

class GenerateTest : public ::testing::Test {
protected:
  std::u16string file(const char16_t *name, std::string_view content = "x") {
    temp.write_file(name, content);
    return temp.windows_path(name);
  }
  std::u16string folder(const char16_t *name) {
    temp.make_folder(name);
    return temp.windows_path(name);
  }
  PelorinCommand names_command() {
    PelorinCommand command(u"Names");
    command.file_parts()->push_back(name_part());
    command.set_separator(u"|");
    return command;
  }
  std::u16string run(PelorinCommand &command, const std::vector<std::u16string> &paths) {
    NVItemsSet items(paths);
    return command.generate_text(items, runner);
  }
  // A list long enough to be written in blocks on workers: three files, each
  // selected many times over.
  std::vector<std::u16string> long_list(int count) {
    const std::vector<std::u16string> files{file(u"a.txt"), file(u"b.txt"), file(u"c.txt")};
    std::vector<std::u16string> paths;
    for (int i = 0; i < count; ++i)
      paths.push_back(files[i % 3]);
    return paths;
  }

  test_support::TempFolder temp;
  RecordingRunner runner;
};

// Expanded folders are written while they are listed; their frame must still
// depend on how many items the text holds.
TEST_F(GenerateTest, FrameTextsAndSeparators) {
  const auto a = file(u"a.txt");
  const auto b = file(u"b.txt");
  file(u"one/a.txt");
  file(u"two/a.txt");
  file(u"two/b.txt");
  const auto none = folder(u"none");
  const auto one = temp.windows_path(u"one");
  const auto two = temp.windows_path(u"two");
  const struct {
    const char *label;
    bool no_frame_for_one;
    bool expand;
    std::vector<std::u16string> paths;
    const char16_t *text;
  } cases[] = {
      {"empty selection", false, false, {}, u"<>"},
      {"empty selection without frame", true, false, {}, u""},
      {"one item without frame", true, false, {a}, u"a.txt"},
      {"one item", false, false, {a}, u"<a.txt>"},
      {"two items", true, false, {a, b}, u"<a.txt|b.txt>"},
      {"as selected", false, false, {b, a, b}, u"<b.txt|a.txt|b.txt>"},
      {"empty folder", false, true, {none}, u"<>"},
      {"empty folder without frame", true, true, {none}, u""},
      {"one file without frame", true, true, {one}, u"a.txt"},
      {"one file", false, true, {one}, u"<a.txt>"},
      {"two files without frame", true, true, {two}, u"<a.txt|b.txt>"},
      {"two folders", true, true, {one, two}, u"<a.txt|a.txt|b.txt>"},
  };
  for (const auto &c : cases) {
    PelorinCommand command = names_command();
    command.set_add_files_from_folders(c.expand);
    command.set_start_text(u"<");
    command.set_end_text(u">");
    command.set_no_start_end_text_if_one_item(c.no_frame_for_one);
    EXPECT_EQ(run(command, c.paths), c.text) << c.label;
  }
}

TEST_F(GenerateTest, AbortAfterTheFirstOfThreeItemsKeepsTheEndText) {
  PelorinCommand command = names_command();
  command.set_start_text(u"<");
  command.set_end_text(u">");
  command.file_parts()->push_back(std::make_shared<CallbackPart>(
      [this](GenerateContext &, NVItemBase &) { runner.abort = true; }));
  command.file_parts()->push_back(text_part(u"!"));
  EXPECT_EQ(run(command, {file(u"1"), file(u"2"), file(u"3")}), u"<1>");
  // The same when the items come from a folder as it is listed.
  for (const char16_t *name : {u"sel/1", u"sel/2", u"sel/3"})
    file(name);
  command.set_add_files_from_folders(true);
  runner.abort = false;
  EXPECT_EQ(run(command, {temp.windows_path(u"sel")}), u"<1>") << "expanded";
}

TEST_F(GenerateTest, RunnerAbortingFromTheStartWritesOnlyTheFrame) {
  PelorinCommand command = names_command();
  command.set_start_text(u"<");
  command.set_end_text(u">");
  command.file_parts()->push_back(checksum_part(ChecksumType::MD5));
  runner.abort = true;
  EXPECT_EQ(run(command, {file(u"1"), file(u"2")}), u"<>");
  EXPECT_TRUE(runner.statuses.empty()) << "no cache step after an abort";
}

// Stops a run once a file is being hashed and a few blocks of it were read:
// each block read asks the runner first, so its asks count the blocks.
class StopWhileHashing : public RecordingRunner {
public:
  static constexpr int blocks_before_stop = 4;
  explicit StopWhileHashing(std::u16string file) : file_(std::move(file)) {}
  bool aborted() override {
    if (!hashing_) return false;
    ++asks_;
    return asks_ > blocks_before_stop;
  }
  void scanning_folder(const std::u16string &path) override {
    if (path == file_) hashing_ = true;
    RecordingRunner::scanning_folder(path);
  }
  // For a part that hashes without reporting the file first.
  void hashing_begun() { hashing_ = true; }
  int asks() const { return asks_; }

private:
  const std::u16string file_;
  std::atomic<bool> hashing_{false};
  std::atomic<int> asks_{0};
};

// A run told to stop while a large file is hashed ahead of its text, while
// it is hashed ahead of a walk's items, or while its checksum part hashes it,
// ends having read a few blocks of it: no item is written after the stop
// (its part would hash the file anew, from its start), and a digest given up
// so is not reported as a file that could not be read.
TEST_F(GenerateTest, AStopWhileAChecksumIsComputedEndsTheHashing) {
  const fs::path big = temp.write_file(u"big/large.bin");
  // Seconds to hash, sparse: nothing is written to the disk.
  test_support::set_file_size(big, std::uintmax_t(4) << 30);
  const std::u16string path = temp.windows_path(u"big\\large.bin");
  PelorinCommand sums(u"Sums");
  sums.file_parts()->push_back(checksum_part(ChecksumType::MD5));
  enum Road { AheadOfTheText, AheadOfTheWalk, InThePart };
  const struct {
    const char *label;
    Road road;
  } cases[] = {{"ahead of the text", AheadOfTheText},
               {"ahead of the walk's items", AheadOfTheWalk},
               {"in the part", InThePart}};
  for (const auto &c : cases) {
    StopWhileHashing stopping(path);
    std::u16string text;
    NVItemsSet items(c.road == AheadOfTheWalk ? temp.windows_path(u"big") : path);
    if (c.road == InThePart) {
      stopping.hashing_begun();
      GenerateContext context(nullptr, &stopping);
      checksum_part(ChecksumType::MD5)->generate(context, *items.selected()[0], 0);
      text = context.output;
    } else {
      sums.set_add_files_from_folders(c.road == AheadOfTheWalk);
      text = sums.generate_text(items, stopping);
    }
    EXPECT_EQ(text, u"") << c.label;
    // The stop is asked once for each block read, and after it only the
    // next tests of the run follow.
    EXPECT_LE(stopping.asks(), StopWhileHashing::blocks_before_stop + 4) << c.label;
    EXPECT_TRUE(stopping.unread_items.empty()) << c.label;
  }
}

// A file gone between selection and hashing keeps its empty checksum in the
// text (its form is fixed), and the runner hears which file and why.
TEST_F(GenerateTest, AChecksumThatCannotBeComputedReachesTheRunner) {
  const auto kept = file(u"kept.txt", "abc");
  const auto gone = file(u"gone.txt", "abc");
  NVItemsSet items(std::vector<std::u16string>{kept, gone});
  fs::remove(temp.path() / "gone.txt");
  PelorinCommand sums(u"Sums");
  sums.set_separator(u";");
  sums.file_parts()->push_back(checksum_part(ChecksumType::MD5));
  EXPECT_EQ(sums.generate_text(items, runner), u"900150983cd24fb0d6963f7d28e17f72;");
  ASSERT_EQ(runner.unread_items.size(), 1u);
  EXPECT_EQ(runner.unread_items[0].what, PelorinRunner::Unread::Checksum);
  EXPECT_EQ(runner.unread_items[0].path, gone);
  EXPECT_FALSE(runner.unread_items[0].reason.empty());
}

// A list long enough to be written in blocks: once every digest was computed
// ahead, the checksum parts only read their items and the blocks are written
// on workers; one file that cannot be hashed keeps the run on one thread, so
// its report comes once and the text keeps its empty place.
TEST_F(GenerateTest, ManyChecksumsComeOutInOrderWithOrWithoutAFailure) {
  constexpr int count = 5000;
  std::vector<std::u16string> paths;
  for (int i = 0; i < count; ++i) {
    const std::u16string name = u"f" + utf8_to_wstring(std::to_string(i)) + u".txt";
    paths.push_back(file(name.c_str(), "content " + std::to_string(i)));
  }
  PelorinCommand sums(u"Sums");
  sums.set_separator(u"\n");
  sums.file_parts()->push_back(name_part());
  sums.file_parts()->push_back(text_part(u" "));
  sums.file_parts()->push_back(checksum_part(ChecksumType::SHA256));
  for (const bool one_gone : {false, true}) {
    SCOPED_TRACE(one_gone ? "one file gone" : "every file there");
    NVItemsSet items(paths);
    if (one_gone) fs::remove(temp.path() / "f1234.txt");
    std::u16string expected;
    for (int i = 0; i < count; ++i) {
      if (i != 0) expected += u"\n";
      expected += u"f" + utf8_to_wstring(std::to_string(i)) + u".txt ";
      if (!(one_gone && i == 1234))
        expected +=
            compute_file_checksum(paths[static_cast<std::size_t>(i)], ChecksumType::SHA256, {});
    }
    runner.unread_items.clear();
    EXPECT_TRUE(sums.generate_text(items, runner) == expected);
    ASSERT_EQ(runner.unread_items.size(), one_gone ? 1u : 0u);
    if (one_gone) {
      EXPECT_EQ(runner.unread_items[0].path, paths[1234]);
    }
  }
}

TEST_F(GenerateTest, SortsWithTheirTies) {
  const auto big_b = file(u"B", "1234");
  const auto a = file(u"a", "12");
  const auto ab = file(u"ab", "12");
  const auto c = file(u"ccc", "1");
  const auto now = fs::file_time_type::clock::now();
  fs::last_write_time(temp.path() / "B", now - std::chrono::hours(3));
  fs::last_write_time(temp.path() / "a", now - std::chrono::hours(1));
  fs::last_write_time(temp.path() / "ab", now - std::chrono::hours(2));
  fs::last_write_time(temp.path() / "ccc", now - std::chrono::hours(1));
  const struct {
    PelorinCommand::Sort sort;
    const char16_t *text;
  } cases[] = {
      {PelorinCommand::AsSelected, u"a|ccc|B|ab"},
      {PelorinCommand::ByName, u"B|a|ab|ccc"},
      {PelorinCommand::ByNameRev, u"ccc|ab|a|B"},
      {PelorinCommand::BySize, u"ccc|a|ab|B"},
      {PelorinCommand::BySizeRev, u"B|ab|a|ccc"},
      {PelorinCommand::ByModDate, u"B|ab|a|ccc"},
      {PelorinCommand::ByModDateRev, u"ccc|a|ab|B"},
      {PelorinCommand::ByPathLength, u"B|a|ab|ccc"},
      {PelorinCommand::ByPathLengthRev, u"ccc|ab|a|B"},
  };
  for (const auto &c2 : cases) {
    PelorinCommand command = names_command();
    command.set_sort_order(c2.sort);
    EXPECT_EQ(run(command, {a, c, big_b, ab}), c2.text) << c2.sort;
  }
}

TEST_F(GenerateTest, PathLengthCountsTheWholePath) {
  const auto deep = file(u"sub/a");
  const auto shallow = file(u"bbbb");
  PelorinCommand command = names_command();
  command.set_sort_order(PelorinCommand::ByPathLength);
  EXPECT_EQ(run(command, {deep, shallow}), u"bbbb|a");
}

TEST_F(GenerateTest, FiltersRemoveOnlyTheirOwnKind) {
  const auto keep = file(u"keep.txt");
  const auto drop = file(u"drop.tmp");
  const auto docs = folder(u"docs");
  const ItemFilter no_tmp(ItemFilter::FilterMode::Extensions, ItemFilter::FilterAction::Exclude,
                          u"tmp");
  const ItemFilter only_x(ItemFilter::FilterMode::Wildcard, ItemFilter::FilterAction::Include,
                          u"x*");

  PelorinCommand command = names_command();
  command.set_file_filter(true, {}, no_tmp);
  EXPECT_EQ(run(command, {keep, drop, docs}), u"keep.txt|docs");

  command.set_folder_filter(true, only_x);
  EXPECT_EQ(run(command, {keep, drop, docs}), u"keep.txt") << "folders use the file parts";

  command.set_folders_same_as_files(false);
  command.folder_parts()->push_back(text_part(u"D"));
  EXPECT_EQ(run(command, {keep, drop, docs}), u"keep.txt|D")
      << "folders with parts of their own stay";

  command.set_file_filter(false, {}, no_tmp);
  EXPECT_EQ(run(command, {keep, drop}), u"keep.txt|drop.tmp") << "a disabled filter does nothing";
}

TEST_F(GenerateTest, FilesFromFoldersWithADepthLimitButNoDepth) {
  file(u"top/a.txt");
  file(u"top/sub/b.txt");
  const auto top = test_support::windows_path(temp.path() / "top");
  PelorinCommand limited(boost::json::parse(R"({"name": "x", "separator": "|",
      "fileParts": [{"name-type": "full-name", "item-type": "name"}],
      "addFilesFromFolders": true, "limitFolderDepth": true})")
                             .as_object());
  EXPECT_EQ(run(limited, {top}), u"a.txt");
  limited.set_limit_folder_depth(false);
  EXPECT_EQ(run(limited, {top}), u"a.txt|b.txt");
}

TEST_F(GenerateTest, FolderFilterSteersWhichSubfoldersAreEntered) {
  file(u"top/a.txt");
  file(u"top/src/b.txt");
  file(u"top/tmp/c.txt");
  PelorinCommand command = names_command();
  command.set_add_files_from_folders(true);
  command.set_folder_filter(
      true, ItemFilter(ItemFilter::FilterMode::Wildcard, ItemFilter::FilterAction::Include, u"s*"));
  EXPECT_EQ(run(command, {temp.windows_path(u"top")}), u"a.txt|b.txt");
  command.set_folder_filter(false, command.folder_filter());
  EXPECT_EQ(run(command, {temp.windows_path(u"top")}), u"a.txt|b.txt|c.txt");
}

TEST_F(GenerateTest, ChecksumsAreComputedAheadOnlyWhenAPartNeedsThem) {
  const auto a = file(u"a.txt", "abc");
  PelorinCommand names = names_command();
  NVItemsSet items(a);
  names.generate_text(items, runner);
  EXPECT_TRUE(runner.statuses.empty());
  EXPECT_TRUE(items.selected()[0]->get_checksum(ChecksumType::MD5).empty());

  PelorinCommand sums(u"Sums");
  sums.file_parts()->push_back(checksum_part(ChecksumType::MD5));
  EXPECT_EQ(sums.generate_text(items, runner), u"900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(runner.statuses, (std::vector<std::u16string>{u"Computing checksums..."}));
  EXPECT_EQ(items.selected()[0]->get_checksum(ChecksumType::MD5),
            u"900150983cd24fb0d6963f7d28e17f72");

  runner.statuses.clear();
  sums.generate_text(items, runner);
  EXPECT_TRUE(runner.statuses.empty()) << "every digest is cached already";
}

TEST_F(GenerateTest, FolderScanLoadsOnlyForFolderContentsParts) {
  file(u"top/a.txt", "abc");
  file(u"top/sub/b.txt", "abc");
  const auto top = test_support::windows_path(temp.path() / "top");
  PelorinCommand names = names_command();
  NVItemsSet items(top);
  names.generate_text(items, runner);
  auto &folder = static_cast<NVItemFolder &>(*items.selected()[0]);
  EXPECT_FALSE(folder.is_loaded());

  PelorinCommand listing(u"Listing");
  listing.set_separator(u",");
  listing.file_parts()->push_back(name_part());
  listing.file_parts()->push_back(checksum_part(ChecksumType::CRC32));
  listing.set_folders_same_as_files(false);
  listing.folder_parts()->push_back(std::make_shared<ItemPartFolderFiles>());
  listing.folder_parts()->push_back(std::make_shared<ItemPartFolderSubfolders>());
  listing.generate_text(items, runner);
  ASSERT_TRUE(folder.is_loaded());
  const auto sub = folder.find_child(u"sub");
  ASSERT_TRUE(sub);
  EXPECT_TRUE(static_cast<NVItemFolder &>(*sub).is_loaded()) << "loaded by the scan pass";
  const auto b = static_cast<NVItemFolder &>(*sub).find_child(u"b.txt");
  ASSERT_TRUE(b);
  EXPECT_EQ(b->get_checksum(ChecksumType::CRC32), u"352441c2") << "files below listed folders";
}

// A folder listing in the console program's way: handed out in pieces while
// the folders are still listed, each folder let go once it is written, and
// the pieces joined the very text of a run that keeps everything: nested
// indents, start texts before a listing's first line only, end texts after
// it, nothing at all for an empty folder.
TEST_F(GenerateTest, AFolderListingIsHandedOutInPiecesWithItsFoldersLetGo) {
  for (int f = 0; f < 30; ++f) {
    const std::u16string folder_name = u"top/d" + utf8_decode(std::to_string(f));
    for (int i = 0; i < (f % 7 == 3 ? 0 : 150); ++i)
      temp.write_file(folder_name + u"/a file with a longer name " +
                      utf8_decode(std::to_string(i)) + u".txt");
    temp.make_folder(folder_name + u"/empty");
    if (f % 5 == 0) temp.write_file(folder_name + u"/deeper/still/x.txt");
  }
  PelorinCommand listing(u"Listing");
  listing.set_separator(u"\n");
  listing.set_end_text(u"\n");
  listing.file_parts()->push_back(name_part());
  listing.set_folders_same_as_files(false);
  listing.folder_parts()->push_back(text_part(u"\U0001F600"));
  listing.folder_parts()->push_back(name_part());
  auto subfolders = std::make_shared<ItemPartFolderSubfolders>();
  subfolders->set_indent_text(u"\t");
  subfolders->set_start_text(u"\n");
  listing.folder_parts()->push_back(subfolders);
  auto files = std::make_shared<ItemPartFolderFiles>();
  files->set_indent_text(u"  ");
  files->set_start_text(u" [\n");
  files->set_end_text(u"\n]");
  listing.folder_parts()->push_back(files);

  const std::u16string top = temp.windows_path(u"top");
  NVItemsSet kept(top);
  const std::u16string expected = listing.generate_text(kept, runner);
  EXPECT_NE(expected.find(u"\t\U0001F600d3\n\t\t\U0001F600empty\n"), std::u16string::npos);
  EXPECT_NE(expected.find(u"\t\U0001F600d4\n\t\t\U0001F600empty [\n\t  a file"),
            std::u16string::npos);

  NVItemsSet items(top);
  items.set_keeps_listings(false);
  EXPECT_EQ(text_in_pieces(listing, items, runner), expected);
  // The selected folder keeps its own listing; each folder below it went
  // once it was written.
  auto &selected = static_cast<NVItemFolder &>(*items.selected()[0]);
  ASSERT_TRUE(selected.is_loaded());
  for (const auto &[key, child] : selected.children()) {
    if (!child->is_folder()) continue;
    EXPECT_FALSE(static_cast<NVItemFolder &>(*child).is_loaded()) << utf8_encode(child->name());
  }
  // A second run lists them again.
  EXPECT_EQ(listing.generate_text(items, runner), expected);
}

// A chain of folders deeper than listings go, listed ahead on several
// workers and let go once written: nothing below the deepest level listed is
// listed ahead, so no worker is left with a folder the listing let go.
TEST_F(GenerateTest, AListingDeeperThanListingsGoLetsItsFoldersGoSafely) {
  constexpr int levels = 1030;
  // One level at a time: the library's create_directories gives up on paths this long.
  fs::path chain = temp.path() / "top";
  std::error_code error;
  fs::create_directory(chain, error);
  for (int i = 0; i < levels && !error; ++i) {
    chain /= "d";
    fs::create_directory(chain, error);
  }
  if (error) GTEST_SKIP() << "cannot make a tree that deep here: " << error.message();
  PelorinCommand listing(u"Listing");
  listing.set_separator(u"\n");
  listing.file_parts()->push_back(name_part());
  listing.set_folders_same_as_files(false);
  listing.folder_parts()->push_back(name_part());
  auto subfolders = std::make_shared<ItemPartFolderSubfolders>();
  subfolders->set_indent_text(u" ");
  subfolders->set_start_text(u"\n");
  listing.folder_parts()->push_back(subfolders);

  NVItemsSet::set_walk_processors(4);
  NVItemsSet kept(temp.windows_path(u"top"));
  const std::u16string expected = listing.generate_text(kept, runner);
  for (int run = 0; run < 3; ++run) {
    NVItemsSet items(temp.windows_path(u"top"));
    items.set_keeps_listings(false);
    EXPECT_EQ(listing.generate_text(items, runner), expected) << "run " << run;
  }
  NVItemsSet::set_walk_processors(0);
  // The selected folder, then one line per level down to the 1,024th.
  EXPECT_EQ(std::count(expected.begin(), expected.end(), u'\n'), 1024);
}

// Stops after the runner was asked that many times; asked from any thread.
class StopAfterAsks : public RecordingRunner {
public:
  explicit StopAfterAsks(int asks) : left_(asks) {}
  bool aborted() override { return left_.fetch_sub(1) <= 0; }

private:
  std::atomic<int> left_;
};

// A listing of a deep and wide tree stopped by the runner at many points,
// written at once and as its items are placed, with workers listing ahead:
// the walk lets each folder go as it stops, and no worker may list (or read
// the path of) a folder below one it let go. Each stopped text is the
// beginning of the whole text.
TEST_F(GenerateTest, AListingStoppedAnywhereLeavesNoWorkOnFoldersItLetGo) {
  for (int t = 0; t < 8; ++t)
    for (int s = 0; s < 6; ++s) {
      std::u16string folder =
          u"top/t" + utf8_decode(std::to_string(t)) + u"/s" + utf8_decode(std::to_string(s));
      for (int level = 0; level < 5; ++level, folder += u"/d") {
        temp.write_file(folder + u"/a.txt");
        temp.write_file(folder + u"/b.txt");
      }
    }
  PelorinCommand listing(u"Listing");
  listing.set_separator(u"\n");
  listing.file_parts()->push_back(name_part());
  listing.set_folders_same_as_files(false);
  listing.folder_parts()->push_back(name_part());
  auto subfolders = std::make_shared<ItemPartFolderSubfolders>();
  subfolders->set_indent_text(u" ");
  subfolders->set_start_text(u"\n");
  listing.folder_parts()->push_back(subfolders);
  auto files = std::make_shared<ItemPartFolderFiles>();
  files->set_indent_text(u" ");
  files->set_start_text(u"\n");
  listing.folder_parts()->push_back(files);

  const std::u16string top = temp.windows_path(u"top");
  NVItemsSet kept(top);
  const std::u16string whole = listing.generate_text(kept, runner);
  NVItemsSet::set_walk_processors(4);
  struct Restore {
    ~Restore() { NVItemsSet::set_walk_processors(0); }
  } restore;
  for (int asks = 1; asks < 400; asks += 1 + asks / 8) {
    for (const bool as_placed : {false, true}) {
      SCOPED_TRACE((as_placed ? "as placed, after " : "at once, after ") + std::to_string(asks));
      NVItemsSet items(top);
      items.set_keeps_listings(false);
      StopAfterAsks stopping(asks);
      std::u16string text;
      if (as_placed) {
        PelorinCommand::ItemStream stream(
            listing, stopping, [&](std::u16string_view piece) { text += piece; }, items);
        stream.write(items.selected().front());
        text += stream.finish();
      } else {
        text = listing.generate_text(items, stopping);
      }
      EXPECT_TRUE(whole.starts_with(text)) << utf8_encode(text.substr(0, 200));
    }
  }
}

// Without the frame for one item, the first item's text of any length is
// handed on as it is made when the start text is empty, and held otherwise
// (in a scratch file past a bound) until a second item or the end tells
// whether the start text goes before it: the text is the same either way.
TEST_F(GenerateTest, AFirstItemOfAnyLengthWithoutTheFrameForOneItem) {
  // Pairs land on every boundary the text may be cut at.
  std::u16string long_text;
  for (int i = 0; long_text.size() < 3'000'000; ++i)
    long_text += i % 3 ? u"\U0001F600" : u"abc";
  const std::u16string a = file(u"a.txt");
  const std::u16string b = file(u"b.txt");
  for (const std::u16string start : {u"", u"<<"}) {
    PelorinCommand command(u"Long");
    command.set_no_start_end_text_if_one_item(true);
    command.set_start_text(start);
    command.set_end_text(u">>");
    command.set_separator(u"|");
    std::size_t handed = 0;
    bool handed_while_written = false;
    command.file_parts()->push_back(
        std::make_shared<CallbackPart>([&](GenerateContext &context, NVItemBase &item) {
          if (item.name() != u"a.txt") {
            context.append(item.name());
            return;
          }
          for (std::size_t at = 0; at < long_text.size(); at += 10'000) {
            context.append(std::u16string_view(long_text).substr(at, 10'000));
            context.offer_output();
          }
          handed_while_written = handed != 0;
        }));
    for (const bool two : {false, true}) {
      SCOPED_TRACE(utf8_encode(start) + (two ? ", two items" : ", one item"));
      NVItemsSet items(two ? std::vector<std::u16string>{a, b} : std::vector<std::u16string>{a});
      std::u16string text;
      handed = 0;
      {
        PelorinCommand::ItemStream stream(
            command, runner,
            [&](std::u16string_view piece) {
              EXPECT_FALSE(piece.empty());
              EXPECT_FALSE(is_high_surrogate(piece.back()));
              text += piece;
              ++handed;
            },
            items);
        for (const auto &item : items.selected())
          stream.write(item);
        text += stream.finish();
      }
      EXPECT_TRUE(text == (two ? start + long_text + u"|b.txt>>" : long_text))
          << text.size() << " units";
      EXPECT_EQ(handed_while_written, start.empty());
    }
  }
}

// A given folder's listing of its files with their checksums, written as the
// items are placed: each file is hashed once (on the workers, ahead of the
// text), and the folder itself is listed, never hashed.
TEST_F(GenerateTest, ChecksumsInAGivenFoldersListingComeOutInOrder) {
  std::vector<std::u16string> files;
  for (int i = 0; i < 300; ++i)
    files.push_back(file((u"top/f" + utf8_decode(std::to_string(1000 + i))).c_str(),
                         std::string(i * 97 % 5000, char('a' + i % 26))));
  const std::u16string other = file(u"other.txt", "other");
  PelorinCommand sums(u"Sums");
  sums.set_separator(u"\n");
  sums.file_parts()->push_back(checksum_part(ChecksumType::SHA256));
  sums.file_parts()->push_back(text_part(u" "));
  sums.file_parts()->push_back(name_part());
  sums.set_folders_same_as_files(false);
  sums.folder_parts()->push_back(name_part());
  auto listing = std::make_shared<ItemPartFolderFiles>();
  listing->set_indent_text(u"  ");
  listing->set_start_text(u"\n");
  sums.folder_parts()->push_back(listing);
  const auto line = [](const std::u16string &path) {
    return compute_file_checksum(path, ChecksumType::SHA256, {}) + u" " +
           path.substr(path.rfind(u'\\') + 1);
  };
  std::u16string expected = line(other) + u"\ntop\n";
  for (std::size_t i = 0; i < files.size(); ++i)
    expected += (i == 0 ? u"  " : u"\n  ") + line(files[i]);
  const std::u16string top = temp.windows_path(u"top");
  NVItemsSet::set_walk_processors(4);
  struct Restore {
    ~Restore() { NVItemsSet::set_walk_processors(0); }
  } restore;
  NVItemsSet items(std::vector<std::u16string>{other, top});
  items.set_keeps_listings(false);
  std::u16string text;
  {
    PelorinCommand::ItemStream stream(
        sums, runner, [&](std::u16string_view piece) { text += piece; }, items);
    for (const auto &item : items.selected())
      stream.write(item);
    text += stream.finish();
  }
  EXPECT_TRUE(text == expected) << utf8_encode(text.substr(0, 300));
  std::map<std::u16string, int> scanned;
  for (const auto &path : runner.scanned)
    ++scanned[path];
  EXPECT_EQ(scanned[top], 1);
  EXPECT_EQ(scanned[files[0]], 1);
  EXPECT_EQ(scanned[files.back()], 1);
  EXPECT_EQ(scanned.size(), files.size() + 2);
}

// Folders listed beside items selected inside them, in either order, placed
// one by one and all at once (the folders add_all makes share where their
// children's nodes come from): workers list the folders side by side, each
// as one that holds nothing selected, with every entry once.
TEST_F(GenerateTest, FoldersListedBesideItemsSelectedInsideThem) {
  constexpr int folders = 20;
  constexpr int files = 300;
  const auto number = [](int value) {
    const std::string digits = std::to_string(value);
    return utf8_decode(std::string(3 - digits.size(), '0') + digits);
  };
  for (int f = 1; f <= folders; ++f)
    for (int i = 1; i <= files; ++i)
      file((u"top/s" + number(f) + u"/f" + number(i)).c_str());
  PelorinCommand listing(u"Listing");
  listing.set_separator(u"\n");
  listing.file_parts()->push_back(name_part());
  listing.set_folders_same_as_files(false);
  listing.folder_parts()->push_back(name_part());
  for (const std::shared_ptr<ItemPartFolderContents> &part :
       {std::shared_ptr<ItemPartFolderContents>(std::make_shared<ItemPartFolderSubfolders>()),
        std::shared_ptr<ItemPartFolderContents>(std::make_shared<ItemPartFolderFiles>())}) {
    part->set_indent_text(u"  ");
    part->set_start_text(u"\n");
    listing.folder_parts()->push_back(part);
  }
  const auto listed = [&](const std::vector<std::u16string> &paths, bool all_at_once) {
    NVItemsSet items;
    if (all_at_once)
      items.add_all(paths, [](const std::u16string &, const std::exception &error) {
        ADD_FAILURE() << error.what();
      });
    else
      for (const auto &path : paths)
        items.add(path);
    return listing.generate_text(items, runner);
  };
  const std::u16string top = temp.windows_path(u"top");
  const std::u16string s03 = temp.windows_path(u"top\\s003");
  const std::u16string top_alone = listed({top}, false);
  const std::u16string s03_alone = listed({s03}, false);
  ASSERT_EQ(std::count(top_alone.begin(), top_alone.end(), u'\n'), folders * (files + 1));
  std::vector<std::u16string> inside;
  std::u16string inside_text;
  for (int f = 1; f <= folders; ++f) {
    inside.push_back(temp.windows_path(u"top\\s" + number(f) + u"\\f001"));
    inside_text += u"\nf001";
  }
  const auto with = [](std::vector<std::u16string> paths, const std::vector<std::u16string> &more) {
    paths.insert(paths.end(), more.begin(), more.end());
    return paths;
  };
  const struct {
    const char *label;
    std::vector<std::u16string> paths;
    std::u16string text;
  } cases[] = {
      {"the folder, then a file in each of its folders", with({top}, inside),
       top_alone + inside_text},
      {"the files, then the folder", with(inside, {top}),
       inside_text.substr(1) + u"\n" + top_alone},
      {"the folder, then one of its folders", {top, s03}, top_alone + u"\n" + s03_alone},
      {"a folder, then the folder above it", {s03, top}, s03_alone + u"\n" + top_alone},
      {"the folder, one of its folders and a file in that",
       {top, s03, inside[2]},
       top_alone + u"\n" + s03_alone + u"\nf001"},
  };
  for (const auto &c : cases)
    for (const bool all_at_once : {true, false})
      EXPECT_TRUE(listed(c.paths, all_at_once) == c.text)
          << c.label << (all_at_once ? ", placed all at once" : ", placed one by one");
}

TEST_F(GenerateTest, ManyFoldersAndFilesShareTheWorkers) {
  // Enough work for several workers in each step, so they really run side by side.
  std::vector<std::u16string> selected;
  for (int f = 0; f < 8; ++f) {
    const std::u16string top = u"top" + std::u16string(1, static_cast<char16_t>(u'0' + f));
    for (int i = 0; i < 6; ++i) {
      const std::u16string name = std::u16string(1, static_cast<char16_t>(u'a' + i));
      file((top + u"/" + name).c_str(), std::string(static_cast<std::size_t>(f * 10 + i), 'x'));
      file((top + u"/sub/" + name).c_str(), std::string(static_cast<std::size_t>(i), 'y'));
    }
    selected.push_back(temp.windows_path(top));
  }
  PelorinCommand listing(u"Listing");
  listing.set_separator(u",");
  listing.file_parts()->push_back(checksum_part(ChecksumType::SHA1));
  listing.file_parts()->push_back(checksum_part(ChecksumType::XXHash64));
  listing.set_folders_same_as_files(false);
  listing.folder_parts()->push_back(std::make_shared<ItemPartFolderSubfolders>());
  listing.folder_parts()->push_back(std::make_shared<ItemPartFolderFiles>());
  NVItemsSet items(selected);
  listing.generate_text(items, runner);

  std::map<std::u16string, int> reports;
  for (const auto &path : runner.scanned)
    ++reports[path];
  EXPECT_EQ(runner.statuses, (std::vector<std::u16string>{u"Computing checksums..."}));
  for (const auto &top : items.selected()) {
    const auto &folder = static_cast<NVItemFolder &>(*top);
    ASSERT_TRUE(folder.is_loaded());
    const auto sub = std::static_pointer_cast<NVItemFolder>(folder.find_child(u"sub"));
    ASSERT_TRUE(sub && sub->is_loaded());
    for (const NVItemFolder *level :
         std::initializer_list<const NVItemFolder *>{&folder, sub.get()})
      for (const auto &[key, child] : level->children()) {
        if (child->is_folder()) continue;
        EXPECT_EQ(reports[child->full_path()], 2) << "hashed once per type";
        EXPECT_EQ(child->get_checksum(ChecksumType::SHA1),
                  compute_file_checksum(child->full_path(), ChecksumType::SHA1));
        EXPECT_EQ(child->get_checksum(ChecksumType::XXHash64),
                  compute_file_checksum(child->full_path(), ChecksumType::XXHash64));
      }
  }
}

// Checksums of expanded folders are computed on workers ahead of the text as
// the walk goes; the console's way lets each folder's items go once they are
// written. Either way the text is the walk's order with every digest, a folder
// selected twice is written twice, and a listed file that cannot be hashed
// gets its report and its empty place.
TEST_F(GenerateTest, ChecksumsOfExpandedFoldersComeOutInTheWalksOrder) {
  const auto number = [](int i) {
    const std::string digits = std::to_string(i);
    return utf8_decode(std::string(4 - digits.size(), '0') + digits);
  };
  std::vector<std::u16string> files;
  for (int i = 0; i < 300; ++i)
    files.push_back(file((u"top/a" + number(i)).c_str(), "a" + std::to_string(i)));
  temp.make_folder(u"top/empty");
  for (int i = 0; i < 2000; ++i)
    files.push_back(file((u"top/sub/b" + number(i)).c_str(), "b" + std::to_string(i)));
  for (int i = 0; i < 100; ++i)
    files.push_back(file((u"top/sub/deeper/c" + number(i)).c_str(), "c" + std::to_string(i)));
  const std::u16string gone = temp.windows_path(u"top/zz");
  const std::u16string other = file(u"other");
  // The top folder's listing shows a file that is not there.
  const std::u16string top = temp.windows_path(u"top");
  const FolderLister lister = [&](const std::u16string &path) {
    auto entries = platform::list_directory(add_long_path_prefix(path));
    std::vector<NVItemInfo> listing;
    for (auto &entry : *entries)
      listing.push_back(item_info_from_attributes(entry.data, std::move(entry.name)));
    if (path == top) listing.emplace_back(u"zz", 0, 0, 0, 0, 0, false);
    return std::optional(std::move(listing));
  };
  set_folder_lister(&lister);
  struct Restore {
    ~Restore() { set_folder_lister(nullptr); }
  } restore;

  PelorinCommand sums(u"Sums");
  sums.set_add_files_from_folders(true);
  sums.set_separator(u"\n");
  sums.file_parts()->push_back(std::make_shared<ItemPartPath>());
  sums.file_parts()->push_back(text_part(u" "));
  sums.file_parts()->push_back(checksum_part(ChecksumType::SHA256));
  std::u16string once;
  for (const auto &path : files)
    once += path + u" " + compute_file_checksum(path, ChecksumType::SHA256, {}) + u"\n";
  once += gone + u" \n";
  const std::u16string expected = once + other + u" " +
                                  compute_file_checksum(other, ChecksumType::SHA256, {}) + u"\n" +
                                  once.substr(0, once.size() - 1);
  for (const bool keeps : {true, false}) {
    SCOPED_TRACE(keeps ? "listings kept" : "listings let go");
    NVItemsSet items(std::vector<std::u16string>{top, other, top});
    items.set_keeps_listings(keeps);
    runner.unread_items.clear();
    std::u16string joined;
    const std::u16string rest =
        sums.generate_text(items, runner, [&](std::u16string_view piece) { joined += piece; });
    EXPECT_TRUE(joined + rest == expected);
    ASSERT_EQ(runner.unread_items.size(), 2u);
    EXPECT_EQ(runner.unread_items[0].what, PelorinRunner::Unread::Checksum);
    EXPECT_EQ(runner.unread_items[1].path, gone);
    EXPECT_EQ(static_cast<NVItemFolder &>(*items.selected()[0]).is_loaded(), keeps);
  }
}

// Long listings of parts that read only their item are written as the walk
// lists the folders, or, for selected files, in blocks on worker threads; the
// text must be the same as one thread writes it from the finished list. The
// parameter selects the folders (true) or every file in them (false).
class LongListingTest : public GenerateTest, public testing::WithParamInterface<bool> {
protected:
  static constexpr int folders = 5;
  static constexpr int files_per_folder = 1000;

  // The tests only read the files, and under Wine making and removing 5,000
  // files takes long: they are made once for the whole suite.
  static void SetUpTestSuite() {
    tree_ = std::make_unique<test_support::TempFolder>();
    for (int f = 0; f < folders; ++f) {
      tree_->make_folder(folder_name(f));
      for (int i = 0; i < files_per_folder; ++i)
        std::ofstream(tree_->path() / folder_name(f) / file_name(i)).put('x');
    }
  }
  static void TearDownTestSuite() { tree_.reset(); }
  static const test_support::TempFolder &tree() { return *tree_; }
  static std::u16string folder_name(int f) { return u"d" + utf8_decode(std::to_string(f)); }
  static std::u16string file_name(int i) {
    std::string digits = std::to_string(i);
    return utf8_decode("f" + std::string(4 - digits.size(), '0') + digits + ".txt");
  }
  PelorinCommand listing_command() const {
    PelorinCommand command(u"Listing");
    command.set_add_files_from_folders(GetParam());
    command.set_start_text(u"<");
    command.set_end_text(u">");
    command.set_separator(u"\n");
    command.file_parts()->push_back(std::make_shared<ItemPartPath>());
    command.file_parts()->push_back(text_part(u" = "));
    command.file_parts()->push_back(name_part());
    return command;
  }
  // The listing's lines as the walk orders them: folders, then files, by name.
  std::vector<std::u16string> expected_lines() const {
    std::vector<std::u16string> lines;
    for (int f = 0; f < folders; ++f)
      for (int i = 0; i < files_per_folder; ++i)
        lines.push_back(tree().windows_path(folder_name(f)) + u"\\" + file_name(i) + u" = " +
                        file_name(i));
    return lines;
  }
  NVItemsSet selection() const {
    std::vector<std::u16string> paths;
    for (int f = 0; f < folders; ++f) {
      if (GetParam()) {
        paths.push_back(tree().windows_path(folder_name(f)));
        continue;
      }
      for (int i = 0; i < files_per_folder; ++i)
        paths.push_back(tree().windows_path(folder_name(f)) + u"\\" + file_name(i));
    }
    return NVItemsSet(paths);
  }

private:
  inline static std::unique_ptr<test_support::TempFolder> tree_;
};

TEST_P(LongListingTest, IsWrittenInOrderWithItsSeparatorsAndFrame) {
  PelorinCommand command = listing_command();
  NVItemsSet items = selection();
  std::u16string expected = u"<";
  for (const auto &line : expected_lines())
    expected += (expected.size() > 1 ? u"\n" : u"") + line;
  expected += u">";
  EXPECT_EQ(command.generate_text(items, runner), expected);
}

// The console program's way: the text handed out in pieces while the walk
// goes on, the listings let go once written, and a selected file below a
// selected folder still in its place. The pieces joined are the same text.
TEST_P(LongListingTest, HandedOutInPiecesWithListingsLetGo) {
  PelorinCommand command = listing_command();
  command.set_start_text(u"\U0001F600<");
  NVItemsSet kept = selection();
  kept.add(tree().windows_path(folder_name(1)) + u"\\" + file_name(7));
  const std::u16string expected = command.generate_text(kept, runner);

  NVItemsSet items = selection();
  items.add(tree().windows_path(folder_name(1)) + u"\\" + file_name(7));
  items.set_keeps_listings(false);
  EXPECT_EQ(text_in_pieces(command, items, runner), expected);
  // A second run over the same set lists the folders again.
  EXPECT_EQ(command.generate_text(items, runner), expected);
}

TEST_P(LongListingTest, AnAutoNumberStillCountsInOrder) {
  PelorinCommand command = listing_command();
  command.file_parts()->push_front(text_part(u" "));
  command.file_parts()->push_front(std::make_shared<ItemPartAutoNumber>());
  NVItemsSet items = selection();
  const std::u16string text = command.generate_text(items, runner);
  const auto lines = expected_lines();
  std::u16string expected = u"<";
  for (std::size_t i = 0; i < lines.size(); ++i)
    expected += (i ? u"\n" : u"") + utf8_decode(std::to_string(i)) + u" " + lines[i];
  expected += u">";
  EXPECT_EQ(text, expected);
}

TEST_P(LongListingTest, TheFileFilterKeepsItsFiles) {
  PelorinCommand command = listing_command();
  command.set_file_filter(
      true, {},
      ItemFilter(ItemFilter::FilterMode::Wildcard, ItemFilter::FilterAction::Include, u"*7.txt"));
  NVItemsSet items = selection();
  std::u16string expected = u"<";
  for (const auto &line : expected_lines())
    if (line.ends_with(u"7.txt")) expected += (expected.size() > 1 ? u"\n" : u"") + line;
  expected += u">";
  EXPECT_EQ(command.generate_text(items, runner), expected);
}

TEST_P(LongListingTest, AnAbortStopsTheRun) {
  PelorinCommand command = listing_command();
  std::atomic<int> written{0};
  command.file_parts()->push_back(
      std::make_shared<CallbackPart>([&](GenerateContext &, NVItemBase &) {
        // Every item from the 100th on raises the abort itself: the worker
        // that counts the 100th may be held before it can, while others go on.
        if (++written >= 100) runner.abort = true;
      }));
  NVItemsSet items = selection();
  const std::u16string text = command.generate_text(items, runner);
  // Each worker stops after the item it is writing, so each writes at most
  // one from the 100th on; the pool is as large as the processors the test
  // may run on.
  const unsigned workers = platform::usable_processor_count();
  EXPECT_LE(written.load(), 100 + static_cast<int>(workers));
  // The text is what one thread would have written up to some item: a
  // beginning of the whole listing, never a later part without the earlier,
  // in its frame.
  std::u16string whole;
  for (const auto &line : expected_lines())
    whole += (whole.empty() ? u"" : u"\n") + line;
  ASSERT_GE(text.size(), 2u);
  EXPECT_EQ(text.front(), u'<');
  EXPECT_EQ(text.back(), u'>');
  const std::u16string body = text.substr(1, text.size() - 2);
  EXPECT_TRUE(whole.starts_with(body)) << body.size();
  EXPECT_LT(body.size(), whole.size());
}

INSTANTIATE_TEST_SUITE_P(SelectingFoldersOrFiles, LongListingTest, testing::Bool());

TEST_F(GenerateTest, AnAbortedRunOnWorkersKeepsTheBeginningOfItsText) {
  const std::vector<std::u16string> paths = long_list(6000);
  NVItemsSet items(paths);
  const NVItemBase *first = items.selected().front().get();

  // The first item waits while the other workers write their blocks, so that
  // later blocks are finished when the run stops: they must not be kept
  // without the first.
  PelorinCommand command(u"Listing");
  command.set_start_text(u"<");
  command.set_end_text(u">");
  command.set_separator(u"\n");
  command.file_parts()->push_back(name_part());
  const auto caller = std::this_thread::get_id();
  std::mutex mutex;
  std::condition_variable changed;
  int others = 0;
  command.file_parts()->push_back(
      std::make_shared<CallbackPart>([&](GenerateContext &, NVItemBase &item) {
        std::unique_lock<std::mutex> lock(mutex);
        if (&item != first) {
          ++others;
          changed.notify_all();
          return;
        }
        ASSERT_NE(std::this_thread::get_id(), caller) << "not written on workers";
        // Until the others have stopped writing for a while.
        for (int seen = -1; seen != others;) {
          seen = others;
          changed.wait_for(lock, std::chrono::milliseconds(300), [&] { return others != seen; });
        }
        runner.abort = true;
      }));
  const std::u16string text = command.generate_text(items, runner);
  EXPECT_TRUE(text == u"<a.txt>") << "a text of " << text.size() << " characters";
  EXPECT_GT(others, 0);
}

// Selected files written in blocks on workers go to the sink block by block;
// a surrogate pair that spans two blocks (an item's text ending in its high
// half, the separator after it holding the low half) stays in one piece.
TEST_F(GenerateTest, BlocksHandedOutNeverSplitAPair) {
  const std::vector<std::u16string> paths = long_list(9000);
  PelorinCommand command(u"Pairs");
  command.set_start_text(u"<");
  command.set_end_text(u">");
  command.set_separator(u"\xDE00");
  command.file_parts()->push_back(name_part());
  command.file_parts()->push_back(text_part(u"\xD83D"));
  NVItemsSet whole(paths);
  const std::u16string expected = command.generate_text(whole, runner);
  ASSERT_EQ(expected.size(), 2 + 9000 * 7 - 1);

  NVItemsSet items(paths);
  std::u16string joined;
  int pieces = 0;
  const std::u16string rest = command.generate_text(items, runner, [&](std::u16string_view piece) {
    ASSERT_FALSE(piece.empty());
    EXPECT_FALSE(is_high_surrogate(piece.back()));
    joined += piece;
    ++pieces;
  });
  EXPECT_GT(pieces, 1);
  EXPECT_TRUE(joined + rest == expected);
}

// A long list's text goes to the sink as its blocks are done, in order, not
// once the whole text is made: the first blocks have reached the sink while
// the last item is still being written.
TEST_F(GenerateTest, TheSinkGetsTheFirstBlocksBeforeTheLastIsWritten) {
  const std::vector<std::u16string> paths = long_list(9000);
  NVItemsSet items(paths);
  const NVItemBase *last = items.selected().back().get();
  bool streaming = false;
  PelorinCommand command(u"Streamed");
  command.set_separator(u"\n");
  command.file_parts()->push_back(name_part());
  std::mutex mutex;
  std::condition_variable received;
  std::size_t sunk = 0;
  bool sunk_before_last = false;
  command.file_parts()->push_back(std::make_shared<CallbackPart>([&](GenerateContext &,
                                                                     NVItemBase &item) {
    if (&item != last || !streaming) return;
    std::unique_lock<std::mutex> lock(mutex);
    sunk_before_last = received.wait_for(lock, std::chrono::seconds(20), [&] { return sunk != 0; });
  }));
  NVItemsSet whole(paths);
  const std::u16string expected = command.generate_text(whole, runner);
  ASSERT_EQ(expected.size(), 9000 * 6 - 1);

  streaming = true;
  std::u16string joined;
  const std::u16string rest = command.generate_text(items, runner, [&](std::u16string_view piece) {
    joined += piece;
    std::lock_guard<std::mutex> lock(mutex);
    sunk += piece.size();
    received.notify_all();
  });
  EXPECT_TRUE(sunk_before_last);
  EXPECT_TRUE(joined + rest == expected);
}

TEST_F(GenerateTest, APartThatThrowsEndsTheRun) {
  PelorinCommand command = names_command();
  command.file_parts()->push_back(std::make_shared<CallbackPart>(
      [](GenerateContext &, NVItemBase &) { throw std::runtime_error("part failed"); }));
  NVItemsSet items(file(u"a"));
  EXPECT_THROW(command.generate_text(items, runner), std::runtime_error);
}

TEST(WorkerCount, HardwareThreadsNoMoreThanTheWorkAtLeastOne) {
  const struct {
    std::size_t work;
    unsigned hardware;
    unsigned workers;
  } cases[] = {{10, 4, 4}, {2, 8, 2}, {5, 0, 1}, {0, 8, 1}, {1, 1, 1}};
  for (const auto &c : cases)
    EXPECT_EQ(worker_count(c.work, c.hardware), c.workers);
}

TEST(RunOnWorkers, AFailedThreadStartStopsAndJoinsTheOthers) {
  std::atomic<int> started{0};
  std::atomic<bool> saw_stop{false};
  int starts = 0;
  const ThreadStarter fail_second = [&](std::function<void()> body) {
    if (++starts == 2)
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    return std::thread(std::move(body));
  };
  EXPECT_THROW(run_on_workers(
                   3,
                   [&](unsigned, const std::atomic<bool> &stop) {
                     ++started;
                     while (!stop)
                       std::this_thread::yield();
                     saw_stop = true;
                   },
                   fail_second),
               std::system_error);
  EXPECT_EQ(started.load(), 1);
  EXPECT_TRUE(saw_stop.load());
}

TEST(RunOnWorkers, AnEscapingErrorIsRethrownAfterAllJoin) {
  std::atomic<int> finished{0};
  EXPECT_THROW(run_on_workers(4,
                              [&](unsigned worker, const std::atomic<bool> &) {
                                ++finished;
                                if (worker == 2) throw std::bad_alloc();
                              }),
               std::bad_alloc);
  EXPECT_EQ(finished.load(), 4);
}

} // namespace
