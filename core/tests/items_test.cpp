// The item tree: full paths and their relatives, the caches, and folder
// listing against real temporary folders.
#include "core/items.h"

#include "core/folded_name_set.h"
#include "core/shell_property.h"
#include "core/tests/test_support.h"
#include "core/unicode_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using test_support::TempFolder;

std::string narrow(const std::u16string &text) {
  return std::string(text.begin(), text.end());
}

std::shared_ptr<NVItemBase> make_file(NVItemFolder &parent, const std::u16string &name) {
  std::shared_ptr<NVItemBase> file = NVItemBase::create(NVItemInfo(name, 1, 2, 3, 4, 0, false));
  file->set_parent(&parent);
  return file;
}

// root > C: > Docs > Sub > a.txt and root > \\srv > share > a.txt
class ItemTree : public ::testing::Test {
protected:
  std::shared_ptr<NVItemFolder> root = std::make_shared<NVItemFolder>(u"");
  std::shared_ptr<NVItemFolder> drive = root->add_folder(u"C:");
  std::shared_ptr<NVItemFolder> docs = drive->add_folder(u"Docs");
  std::shared_ptr<NVItemFolder> sub = docs->add_folder(u"Sub");
  std::shared_ptr<NVItemBase> file = make_file(*sub, u"a.txt");
  std::shared_ptr<NVItemFolder> server = root->add_folder(u"\\\\srv");
  std::shared_ptr<NVItemFolder> share = server->add_folder(u"share");
  std::shared_ptr<NVItemBase> share_file = make_file(*share, u"a.txt");
};

struct FullPathCase {
  const char *label;
  int item; // 0 file on C:, 1 drive C:, 2 file on the share, 3 the root
  std::u16string separator;
  std::int32_t limit;
  bool leave_out_drive;
  CaseType case_type;
  std::u16string expected;
};

TEST_F(ItemTree, FullPathForms) {
  const FullPathCase cases[] = {
      {"default", 0, u"", 0, false, CaseType::Unchanged, u"C:\\Docs\\Sub\\a.txt"},
      {"slash", 0, u"/", 0, false, CaseType::Unchanged, u"C:/Docs/Sub/a.txt"},
      {"limit 2", 0, u"", 2, false, CaseType::Unchanged, u"Sub\\a.txt"},
      {"limit 1", 0, u"", 1, false, CaseType::Unchanged, u"a.txt"},
      {"limit 3", 0, u"", 3, false, CaseType::Unchanged, u"Docs\\Sub\\a.txt"},
      {"limit above depth", 0, u"", 9, false, CaseType::Unchanged, u"C:\\Docs\\Sub\\a.txt"},
      {"negative limit", 0, u"", -1, false, CaseType::Unchanged, u"C:\\Docs\\Sub\\a.txt"},
      {"leave out drive", 0, u"", 0, true, CaseType::Unchanged, u"\\Docs\\Sub\\a.txt"},
      {"leave out drive, slash", 0, u"/", 0, true, CaseType::Unchanged, u"/Docs/Sub/a.txt"},
      {"leave out drive, limit 2", 0, u"", 2, true, CaseType::Unchanged, u"Sub\\a.txt"},
      {"leave out drive, limit 4", 0, u"", 4, true, CaseType::Unchanged, u"\\Docs\\Sub\\a.txt"},
      {"title case name by name", 0, u"", 0, false, CaseType::TitleCase, u"C:\\Docs\\Sub\\A.Txt"},
      {"upper case", 0, u"", 0, false, CaseType::UpperCase, u"C:\\DOCS\\SUB\\A.TXT"},
      {"arrow", 0, u" > ", 0, false, CaseType::Unchanged, u"C: > Docs > Sub > a.txt"},
      {"drive root", 1, u"", 0, false, CaseType::Unchanged, u"C:\\"},
      {"drive root without drive", 1, u"", 0, true, CaseType::Unchanged, u""},
      {"share file", 2, u"", 0, false, CaseType::Unchanged, u"\\\\srv\\share\\a.txt"},
      {"share file slash", 2, u"/", 0, false, CaseType::Unchanged, u"//srv/share/a.txt"},
      {"share file double backslash", 2, u"\\\\", 0, false, CaseType::Unchanged,
       u"\\\\\\\\srv\\\\share\\\\a.txt"},
      {"share file arrow", 2, u" > ", 0, false, CaseType::Unchanged, u"\\\\srv > share > a.txt"},
      {"share file without server", 2, u"", 0, true, CaseType::Unchanged, u"\\share\\a.txt"},
      {"root", 3, u"", 0, false, CaseType::Unchanged, u""},
  };
  const NVItemBase *items[] = {file.get(), drive.get(), share_file.get(), root.get()};
  for (const auto &c : cases) {
    const NVItemBase &item = *items[c.item];
    EXPECT_EQ(narrow(item.full_path(c.separator, c.limit, c.leave_out_drive, c.case_type)),
              narrow(c.expected))
        << c.label;
    // Appended after other text, the path reads the same, its server prefix
    // rule taken at the path's own start.
    std::u16string text = u"\\\\x ";
    item.append_full_path(text, c.separator, c.limit, c.leave_out_drive, c.case_type);
    EXPECT_EQ(narrow(text), narrow(u"\\\\x " + c.expected)) << c.label << ", appended";
  }
}

