// The folder-contents parts: listings of a folder's files or subfolders written with the
// command's own part lists.
#include "core/item_part_folder_contents.h"

#include "core/item_part_auto_number.h"
#include "core/item_part_text.h"
#include "core/items_set.h"
#include "core/tests/item_part_fixture.h"
#include "core/tests/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#if __has_include(<pthread.h>)
#include <pthread.h>
// run_on_stack needs this macro to set a thread's stack size. Where it is missing, run_on_stack
// returns false and the deep-nesting test skips itself instead of failing.
#define HAVE_PTHREAD_STACK_SIZE 1
#endif

using namespace item_part_test;

namespace {

// Builds the part through the class that matches the type; a type other than Files gives the
// subfolder listing. Texts left out stay empty, so listing(Files) writes bare entries with only
// the command's separator between them.
std::shared_ptr<ItemPartFolderContents> listing(ItemPartFolderContents::ContentsType type,
                                                std::u16string indent = {},
                                                std::u16string start = {},
                                                std::u16string end = {}) {
  std::shared_ptr<ItemPartFolderContents> part;
  if (type == ItemPartFolderContents::Files)
    part = std::make_shared<ItemPartFolderFiles>();
  else
    part = std::make_shared<ItemPartFolderSubfolders>();
  part->set_indent_text(std::move(indent));
  part->set_start_text(std::move(start));
  part->set_end_text(std::move(end));
  return part;
}

std::shared_ptr<ItemPartAutoNumber> counter_from_one() {
  auto part = std::make_shared<ItemPartAutoNumber>();
  part->set_start(1);
  return part;
}

// A folder tree on disk, selected as one folder.
class FolderContentsTest : public ::testing::Test {
protected:
  // The returned item belongs to the set held by the fixture, and the next call replaces that set.
  // Don't use an item from an earlier select after selecting again.
  NVItemBase &select(std::u16string_view relative) {
    set = std::make_unique<NVItemsSet>(temp.windows_path(relative));
    return *set->selected().at(0);
  }
  // Each call gets a new context, so the output starts empty, but the runner is the fixture's own.
  // Its scanned folders and its count of abort checks add up over all the calls in one test.
  std::u16string list(const ItemPartFolderContents &part, NVItemBase &item, int depth = 0) {
    GenerateContext context(&command, &runner);
    part.generate(context, item, depth);
    return context.output;
  }

