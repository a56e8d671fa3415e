// Reading the paths of a CF_HDROP block: both forms, what the system reads from
// the same blocks, and blocks that end too early or point outside themselves.
#include "Libs/ExplorerMenuLib/drop_files.h"

#include <windows.h>

#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Libs/ExplorerMenuLib/NVClassicContextMenu.h"
#include "Libs/ExplorerMenuLib/tests/shell_fakes.h"

namespace {

using Paths = std::vector<std::u16string>;

// A DROPFILES block: the header with `offset` as pFiles, padding up to it, then `names`.
std::vector<unsigned char> block_of(const std::vector<unsigned char> &names, bool wide,
                                    DWORD offset = sizeof(DROPFILES)) {
  DROPFILES header{};
  header.pFiles = offset;
  header.fWide = wide;
  std::vector<unsigned char> block(std::max<std::size_t>(offset, sizeof header), 0);
  std::memcpy(block.data(), &header, sizeof header);
  block.insert(block.end(), names.begin(), names.end());
  return block;
}

// The names as a wide list: each with its NUL, then `final_nul` more NULs.
std::vector<unsigned char> wide_list(const Paths &names, int final_nuls = 1) {
  std::u16string text;
  for (const auto &name : names) {
    text += name;
    text.push_back(u'\0');
  }
  text.append(static_cast<std::size_t>(final_nuls), u'\0');
  std::vector<unsigned char> bytes(text.size() * 2);
  std::memcpy(bytes.data(), text.data(), bytes.size());
  return bytes;
}

// The block with its header's pFiles changed to `offset`, nothing else moved.
std::vector<unsigned char> pointing_at(std::vector<unsigned char> block, DWORD offset) {
  std::memcpy(block.data() + offsetof(DROPFILES, pFiles), &offset, sizeof offset);
  return block;
}

std::vector<unsigned char> ansi_list(const std::vector<std::string> &names) {
  std::vector<unsigned char> bytes;
  for (const auto &name : names) {
    bytes.insert(bytes.end(), name.begin(), name.end());
    bytes.push_back(0);
  }
  bytes.push_back(0);
  return bytes;
}

// What DragQueryFileW reads from the block, index by index.
Paths system_reading(const std::vector<unsigned char> &block) {
  HGLOBAL global = shell_fakes::global_copy(block);
  const auto drop = static_cast<HDROP>(global);
  Paths paths;
  const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    const UINT length = DragQueryFileW(drop, i, nullptr, 0);
    std::wstring path(length + 1, L'\0');
    path.resize(DragQueryFileW(drop, i, path.data(), length + 1));
    paths.emplace_back(path.begin(), path.end());
  }
  GlobalFree(global);
  return paths;
}

std::optional<Paths> read(const std::vector<unsigned char> &block) {
  return read_drop_files(block.data(), block.size());
}

TEST(ReadDropFiles, ReadsWhatTheSystemReads) {
  struct Case {
    const char *name;
    std::vector<unsigned char> block;
  };
  const Case cases[] = {
      {"wide",
       block_of(wide_list({u"C:\\a.txt", u"\\\\?\\C:\\long\\b", u"D:\\caf\u00e9 \u65e5"}), true)},
      {"one wide name", block_of(wide_list({u"E:\\only"}), true)},
      // 1252 is the code page of the machines the tests run on (Wine's default).
      {"ANSI", block_of(ansi_list({"C:\\a.txt", "C:\\caf\xe9"}), false)},
      {"wide names at an odd offset", block_of(wide_list({u"C:\\x", u"C:\\y"}), true, 21)},
  };
  for (const Case &c : cases) {
    const std::optional<Paths> paths = read(c.block);
    ASSERT_TRUE(paths) << c.name;
    EXPECT_EQ(*paths, system_reading(c.block)) << c.name;
  }
  EXPECT_EQ(read(cases[2].block), (Paths{u"C:\\a.txt", u"C:\\caf\u00e9"}));
}

TEST(ReadDropFiles, NeverReadsPastTheBlock) {
  struct Case {
    const char *name;
    std::vector<unsigned char> block;
    Paths expected;
  };
  std::vector<unsigned char> cut_wide = wide_list({u"C:\\a", u"C:\\report.txt"}, 0);
  cut_wide.resize(cut_wide.size() - 6); // "C:\report.t", no NUL
  std::vector<unsigned char> odd_tail = wide_list({u"C:\\a"}, 0);
  odd_tail.push_back('x'); // half a code unit
  std::vector<unsigned char> cut_ansi = ansi_list({"C:\\a", "C:\\report.txt"});
  cut_ansi.resize(cut_ansi.size() - 4);
  const Case cases[] = {
      {"no final NUL", block_of(wide_list({u"C:\\a", u"C:\\b"}, 0), true), {u"C:\\a", u"C:\\b"}},
      {"last name cut off", block_of(cut_wide, true), {u"C:\\a"}},
      {"half a unit at the end", block_of(odd_tail, true), {u"C:\\a"}},
      {"ANSI name cut off", block_of(cut_ansi, false), {u"C:\\a"}},
      {"names start at the end", block_of({}, true), {}},
      {"empty list", block_of(wide_list({}), true), {}},
  };
  for (const Case &c : cases) {
    // The names are read from a copy of exactly the block's size, so reading
    // past it would show under a checker and as garbage here.
    const std::optional<Paths> paths = read(c.block);
    ASSERT_TRUE(paths) << c.name;
    EXPECT_EQ(*paths, c.expected) << c.name;
  }
}

TEST(ReadDropFiles, BadHeadersReadNothing) {
  const std::vector<unsigned char> list = wide_list({u"C:\\a"});
  std::vector<unsigned char> short_block = block_of(list, true);
  short_block.resize(sizeof(DROPFILES) - 1);
  EXPECT_FALSE(read(short_block));
  const std::vector<unsigned char> block = block_of(list, true);
  EXPECT_FALSE(read(pointing_at(block, 0x10000)));
  EXPECT_FALSE(read(pointing_at(block, static_cast<DWORD>(block.size() + 1))));
  EXPECT_FALSE(read(pointing_at(block, 4))) << "names inside the header";
  EXPECT_TRUE(read(pointing_at(block, static_cast<DWORD>(block.size())))) << "no names";
  EXPECT_FALSE(read_drop_files(nullptr, 100));
}

TEST(ReadDropFiles, TheClassicMenuRefusesABadBlockAndKeepsNothing) {
  auto menu = ComPtr<NVClassicContextMenu>::adopt(new NVClassicContextMenu(u"Pelorin", nullptr));
  auto good = shell_fakes::FakeDataObject::of_block(block_of(wide_list({u"C:\\a"}), true));
  ASSERT_EQ(menu->Initialize(nullptr, good.get(), nullptr), S_OK);
  EXPECT_EQ(menu->paths(), Paths{u"C:\\a"});
  auto bad = shell_fakes::FakeDataObject::of_block(
      pointing_at(block_of(wide_list({u"C:\\a"}), true), 0x10000));
  EXPECT_EQ(menu->Initialize(nullptr, bad.get(), nullptr), E_FAIL);
  EXPECT_TRUE(menu->paths().empty());
}

} // namespace