TEST(ItemPaths, DeepTreeFullPath) {
  auto root = std::make_shared<NVItemFolder>(u"");
  std::shared_ptr<NVItemFolder> current = root->add_folder(u"C:");
  std::u16string with_drive = u"C:";
  std::u16string without_drive;
  for (int level = 0; level < 1024; ++level) {
    const std::u16string name = u"d" + std::u16string(1, static_cast<char16_t>(u'a' + level % 26));
    current = current->add_folder(name);
    with_drive += u"\\" + name;
    without_drive += u"/" + name;
  }
  EXPECT_EQ(current->full_path(), with_drive);
  EXPECT_EQ(current->full_path(u"/", 0, true), without_drive);
  EXPECT_EQ(current->full_path(u"", 3), u"dh\\di\\dj");
}

TEST_F(ItemTree, RelativesOfThePath) {
  struct Case {
    const NVItemBase *item;
    std::u16string top;
    std::u16string drive;
    bool top_level;
    std::uint64_t length;
  };
  const Case cases[] = {
      {file.get(), u"C:", u"C", false, 17},     {docs.get(), u"C:", u"C", false, 7},
      {drive.get(), u"C:", u"C", true, 2},      {share_file.get(), u"\\\\srv", u"", false, 17},
      {server.get(), u"\\\\srv", u"", true, 5}, {root.get(), u"", u"", false, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(narrow(c.item->full_path()));
    EXPECT_EQ(c.item->top_folder_name(), c.top);
    EXPECT_EQ(c.item->drive_letter(), c.drive);
    EXPECT_EQ(c.item->is_top_level(), c.top_level);
    EXPECT_EQ(c.item->full_path_length(), c.length);
  }
}

TEST_F(ItemTree, CachesAndSelectorParts) {
  EXPECT_EQ(file->get_checksum(ChecksumType::SHA256), u"");
  file->set_checksum(ChecksumType::SHA256, u"ab");
  file->set_checksum(ChecksumType::SHA256, u"cd");
  EXPECT_EQ(file->get_checksum(2), u"cd");
  EXPECT_EQ(file->get_checksum(ChecksumType::MD5), u"");

  EXPECT_FALSE(file->has_property(u"System.Size"));
  file->set_property(u"System.Size", u"4 bytes");
  EXPECT_TRUE(file->has_property(u"System.Size"));
  EXPECT_EQ(file->get_property(u"System.Size"), u"4 bytes");

  for (std::int32_t index : {-1, 0, 1})
    EXPECT_EQ(file->selector_part(index), u"") << index;
  EXPECT_EQ(file->name_in_case(CaseType::UpperCase), u"A.TXT");
}

// Counts reads so the test can see that the cache asks the shell once.
class CountingBackend : public ShellPropertyBackend {
public:
  int loads = 0;
  std::vector<std::u16string> list_names(const std::u16string &) override { return {}; }
  void load(const std::u16string &path, const std::vector<std::u16string> &names,
            std::map<std::u16string, std::u16string> &texts) override {
    ++loads;
    for (const auto &name : names)
      if (name == u"Known") texts[name] = u"\u202Avalue of " + path + u"\u202C";
  }
  std::u16string display_name(const std::u16string &) override { return {}; }
  std::uint16_t var_type(const std::u16string &) override { return 0; }
  bool read_value(const std::u16string &, const std::u16string &, PropertyValue &) override {
    return false;
  }
};

TEST_F(ItemTree, PropertyIsReadOnceAndEmptyTextIsCached) {
  CountingBackend backend;
  set_shell_property_backend(&backend);
  EXPECT_EQ(file->get_property(u"Known"), u"value of C:\\Docs\\Sub\\a.txt");
  EXPECT_EQ(file->get_property(u"Known"), u"value of C:\\Docs\\Sub\\a.txt");
  EXPECT_EQ(file->get_property(u"Unknown"), u"");
  EXPECT_EQ(file->get_property(u"Unknown"), u"");
  EXPECT_TRUE(file->has_property(u"Unknown"));
  EXPECT_EQ(backend.loads, 2);
  set_shell_property_backend(nullptr);
}

// Each read gives a new text and looks at the item's caches meanwhile, which
// only works when the item's lock is not held across the read.
class RacingBackend : public CountingBackend {
public:
  NVItemBase *item = nullptr;
  std::atomic<int> reads{0};
  void load(const std::u16string &, const std::vector<std::u16string> &names,
            std::map<std::u16string, std::u16string> &texts) override {
    item->set_checksum(ChecksumType::CRC32, u"00000000");
    const std::string number = std::to_string(++reads);
    for (const auto &name : names)
      texts[name] = std::u16string(number.begin(), number.end());
  }
};

TEST_F(ItemTree, ConcurrentPropertyReadsAgreeOnTheFirstStoredText) {
  RacingBackend backend;
  backend.item = file.get();
  set_shell_property_backend(&backend);
  std::vector<std::u16string> seen(8);
  std::vector<std::thread> threads;
  for (auto &text : seen)
    threads.emplace_back([&] { text = file->get_property(u"Racy"); });
  for (auto &thread : threads)
    thread.join();
  set_shell_property_backend(nullptr);
  for (const auto &text : seen)
    EXPECT_EQ(text, seen.front());
  EXPECT_EQ(file->get_property(u"Racy"), seen.front());
  EXPECT_GE(backend.reads.load(), 1);
}

TEST(ItemInfo, FromAttributes) {
  struct Case {
    const char *label;
    FileAttributeData data;
    std::int32_t folder;
    std::uint64_t size;
    bool link;
  };
  const Case cases[] = {
      {"file", {0x20, 1, 2, 3, 1, 5}, 0, (1ull << 32) + 5, false},
      {"folder ignores size", {0x10, 1, 2, 3, 0, 7}, 1, 0, false},
      {"junction", {0x10 | 0x400, 1, 2, 3, 0, 0}, 1, 0, true},
      {"file link", {0x400, 1, 2, 3, 0, 0}, 0, 0, true},
  };
  for (const auto &c : cases) {
    const NVItemInfo info = item_info_from_attributes(c.data, u"n");
    EXPECT_EQ(info.name, u"n") << c.label;
    EXPECT_EQ(info.folder, c.folder) << c.label;
    EXPECT_EQ(info.size, c.size) << c.label;
    EXPECT_EQ(info.link, c.link) << c.label;
    EXPECT_EQ(info.created, 1u) << c.label;
    EXPECT_EQ(info.accessed, 2u) << c.label;
    EXPECT_EQ(info.modified, 3u) << c.label;
  }
  const NVItemInfo share(u"share");
  EXPECT_EQ(share.folder, 1);
  EXPECT_EQ(share.modified + share.created + share.accessed + share.size, 0u);
  EXPECT_TRUE(NVItemBase::create(share)->is_folder());
  EXPECT_FALSE(NVItemBase::create(NVItemInfo(u"f", 0, 0, 0, 0, 0, false))->is_folder());
}

// A storage allocates from room another storage made for it, and keeps that
// storage alive while its own allocations may live there.
TEST(ItemStorage, RoomTakenFromAnotherStorageKeepsItAlive) {
  auto lender = std::make_shared<NVItemStorage>(4096, 0);
  const std::weak_ptr<NVItemStorage> watched = lender;
  char *room = static_cast<char *>(lender->allocate(256, alignof(std::max_align_t)));
  NVItemStorage borrower(0, 0);
  borrower.take_room(room, 256, std::move(lender));
  const char *first = static_cast<char *>(borrower.allocate(100, 8));
  const char *second = static_cast<char *>(borrower.allocate(100, 8));
  EXPECT_EQ(first, room);
  EXPECT_EQ(second, room + 104);
  // Past the room the storage takes blocks of its own.
  const char *third = static_cast<char *>(borrower.allocate(100, 8));
  EXPECT_TRUE(third < room || third >= room + 256);
  EXPECT_FALSE(watched.expired());
}

// An item's name is its own, however it was made: the record it came of, and
// the text a storage item was named by, may go at once. Names of every size
// and with units past the BMP, in a storage that must add blocks for them.
TEST(ItemStorage, AnItemKeepsItsNameOnceWhatItWasMadeOfIsGone) {
  const std::vector<std::u16string> names = {u"",
                                             u"a",
                                             u"seven77",
                                             u"a name longer than any small-string buffer.txt",
                                             u"\U0001F600 smile \u00E9.txt",
                                             std::u16string(5000, u'n')};
  NVItemStorage storage(64, 1);
  std::vector<std::pair<const NVItemBase *, std::u16string>> made;
  std::vector<std::shared_ptr<NVItemBase>> shared;
  std::vector<std::unique_ptr<NVItemBase>> owned;
  for (const auto &name : names) {
    for (std::int32_t folder : {0, 1}) {
      auto record = std::make_unique<NVItemInfo>(name, 1, 2, 3, 4, folder, false);
      made.emplace_back(storage.make_item(*record), name);
      owned.push_back(NVItemBase::create(*record));
      made.emplace_back(owned.back().get(), name);
      shared.push_back(NVItemBase::create_shared(*record));
      made.emplace_back(shared.back().get(), name);
      record->name.assign(name.size(), u'x');
      record.reset();
      auto text = std::make_unique<std::u16string>(name);
      made.emplace_back(storage.make_item(NVItemInfo(u"other", 1, 2, 3, 4, folder, false), *text),
                        name);
      text->assign(name.size(), u'y');
    }
  }
  for (const auto &[item, name] : made) {
    EXPECT_TRUE(item->name() == name) << name.size();
    EXPECT_EQ(item->modified(), 1u);
  }
}

TEST(ServerRootName, Forms) {
  struct Case {
    std::u16string path;
    std::optional<std::u16string> server;
  };
  const Case cases[] = {
      {u"\\\\srv", u"srv"},
      {u"\\\\srv\\", u"srv"},
      {u"\\\\srv\\share", std::nullopt},
      {u"\\\\", std::nullopt},
      {u"\\\\\\", std::nullopt},
      {u"C:\\", std::nullopt},
      {u"\\srv", std::nullopt},
      {u"\\\\srv\\share\\", std::nullopt},
  };
  for (const auto &c : cases)
    EXPECT_EQ(server_root_name(c.path), c.server) << narrow(c.path);
}

TEST(ItemException, StatusMessages) {
  const std::pair<NVItemException::Status, const char *> cases[] = {
      {NVItemException::PathNotAbsolute, "Path not absolute"},
      {NVItemException::FileNotFound, "File not found"},
      {NVItemException::RootFolderError, "Root folder error"},
      {NVItemException::SubfolderNotFolder, "Path subfolder is not a folder"},
  };
  for (const auto &[status, message] : cases) {
    const NVItemException error(u"p", status);
    const NVItemException copy = error;
    EXPECT_STREQ(copy.what(), message);
    EXPECT_EQ(copy.status(), status);
    EXPECT_EQ(copy.path(), u"p");
  }
}

// A folder of the machine placed in a tree the way the items set places it:
// the folders above it made by name, the folder itself read.
class ListedFolder : public ::testing::Test {
protected:
  std::shared_ptr<NVItemFolder> place(const std::u16string &path) {
    std::shared_ptr<NVItemFolder> current = root->add_folder(path.substr(0, 2));
    std::size_t start = 3;
    for (std::size_t next; (next = path.find(u'\\', start)) != std::u16string::npos;
         start = next + 1)
      current = current->add_folder(path.substr(start, next - start));
    auto item = current->add_child(path, path.substr(start));
    return std::static_pointer_cast<NVItemFolder>(item);
  }

  std::vector<std::u16string> child_names(const NVItemFolder &folder) {
    std::vector<std::u16string> names;
    for (const auto &[key, child] : folder.children())
      names.emplace_back(child->name());
    return names;
  }

  TempFolder temp;
  std::shared_ptr<NVItemFolder> root = std::make_shared<NVItemFolder>(u"");
};

TEST_F(ListedFolder, ChildrenInNameOrderWithTheirAttributes) {
  temp.write_file(u"B.txt", "bb");
  temp.write_file(u"a.txt", "a");
  temp.make_folder(u"c");
  temp.write_file(u".hidden", "hhh");
  auto folder = place(temp.windows_path());
  EXPECT_FALSE(folder->is_loaded());
  ASSERT_TRUE(folder->load_children());
  EXPECT_TRUE(folder->is_loaded());
  EXPECT_EQ(child_names(*folder),
            (std::vector<std::u16string>{u".hidden", u"a.txt", u"B.txt", u"c"}));
  const auto b = folder->find_child(u"b.TXT");
  ASSERT_TRUE(b);
  EXPECT_EQ(b->size(), 2u);
  EXPECT_FALSE(b->is_folder());
  // FILETIME: 100-nanosecond units since 1601; the file was written just now.
  const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  const std::uint64_t now_filetime = (std::uint64_t(now) + 11644473600u) * 10000000u;
  const std::uint64_t hour = 36000000000u;
  for (std::uint64_t time : {b->modified(), b->accessed(), b->created()}) {
    EXPECT_LT(time, now_filetime + hour);
    EXPECT_GT(time, now_filetime - hour);
  }
  EXPECT_EQ(b->parent(), folder.get());
  EXPECT_EQ(b->full_path(), temp.windows_path(u"B.txt"));
  EXPECT_TRUE(folder->find_child(u"c")->is_folder());
  EXPECT_EQ(folder->find_child(u"c")->size(), 0u);
}

TEST_F(ListedFolder, DriveRootIsListed) {
  auto folder = place(temp.windows_path());
  NVItemFolder *drive = folder.get();
  while (!drive->is_top_level())
    drive = drive->parent();
  ASSERT_EQ(drive->full_path().size(), 3u);
  ASSERT_TRUE(drive->load_children());
  const std::u16string path = temp.windows_path();
  const std::u16string first = path.substr(3, path.find(u'\\', 3) - 3);
  const auto child = drive->find_child(first);
  ASSERT_TRUE(child) << narrow(first);
  EXPECT_TRUE(child->is_folder());
}

// The listing may leave times and sizes to be read on the first ask; threads
// that render a listing in parallel then ask at once, and all must see what
// the file system holds.
TEST_F(ListedFolder, TimesAndSizesAskedFromManyThreadsAtOnce) {
  for (int i = 0; i < 26; ++i)
    temp.write_file(u"f" + std::u16string(1, char16_t(u'A' + i)), std::string(i, 'x'));
  auto folder = place(temp.windows_path());
  ASSERT_TRUE(folder->load_children());
  std::vector<NVItemBase *> children;
  for (const auto &[key, child] : folder->children())
    children.push_back(child.get());
  ASSERT_EQ(children.size(), 26u);
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t)
    threads.emplace_back([&] {
      for (NVItemBase *child : children) {
        const NVItemInfo info = read_item_info(child->full_path(), std::u16string(child->name()));
        if (child->size() != info.size || child->modified() != info.modified ||
            child->created() != info.created)
          ++wrong;
      }
    });
  for (auto &thread : threads)
    thread.join();
  EXPECT_EQ(wrong.load(), 0);
  for (NVItemBase *child : children)
    EXPECT_EQ(child->size(), static_cast<std::uint64_t>(child->name()[1] - u'A'));
}