  // Members are destroyed in reverse order, so with temp declared first the folder on disk
  // outlives the set that was read from it.
  test_support::TempFolder temp;
  std::unique_ptr<NVItemsSet> set;
  StubCommand command;
  RecordingRunner runner;
};

TEST_F(FolderContentsTest, FilesAreListedInCaseBlindOrderWithinTheFrame) {
  temp.write_file(u"top/b.txt");
  temp.write_file(u"top/A.txt");
  temp.write_file(u"top/sub/inner.txt");
  command.file_parts.push_back(std::make_shared<ItemPartName>());
  NVItemBase &top = select(u"top");

  // Only the direct files of top appear: sub/inner.txt lies one level lower and sub itself is not
  // a file. The line feed between the names is the stub command's default separator, not text from
  // the part.
  EXPECT_EQ(list(*listing(ItemPartFolderContents::Files, u"", u"[", u"]"), top), u"[A.txt\nb.txt]");
  EXPECT_EQ(runner.scanned, std::vector<std::u16string>{temp.windows_path(u"top")});
  // The indent comes after the start text and is repeated behind the separator's line feed, so
  // both names get their two spaces while the brackets stay outside.
  EXPECT_EQ(list(*listing(ItemPartFolderContents::Files, u"  ", u"[", u"]"), top),
            u"[  A.txt\n  b.txt]");
  // Subfolders are written with the folder parts, here the file parts.
  command.folders_have_own_parts = false;
  EXPECT_EQ(list(*listing(ItemPartFolderContents::Subfolders, u"", u"<", u">"), top), u"<sub>");
}

TEST_F(FolderContentsTest, NothingAtAllForFilesAndEmptyListings) {
  temp.write_file(u"only-files/a.txt");
  temp.make_folder(u"empty");
  temp.write_file(u"file.txt");
  command.file_parts.push_back(std::make_shared<ItemPartName>());
  const auto files = listing(ItemPartFolderContents::Files, u">", u"[", u"]");
  const auto folders = listing(ItemPartFolderContents::Subfolders, u">", u"[", u"]");
  // A file has no contents to list, so not even the indent or the brackets are written. The check
  // that follows shows that no folder was reported as scanned either.
  EXPECT_EQ(list(*files, select(u"file.txt")), u"");
  EXPECT_TRUE(runner.scanned.empty());
  EXPECT_EQ(list(*files, select(u"empty")), u"");
  EXPECT_EQ(list(*folders, select(u"only-files")), u"");
  // Entries whose parts write nothing leave the listing empty as well.
  command.file_parts.clear();
  EXPECT_EQ(list(*files, select(u"only-files")), u"");
}

TEST_F(FolderContentsTest, EnabledFiltersThinTheirKindOnly) {
  temp.write_file(u"top/keep.txt");
  temp.write_file(u"top/drop.log");
  temp.make_folder(u"top/keepdir");
  temp.make_folder(u"top/dropdir");
  command.file_parts.push_back(std::make_shared<ItemPartName>());
  command.separator_text = u",";
  NVItemBase &top = select(u"top");
  const auto files = listing(ItemPartFolderContents::Files);
  const auto folders = listing(ItemPartFolderContents::Subfolders);
  command.folders_have_own_parts = false;

  // Both filters are set up while their switches are still off. The stub hands out a null pointer
  // for a filter that is off, which the listing has to take as no filtering.
  command.folder_filter =
      ItemFilter(ItemFilter::FilterMode::Wildcard, ItemFilter::FilterAction::Exclude, u"drop*");
  command.file_filter =
      ItemFilter(ItemFilter::FilterMode::Extensions, ItemFilter::FilterAction::Include, u"txt");
  // Switched off, neither filter removes anything.
  EXPECT_EQ(list(*folders, top), u"dropdir,keepdir");
  EXPECT_EQ(list(*files, top), u"drop.log,keep.txt");

  // The switches are turned on one after the other to show that each filter reaches its own kind
  // only: dropdir goes first while drop.log stays, and drop.log goes once the file filter is on
  // too.
  command.folder_filter_on = true;
  EXPECT_EQ(list(*folders, top), u"keepdir");
  EXPECT_EQ(list(*files, top), u"drop.log,keep.txt");
  command.file_filter_on = true;
  EXPECT_EQ(list(*files, top), u"keep.txt");

  command.folder_filter.set_pattern(u"");
  EXPECT_EQ(list(*folders, top), u"dropdir,keepdir");
}

TEST_F(FolderContentsTest, NestedListingsIndentOncePerLevel) {
  temp.write_file(u"top/s1/s2/c.txt");
  temp.write_file(u"top/a.txt");
  command.file_parts.push_back(std::make_shared<ItemPartName>());
  const auto subfolders = listing(ItemPartFolderContents::Subfolders, u"\t", u"\n");
  command.folder_parts.push_back(std::make_shared<ItemPartName>());
  // The listing is itself one of the folder parts, so every listed subfolder runs the same part
  // object again one level down. That is what makes the output nest.
  command.folder_parts.push_back(subfolders);
  command.folder_parts.push_back(std::make_shared<ItemPartText>(u"."));
  // From the inside out: s2 has no subfolders and gives "s2.", the listing of s1 makes that
  // "\n\ts2.", and the entry becomes "s1\n\ts2..". The outer listing then indents both lines
  // again, so s2 ends up behind two tabs.
  EXPECT_EQ(list(*subfolders, select(u"top")), u"\n\ts1\n\t\ts2..");
  // The three folders are top, s1 and s2. The last has no subfolders, but it must be read to find
  // that out.
  EXPECT_EQ(runner.scanned.size(), 3u);
}

TEST_F(FolderContentsTest, NumbersStartAgainInEveryListedFolder) {
  temp.write_file(u"top/x/f1");
  temp.write_file(u"top/x/f2");
  temp.write_file(u"top/y/g1");
  command.file_parts.push_back(counter_from_one());
  command.folder_parts.push_back(std::make_shared<ItemPartName>());
  command.folder_parts.push_back(listing(ItemPartFolderContents::Files, u"", u"(", u")"));
  GenerateContext context(&command, &runner);
  // A value other than the counter's start makes a lost one visible. Inside, x numbers its files 1
  // and 2 and y begins at 1 again; afterwards the caller must find its own 5 unchanged, so
  // numbering around a listing can go on.
  context.counter = 5;
  listing(ItemPartFolderContents::Subfolders)->generate(context, select(u"top"), 0);
  EXPECT_EQ(context.output, u"x(1\n2)\ny(1)");
  EXPECT_EQ(context.counter, 5u);
}

TEST_F(FolderContentsTest, LinksAreListedButNotEnteredBelowTheSelection) {
  temp.write_file(u"target/inside.txt");
  temp.make_folder(u"top");
  if (const auto why =
          test_support::make_symbolic_link(temp.path() / "target", temp.path() / "top" / "link");
      !why.empty())
    GTEST_SKIP() << why;
  NVItemBase &top = select(u"top");
  // No listing has run on top yet, so its children are loaded by hand before the link is looked
  // up. The cast holds because top was made as a folder.
  static_cast<NVItemFolder &>(top).load_children();
  const auto link = static_cast<NVItemFolder &>(top).find_child(u"link");
  ASSERT_TRUE(link);
  if (!link->is_link()) GTEST_SKIP() << "links are not reported as reparse points here";

  command.file_parts.push_back(std::make_shared<ItemPartName>());
  const auto files = listing(ItemPartFolderContents::Files, u"", u"[", u"]");
  command.folder_parts.push_back(std::make_shared<ItemPartName>());
  command.folder_parts.push_back(files);
  // The folder parts would write "link[inside.txt]" if the link were entered. Only its name comes
  // out, because the file listing inside the entry writes nothing for a link met below the
  // selection.
  EXPECT_EQ(list(*listing(ItemPartFolderContents::Subfolders), top), u"link");
  // A selected link is listed.
  EXPECT_EQ(list(*files, select(u"top/link")), u"[inside.txt]");
}

TEST_F(FolderContentsTest, AnAbortEndsTheEntryAfterItsPart) {
  temp.write_file(u"top/s/a");
  temp.write_file(u"top/s/b");
  command.file_parts.push_back(std::make_shared<ItemPartName>());
  command.file_parts.push_back(std::make_shared<ItemPartText>(u"!"));
  command.folder_parts.push_back(std::make_shared<ItemPartText>(u"S:"));
  command.folder_parts.push_back(listing(ItemPartFolderContents::Files));
  command.folder_parts.push_back(std::make_shared<ItemPartText>(u"never"));
  // The runner compares the count before raising it: the first check sees 0 >= 1 and lets the run
  // go on, the second sees 1 >= 1 and stops it. Later checks keep answering true, as the count
  // only grows.
  runner.abort_after_checks = 1;
  // Told to stop after its first part, the entry writes no other part, and
  // the listing inside it no entry: nothing is written after the stop.
  EXPECT_EQ(list(*listing(ItemPartFolderContents::Subfolders), select(u"top")), u"S:");
}

// The indent goes in front of the listing and after every line feed that
// more text follows, whatever the entry's parts write.
TEST_F(FolderContentsTest, IndentLines) {
  temp.write_file(u"top/only.txt");
  NVItemBase &top = select(u"top");
  const std::pair<std::u16string, std::u16string> rows[] = {
      {u"abc", u">abc"},        {u"a\nb", u">a\n>b"}, {u"a\nb\n", u">a\n>b\n"},
      {u"a\r\nb", u">a\r\n>b"}, {u"\n", u">\n"},      {u"\n\nx", u">\n>\n>x"},
      {u"a\rb", u">a\rb"},
  };
  // The folder holds a single file, so no separator is written and every line feed in the result
  // comes from the row's text. A final line feed gets no indent after it, and a lone carriage
  // return does not start a new line.
  for (const auto &[text, indented] : rows) {
    command.file_parts.clear();
    command.file_parts.push_back(std::make_shared<ItemPartText>(text));
    EXPECT_EQ(list(*listing(ItemPartFolderContents::Files, u">"), top), indented);
  }
}

TEST(ItemPartFolderContents, JsonAndEquality) {
  // Keys missing from the JSON leave their texts empty, while writing puts out all three keys in a
  // fixed order. A key that is present with the wrong type throws.
  ItemPartFolderFiles read(parse_object(R"({"indentText":"\t"})"));
  EXPECT_EQ(read.indent_text(), u"\t");
  EXPECT_EQ(read.start_text(), u"");
  EXPECT_EQ(boost::json::serialize(read.to_json()),
            R"({"indentText":"\t","startText":"","endText":""})");
  EXPECT_ANY_THROW(ItemPartFolderFiles(parse_object(R"({"startText":1})")));

  ItemPartFolderFiles files;
  ItemPartFolderSubfolders folders;
  // The kind counts in the comparison: both parts still have their default texts and differ only
  // in what they list.
  EXPECT_FALSE(files.equals(folders));
  EXPECT_TRUE(files.equals(ItemPartFolderFiles()));
  files.set_end_text(u"]");
  EXPECT_FALSE(files.equals(ItemPartFolderFiles()));
  // Assigning copies the texts between the two kinds; the kind stays.
  folders.assign(files);
  EXPECT_EQ(folders.end_text(), u"]");
  EXPECT_EQ(folders.type(), ItemPartBase::FolderSubfolders);
  const auto clone = folders.clone();
  EXPECT_EQ(clone->type(), ItemPartBase::FolderSubfolders);
  EXPECT_TRUE(clone->equals(folders));
  // A part of an unrelated type has no frame texts to give, so assigning it must leave the earlier
  // ones in place.
  folders.assign(ItemPartText(u"x"));
  EXPECT_EQ(folders.end_text(), u"]");
}

TEST(ItemPartFolderContents, AcceptsByKindWithoutACommand) {
  ItemTree tree;
  NVItemBase &file = tree.item(u"C:", u"f");
  NVItemBase &folder = tree.folder(u"C:\\d");
  // The kind of the item alone decides here, so a null command has to be accepted and must not be
  // dereferenced on this path.
  EXPECT_TRUE(ItemPartFolderFiles().accepts(nullptr, file));
  EXPECT_FALSE(ItemPartFolderFiles().accepts(nullptr, folder));
  EXPECT_TRUE(ItemPartFolderSubfolders().accepts(nullptr, folder));
  EXPECT_FALSE(ItemPartFolderSubfolders().accepts(nullptr, file));
}

// Runs the body on a thread with the given stack size.
bool run_on_stack(std::size_t bytes, const std::function<void()> &body) {
#ifdef HAVE_PTHREAD_STACK_SIZE
  // The attributes carry the stack size into pthread_create and are not needed once the thread
  // exists, so they are destroyed before the join and also when creation failed.
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, bytes);
  pthread_t thread;
  const int created = pthread_create(
      &thread, &attributes,
      [](void *argument) -> void * {
        (*static_cast<const std::function<void()> *>(argument))();
        return nullptr;
      },
      const_cast<std::function<void()> *>(&body));
  pthread_attr_destroy(&attributes);
  if (created != 0) return false;
  // The thread works on the caller's function object and on whatever that captured by reference.
  // Waiting here keeps them alive until the body is done, and lets the caller read the results
  // without a lock.
  pthread_join(thread, nullptr);
  return true;
#else
  (void)bytes;
  (void)body;
  return false;
#endif
}

TEST_F(FolderContentsTest, ListingsNestTo1024LevelsOnASmallStack) {
  // 1,026 nested folders, deeper than listings go.
  constexpr int levels = 1026;
  // One level at a time: the library's create_directories gives up on paths this long.
  std::filesystem::path folder = temp.path() / "top";
  std::error_code error;
  std::filesystem::create_directory(folder, error);
  // The path grows by one "d" per round and the loop ends at the first error, so a file system
  // with a shorter path limit leads to the skip below and not to a failure.
  for (int i = 0; i < levels && !error; ++i) {
    folder /= "d";
    std::filesystem::create_directory(folder, error);
  }
  if (error) GTEST_SKIP() << "cannot make a tree that deep here: " << error.message();

  const auto subfolders = listing(ItemPartFolderContents::Subfolders, u" ", u"\n");
  command.folder_parts.push_back(std::make_shared<ItemPartName>());
  command.folder_parts.push_back(subfolders);
  NVItemBase &top = select(u"top");

  std::u16string text;
  // A thread of File Explorer may have little stack to spare; the walk must not need more for
  // a deep tree than for a flat one.
  const bool ran = run_on_stack(256 * 1024, [&] {
    GenerateContext context(&command, &runner);
    subfolders->generate(context, top, 0);
    text = std::move(context.output);
  });
  if (!ran) GTEST_SKIP() << "no way to start a thread with a small stack here";

  // One line per level from 1 to 1,024, each indented once per enclosing listing.
  std::size_t lines = 0;
  // The text begins "\n d\n  d\n   d", so line n must have n spaces before its name. Stepping past
  // each line feed before counting keeps the search from finding the same one twice.
  std::size_t at = 0;
  while ((at = text.find(u'\n', at)) != std::u16string::npos) {
    ++lines;
    ++at;
    const std::size_t spaces = text.find_first_not_of(u' ', at) - at;
    ASSERT_EQ(spaces, lines) << "line " << lines;
    ASSERT_EQ(text.substr(at + spaces, 1), u"d");
  }
  EXPECT_EQ(lines, 1024u);
  EXPECT_EQ(runner.scanned.size(), 1024u);
}

} // namespace