TEST_F(ListedFolder, ExistingChildIsKeptAndRefreshed) {
  temp.write_file(u"a.txt", "a");
  auto folder = place(temp.windows_path());
  const auto first = folder->add_child(temp.windows_path(u"a.txt"), u"a.txt");
  temp.write_file(u"a.txt", "longer");
  ASSERT_TRUE(folder->load_children());
  ASSERT_EQ(folder->children().size(), 1u);
  EXPECT_EQ(folder->find_child(u"a.txt"), first);
  EXPECT_EQ(first->size(), 6u);
}

TEST_F(ListedFolder, PlacedChildInOtherCaseIsTheListedEntry) {
  temp.make_folder(u"sub");
  auto folder = place(temp.windows_path());
  const auto placed = folder->add_folder(u"SUB");
  ASSERT_TRUE(folder->load_children());
  ASSERT_EQ(folder->children().size(), 1u);
  EXPECT_EQ(folder->find_child(u"sub"), placed);
  EXPECT_NE(placed->modified(), 0u);
}

TEST_F(ListedFolder, NamesDifferingOnlyInCaseStayTwoEntries) {
  temp.write_file(u"Read.me", "1");
  temp.write_file(u"read.me", "22");
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto &entry : fs::directory_iterator(temp.path()))
    ++entries;
  if (entries != 2) GTEST_SKIP() << "the file system folds letter case";
  auto folder = place(temp.windows_path());
  const auto placed = folder->add_child(temp.windows_path(u"read.me"), u"read.me");
  ASSERT_TRUE(folder->load_children());
  ASSERT_EQ(child_names(*folder), (std::vector<std::u16string>{u"Read.me", u"read.me"}));
  EXPECT_EQ(folder->find_child(u"read.me"), placed);
  EXPECT_EQ(placed->size(), 2u);
  EXPECT_EQ(folder->find_child(u"Read.me")->size(), 1u);
  EXPECT_EQ(folder->find_child(u"READ.ME")->size(), 1u); // first in key order
}

// A file selected in two spellings before its folder is listed: where names
// ignore case both spellings are the one file and the listing shows it once;
// where they do not, they are two files and stay two children.
TEST_F(ListedFolder, FileSelectedInTwoSpellingsBeforeItsFolderIsListed) {
  const bool fold = platform::names_ignore_case();
  temp.write_file(u"x/A.txt", "1");
  if (!fold) temp.write_file(u"x/a.txt", "22");
  auto folder = place(temp.windows_path(u"x"));
  const auto upper = folder->add_child(temp.windows_path(u"x/A.txt"), u"A.txt");
  const auto lower = folder->add_child(temp.windows_path(u"x/a.txt"), u"a.txt");
  ASSERT_TRUE(folder->load_children());
  if (fold) {
    EXPECT_EQ(child_names(*folder), std::vector<std::u16string>{u"A.txt"});
    EXPECT_EQ(folder->find_child(u"a.txt"), upper);
    EXPECT_EQ(upper->size(), 1u);
  } else {
    EXPECT_EQ(child_names(*folder), (std::vector<std::u16string>{u"A.txt", u"a.txt"}));
    EXPECT_EQ(folder->find_child(u"a.txt"), lower);
    EXPECT_EQ(lower->size(), 2u);
  }
}

TEST_F(ListedFolder, ListedOnceOnly) {
  temp.write_file(u"a.txt");
  auto folder = place(temp.windows_path());
  ASSERT_TRUE(folder->load_children());
  temp.write_file(u"b.txt");
  EXPECT_TRUE(folder->load_children());
  EXPECT_EQ(child_names(*folder), std::vector<std::u16string>{u"a.txt"});
}

// A listing's items share one block of memory: an item still held after its
// folder let go of its children, or after the map that held them is gone,
// stays whole, and so do its listed siblings' names in a copied map.
TEST_F(ListedFolder, ChildrenHeldAfterTheirFolderLetsGoStayWhole) {
  temp.write_file(u"a.txt", "a");
  temp.write_file(u"b.txt", "bb");
  temp.make_folder(u"sub");
  temp.write_file(u"sub/x.txt", "xxx");
  auto folder = place(temp.windows_path());
  ASSERT_TRUE(folder->load_children());
  const auto kept = folder->find_child(u"b.txt");
  auto sub = std::static_pointer_cast<NVItemFolder>(folder->find_child(u"sub"));
  ASSERT_TRUE(kept && sub && sub->load_children());
  const auto grandchild = sub->find_child(u"x.txt");
  const NVItemFolder::ChildMap copied = folder->children();

  for (const bool taken : {false, true}) {
    SCOPED_TRACE(taken ? "taken" : "released");
    if (taken) {
      ASSERT_TRUE(folder->load_children());
      NVItemFolder::ChildMap children = folder->take_children();
      EXPECT_EQ(children.size(), 3u);
      EXPECT_EQ(children.count(u"a.txt"), 1u);
    } else {
      folder->release_children();
    }
    EXPECT_FALSE(folder->is_loaded());
    EXPECT_TRUE(folder->children().empty());
    EXPECT_EQ(kept->name(), u"b.txt");
    EXPECT_EQ(kept->size(), 2u);
    EXPECT_EQ(kept->full_path(), temp.windows_path(u"b.txt"));
    EXPECT_EQ(grandchild->full_path(), temp.windows_path(u"sub/x.txt"));
    EXPECT_EQ(grandchild->size(), 3u);
  }
  ASSERT_EQ(copied.size(), 3u);
  std::vector<std::u16string> names;
  for (const auto &[key, child] : copied) {
    EXPECT_EQ(key, child->name());
    names.push_back(std::u16string(key));
  }
  EXPECT_EQ(names, (std::vector<std::u16string>{u"a.txt", u"b.txt", u"sub"}));
}

// Children placed before the listing keep their own map: the listed entries
// join it one by one and stay found by name for as long as they live, also
// those added after the listing and once the children are taken away.
TEST_F(ListedFolder, ListingMergedIntoPlacedChildrenKeepsEveryName) {
  for (const char16_t *name : {u"a.txt", u"b.txt", u"c.txt", u"d"})
    temp.write_file(name, "1");
  auto folder = place(temp.windows_path());
  const auto placed = folder->add_child(temp.windows_path(u"c.txt"), u"c.txt");
  ASSERT_TRUE(folder->load_children());
  const auto added = folder->add_folder(u"e");
  EXPECT_EQ(child_names(*folder),
            (std::vector<std::u16string>{u"a.txt", u"b.txt", u"c.txt", u"d", u"e"}));
  EXPECT_EQ(folder->find_child(u"c.txt"), placed);
  EXPECT_EQ(folder->find_child(u"e"), added);
  const auto listed = folder->find_child(u"a.txt");
  NVItemFolder::ChildMap taken = folder->take_children();
  for (const char16_t *name : {u"a.txt", u"b.txt", u"c.txt", u"d", u"e"}) {
    const auto found = taken.find(name);
    ASSERT_NE(found, taken.end()) << narrow(name);
    EXPECT_EQ(found->second->name(), name);
  }
  taken = {};
  EXPECT_EQ(listed->name(), u"a.txt");
  EXPECT_EQ(listed->full_path(), temp.windows_path(u"a.txt"));
}

// A listing merged into children placed before it, of the same spelling and
// of another case, goes with its folder: nothing else keeps the listing's
// memory once the tree is gone (a long-lived host makes many trees).
TEST_F(ListedFolder, AListingMergedIntoPlacedChildrenIsFreedWithItsFolder) {
  temp.write_file(u"a.txt", "a");
  temp.write_file(u"b.txt", "b");
  temp.make_folder(u"sub");
  std::weak_ptr<NVItemBase> listed;
  {
    auto folder = place(temp.windows_path());
    folder->add_child(temp.windows_path(u"a.txt"), u"a.txt");
    folder->add_folder(u"SUB");
    ASSERT_TRUE(folder->load_children());
    ASSERT_EQ(folder->children().size(), 3u);
    listed = folder->find_child(u"b.txt");
  }
  ASSERT_FALSE(listed.expired());
  root.reset();
  EXPECT_TRUE(listed.expired());
}

TEST_F(ListedFolder, FailedListingIsReportedAndTriedAgain) {
  auto folder = place(temp.windows_path());
  auto later = folder->add_folder(u"later");
  EXPECT_FALSE(later->load_children());
  EXPECT_FALSE(later->is_loaded());
  EXPECT_FALSE(try_list_folder(later->full_path()).has_value());
  EXPECT_TRUE(list_folder(later->full_path()).empty());
  temp.write_file(u"later/x.txt");
  EXPECT_TRUE(later->load_children());
  EXPECT_EQ(child_names(*later), std::vector<std::u16string>{u"x.txt"});
  temp.make_folder(u"empty");
  const auto empty = try_list_folder(temp.windows_path(u"empty"));
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->empty());
}

TEST_F(ListedFolder, AddChildOfMissingPathInsertsNothing) {
  auto folder = place(temp.windows_path());
  try {
    folder->add_child(temp.windows_path(u"gone.txt"), u"gone.txt");
    FAIL() << "no error";
  } catch (const std::runtime_error &error) {
    EXPECT_STREQ(error.what(), "GetFileAttributesEx failed");
  }
  EXPECT_TRUE(folder->children().empty());
}

TEST_F(ListedFolder, AddChildOfTakenNameKeepsTheOldChild) {
  temp.write_file(u"a.txt");
  auto folder = place(temp.windows_path());
  const auto first = folder->add_child(temp.windows_path(u"a.txt"), u"a.txt");
  const auto second = folder->add_child(temp.windows_path(u"a.txt"), u"a.txt");
  EXPECT_NE(first, second);
  EXPECT_EQ(second->parent(), folder.get());
  EXPECT_EQ(folder->find_child(u"a.txt"), first);
  EXPECT_EQ(folder->children().size(), 1u);
}

TEST_F(ListedFolder, LinkToFolderIsListedAsLinkedFolder) {
  temp.make_folder(u"target");
  if (const auto why =
          test_support::make_symbolic_link(temp.path() / "target", temp.path() / "link");
      !why.empty())
    GTEST_SKIP() << why;
  auto folder = place(temp.windows_path());
  ASSERT_TRUE(folder->load_children());
  const auto link = folder->find_child(u"link");
  ASSERT_TRUE(link);
  if (!link->is_link())
    GTEST_SKIP() << "the file system does not report the link as a reparse point";
  EXPECT_TRUE(link->is_folder());
  EXPECT_EQ(link->link_target(), temp.windows_path(u"target"));
  EXPECT_EQ(folder->find_child(u"target")->link_target(), u"");
}

// Children are ordered as the texts "name lower-cased, NUL, name" compare: by
// lower-cased name with the shorter of two first, and names that differ only
// in case side by side in the order of their code units.
TEST(ChildOrder, AsTheNameLowerCasedThenTheNameItself) {
  struct Row {
    std::u16string a, b;
    bool a_first;
  };
  const Row rows[] = {
      {u"a", u"B", true},
      {u"B", u"a", false},
      {u"A", u"a", true},
      {u"a", u"A", false},
      {u"ab", u"a", false},
      {u"a", u"AB", true},
      {u"Ab", u"aB", true},
      {u"a.txt", u"a", false},
      {u"\u00c9", u"\u00e9", true},
      {u"\u00e9", u"f", false},
      {u"x\U0001F600", u"x\uE000", true},
      {u"same", u"same", false},
  };
  const NVItemFolder::ChildOrder less;
  for (const auto &row : rows) {
    SCOPED_TRACE(narrow(row.a) + " / " + narrow(row.b));
    EXPECT_EQ(less(row.a, row.b), row.a_first);
  }
  // A folder's children come in that order whatever order they were added in.
  // Where names ignore case, a later case variant of a name is the child
  // already there.
  NVItemFolder folder(u"f");
  for (const char16_t *name : {u"b", u"A", u"a", u"AB", u"ab", u"B"})
    folder.add_folder(name);
  std::vector<std::u16string> names;
  for (const auto &[key, child] : folder.children())
    names.emplace_back(child->name());
  EXPECT_EQ(names, platform::names_ignore_case()
                       ? (std::vector<std::u16string>{u"A", u"AB", u"b"})
                       : (std::vector<std::u16string>{u"A", u"a", u"AB", u"ab", u"B", u"b"}));
}

#if !defined(_WIN32)
// Many entries in the file system's own order: each sorted entry keeps its
// own kind, and none is lost or repeated.
TEST(ListFolder, StandInSortsManyEntriesWithTheirKinds) {
  TempFolder temp;
  std::vector<std::u16string> expected;
  for (int i = 0; i < 300; ++i) {
    std::string name = "e" + std::to_string((i * 7919) % 1000);
    if (i % 3 == 0) {
      name += "d";
      temp.make_folder(std::u16string(name.begin(), name.end()));
    } else {
      temp.write_file(std::u16string(name.begin(), name.end()), "x");
    }
    expected.emplace_back(name.begin(), name.end());
  }
  std::sort(expected.begin(), expected.end());
  std::vector<std::u16string> listed;
  for (const auto &entry : list_folder(temp.windows_path())) {
    listed.push_back(entry.name);
    EXPECT_EQ(entry.folder, entry.name.back() == u'd' ? 1 : 0) << narrow(entry.name);
  }
  EXPECT_EQ(listed, expected);
}

// The stand-in lists a folder in the order of its names' UTF-16 code units
// (as std::u16string compares), whatever order the file system keeps: names
// that share a long start, names that begin others, and names past the
// basic plane, which sort below U+E000 and up as surrogates.
TEST(ListFolder, StandInGivesNamesInCodeUnitOrder) {
  TempFolder temp;
  const std::vector<std::u16string> names = {
      u"file0010.txt",     u"file001.txt",  u"file0009.txt", u"File0001.txt", u"file",
      u"file0010.txt.bak", u"fi",           u"zz",           u"\u00e9.txt",   u"\U0001F600.txt",
      u"\uE000.txt",       u"file0010.txs", u"file0010"};
  for (const auto &name : names)
    temp.write_file(name, "x");
  std::vector<std::u16string> listed;
  for (const auto &entry : list_folder(temp.windows_path()))
    listed.push_back(entry.name);
  std::vector<std::u16string> expected = names;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(listed, expected);
}
#endif

} // namespace

namespace {

// Files kept in a folder by name alone answer find_child as the files
// themselves would: the exact spelling first, else the first case variant
// in the children's order, folders and kept names alike.
TEST(FilesKeptByName, FindChildAsIfTheFilesWereThere) {
  NVItemFolder folder(u"F");
  const auto keep = [&](const std::u16string &name) {
    folder.add_child_by_name(NVItemBase::create_shared(NVItemInfo(name, 1, 2, 3, 4, 0, false)));
  };
  folder.add_folder(u"Cc");
  folder.add_folder(u"b");
  keep(u"A.txt");
  keep(u"CC");
  keep(u"bB");
  // A folder's name keeps the folder.
  keep(u"b");
  // Kept only by name: nothing of the item stays.
  EXPECT_TRUE(folder.children().size() == 2u);

  struct Case {
    std::u16string name;
    std::u16string found; // empty: nothing
    bool folder;
  };
  // Where names ignore case, "CC" is the folder "Cc" already and is not kept.
  const bool one_entry = platform::names_ignore_case();
  const Case cases[] = {
      {u"A.txt", u"A.txt", false},
      {u"a.TXT", u"A.txt", false},
      {u"b", u"b", true},
      {u"BB", u"bB", false},
      // "CC" sorts before "Cc": the kept file is the first case variant, but
      // the folder's own spelling finds the folder.
      {u"cc", one_entry ? u"Cc" : u"CC", one_entry},
      {u"Cc", u"Cc", true},
      {u"CC", one_entry ? u"Cc" : u"CC", one_entry},
      {u"A.tx", u"", false},
  };
  for (const Case &c : cases) {
    const auto child = folder.find_child(c.name);
    if (c.found.empty()) {
      EXPECT_FALSE(child) << narrow(c.name);
      continue;
    }
    ASSERT_TRUE(child) << narrow(c.name);
    EXPECT_EQ(child->name(), c.found) << narrow(c.name);
    EXPECT_EQ(child->is_folder(), c.folder) << narrow(c.name);
    EXPECT_EQ(child->parent(), &folder) << narrow(c.name);
  }
  // A folder of a kept file's name is not placed in its stead.
  folder.add_folder(u"A.txt");
  EXPECT_FALSE(folder.find_child(u"A.txt")->is_folder());
  EXPECT_EQ(folder.children().size(), 2u);
}

TEST(FoldedNameSet, FindsSpellingsAndCaseVariantsOfManyNames) {
  FoldedNameSet names;
  EXPECT_FALSE(names.contains(u"x"));
  EXPECT_FALSE(names.first_case_variant(u"x"));
  // Enough names to fill several pieces and grow the table many times, some
  // as long as a name can be.
  std::vector<std::u16string> added;
  for (int i = 0; i < 20000; ++i) {
    std::u16string name = u"Name " + std::u16string(1, char16_t(u'A' + i % 26));
    for (int n = i; n > 0; n /= 10)
      name += char16_t(u'0' + n % 10);
    if (i % 5000 == 0) name += std::u16string(30000, u'\u00c9');
    names.insert(name);
    added.push_back(name);
  }
  names.insert(added[7]);
  EXPECT_EQ(names.size(), added.size());
  for (const auto &name : added) {
    ASSERT_TRUE(names.contains(name)) << narrow(name);
    std::u16string lower;
    for (char16_t unit : name)
      lower += unicode::to_lower(unit);
    EXPECT_FALSE(lower != name && names.contains(lower)) << narrow(name);
    EXPECT_TRUE(names.has_case_variant(lower)) << narrow(name);
    EXPECT_EQ(names.first_case_variant(lower), std::u16string_view(name)) << narrow(name);
  }
  // The least spelling of several, by code units.
  names.insert(u"name a1");
  names.insert(u"NAME A1");
  EXPECT_EQ(names.first_case_variant(u"nAmE a1"), std::u16string_view(u"NAME A1"));
  EXPECT_FALSE(names.has_case_variant(u"Name A12345678"));
}

TEST(FoldedNameSet, NamesLeftWaitingAnswerAsNamesInserted) {
  // The same adds through insert and through insert_soon: spellings and
  // case variants of a few names, again and again, some too long to wait,
  // with unless_case_variant now on, now off, and a query now and then
  // that takes in the names waiting.
  const std::u16string stems[] = {u"file.txt", u"Read Me", u"\u00e9t\u00e9",
                                  std::u16string(300, u'l')};
  FoldedNameSet inserted;
  FoldedNameSet waiting;
  std::vector<std::u16string> asked;
  for (unsigned i = 0; i < 3000; ++i) {
    std::u16string name = stems[i % 4] + std::u16string(1, char16_t(u'a' + i / 7 % 40));
    if (i % 3 == 0)
      for (char16_t &unit : name)
        unit = unicode::to_upper(unit);
    const bool unless_case_variant = i / 5 % 2 == 1;
    inserted.insert(name, unless_case_variant);
    waiting.insert_soon(name, unless_case_variant);
    asked.push_back(name);
    if (i % 997 == 0) {
      SCOPED_TRACE(i);
      EXPECT_EQ(waiting.contains(name), inserted.contains(name));
    }
  }
  EXPECT_EQ(waiting.size(), inserted.size());
  for (std::u16string name : asked) {
    for (char16_t &unit : name)
      unit = unicode::to_lower(unit);
    EXPECT_EQ(waiting.contains(name), inserted.contains(name)) << narrow(name);
    EXPECT_EQ(waiting.first_case_variant(name), inserted.first_case_variant(name)) << narrow(name);
  }
}

TEST(FoldedNameSet, EmptyNamesLeftWaitingFillTheirRoom) {
  // An empty name waits in one unit (its length): as many as the room holds,
  // between names of one letter, all taken in at the first query.
  FoldedNameSet names;
  for (int i = 0; i < 1000; ++i)
    names.insert_soon(i % 100 == 99 ? std::u16string(1, char16_t(u'a' + i / 100)) : u"");
  EXPECT_EQ(names.size(), 11u);
  EXPECT_TRUE(names.contains(u""));
  EXPECT_TRUE(names.contains(u"j"));
  EXPECT_FALSE(names.contains(u"k"));
}

TEST(FoldedNameSet, FindsEverySpellingAmongManyCaseVariantsOfOneName) {
  // Every spelling of a 12-letter name by which letters are capitals (bit i
  // of the mask), added out of order between other names: two of every
  // three first, the rest once those are there.
  constexpr unsigned spellings = 1u << 12;
  const auto spelling = [](unsigned mask) {
    std::u16string name = u"abcdefghijkl";
    for (std::size_t i = 0; i < name.size(); ++i)
      if (mask & (1u << i)) name[i] = unicode::to_upper(name[i]);
    return name;
  };
  const auto first_added = [](unsigned mask) { return mask % 3 != 0; };
  FoldedNameSet names;
  std::u16string least;
  std::size_t added = 0;
  for (unsigned round = 0; round < 2; ++round) {
    for (unsigned i = 0; i < spellings; ++i) {
      const unsigned mask = (i * 2654435761u) % spellings; // every mask once
      if (first_added(mask) != (round == 0)) continue;
      const std::u16string name = spelling(mask);
      ASSERT_TRUE(names.insert(name)) << narrow(name);
      ASSERT_FALSE(names.insert(name)) << narrow(name);
      EXPECT_FALSE(names.insert(name, true)) << narrow(name);
      if (least.empty() || name < least) least = name;
      ++added;
      if (i % 64 == 0) {
        ASSERT_TRUE(names.insert(u"other " + spelling(i)));
        ++added;
      }
    }
    EXPECT_EQ(names.size(), added);
    for (unsigned mask = 0; mask < spellings; ++mask) {
      const std::u16string name = spelling(mask);
      EXPECT_EQ(names.contains(name), round == 1 || first_added(mask)) << narrow(name);
      EXPECT_TRUE(names.has_case_variant(name)) << narrow(name);
      EXPECT_EQ(names.first_case_variant(name), std::u16string_view(least)) << narrow(name);
    }
  }
  EXPECT_EQ(least, u"ABCDEFGHIJKL");
  EXPECT_TRUE(names.contains(u"other " + spelling(64)));
  EXPECT_FALSE(names.contains(u"other " + spelling(65)));
  EXPECT_FALSE(names.has_case_variant(u"abcdefghijk"));
  EXPECT_FALSE(names.has_case_variant(u"abcdefghijklm"));
}

} // namespace
