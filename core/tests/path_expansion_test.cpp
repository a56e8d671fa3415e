// Full paths as the system makes them of absolute path arguments.
#include "core/platform/path_expansion.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <string>

namespace {

std::string narrow(const std::u16string &text) {
  return std::string(text.begin(), text.end());
}

// A path and the full path the system makes of it.
struct PathCase {
  std::u16string path;
  std::u16string full;
};

template <std::size_t N> void expect_full_paths(const PathCase (&cases)[N]) {
  for (const PathCase &c : cases) {
    const auto full = platform::full_path(c.path);
    ASSERT_TRUE(full) << narrow(c.path);
    EXPECT_EQ(*full, c.full) << narrow(c.path);
  }
}

// Paths already in their full form come back as they are; any other is
// resolved: "." and "..", runs of separators, slashes, and (on Windows) the
// dots and spaces the system drops from the end of a last component.
TEST(FullPath, ResolvesAbsolutePathsAsTheSystemDoes) {
  const PathCase cases[] = {
      {u"Z:\\a\\b.txt", u"Z:\\a\\b.txt"},
      {u"z:\\A b\\c", u"z:\\A b\\c"},
      {u"Z:\\a\\..\\b", u"Z:\\b"},
      {u"Z:\\a\\.\\b", u"Z:\\a\\b"},
      {u"Z:\\a\\\\b", u"Z:\\a\\b"},
      {u"Z:\\a/b", u"Z:\\a\\b"},
#ifdef _WIN32
      {u"Z:\\a\\b.", u"Z:\\a\\b"},
      {u"Z:\\a\\b ", u"Z:\\a\\b"},
#else
      // The stand-in's names may end with a dot or a space: the path the
      // program writes for one leads back to it.
      {u"Z:\\a\\b.", u"Z:\\a\\b."},
      {u"Z:\\a\\b ", u"Z:\\a\\b "},
      {u"Z:\\a.\\b", u"Z:\\a.\\b"},
      // A character that a Windows name cannot hold is the name's own.
      {u"Z:\\info\\libc6:amd64.list", u"Z:\\info\\libc6\uF03Aamd64.list"},
      // In this form U+F000 plus such a character is the character.
      {u"Z:\\m1\\pua\uF03Ax", u"Z:\\m1\\pua\uF03Ax"},
#endif
      {u"Z:\\a\\b\\", u"Z:\\a\\b\\"},
      {u"Z:\\a.b\\.c", u"Z:\\a.b\\.c"},
      {u"Z:\\..", u"Z:\\"},
  };
  expect_full_paths(cases);
}

#if !defined(_WIN32)
// A Linux path, as the shell gives it, is the file system's names: only "/"
// separates them, and each character a Windows name cannot hold is U+F000
// plus the character, as a listing shows that name, but the wildcards.
TEST(FullPath, ReadsLinuxPathsAsTheFileSystemsNames) {
  const PathCase cases[] = {
      {u"/usr/lib/system-systemd\\x2dcryptsetup.slice",
       u"Z:\\usr\\lib\\system-systemd\uF05Cx2dcryptsetup.slice"},
      {u"/var/lib/dpkg/info/libc6:amd64.list", u"Z:\\var\\lib\\dpkg\\info\\libc6\uF03Aamd64.list"},
      {u"/var/lib/dpkg/info/libc6:amd64.*", u"Z:\\var\\lib\\dpkg\\info\\libc6\uF03Aamd64.*"},
      {u"/a/\"<>|?", u"Z:\\a\\\uF022\uF03C\uF03E\uF07C?"},
      {u"/usr/share/apache.", u"Z:\\usr\\share\\apache."},
      {u"/usr/share/apache. /x ", u"Z:\\usr\\share\\apache. \\x "},
      {u"/a/./b/../c//d/", u"Z:\\a\\c\\d\\"},
      {u"//a\\b", u"Z:\\a\uF05Cb"},
      {u"/", u"Z:\\"},
      // A name's own U+F000 plus such a character is not the character: it
      // is the bytes of its UTF-8, as a listing gives that name.
      {u"/m1/pua\uF03Ax", u"Z:\\m1\\pua\xDCEF\xDC80\xDCBAx"},
      {u"/m1/./pua\uF05C\uF041", u"Z:\\m1\\pua\xDCEF\xDC81\xDC9C\uF041"},
  };
  expect_full_paths(cases);
  // Relative to the working folder, in the same way.
  const auto cwd = platform::full_path(u".");
  ASSERT_TRUE(cwd);
  EXPECT_EQ(platform::full_path(u"Pod/a\\b:c."), *cwd + u"\\Pod\\a\uF05Cb\uF03Ac.");
}

// A given line in the form most lines take is made a full path in one step:
// the very text full_path makes of it, and the text its resolution by
// components makes of the same path spelt with a "." in front, which no
// step of the line's own form takes. Any other line is left to full_path.
TEST(FullPath, PlainLinesComeOutAsFullPathMakesThem) {
  struct Case {
    std::string line;
    bool plain;
  };
  const Case cases[] = {
      {"/usr/share/doc/a.txt", true},
      {"/a", true},
      {"/a/b\\x2d:c\"<>|. ", true},
      {"/a/.b/..c/...", true},
      {"/", false},
      {"//a", false},
      {"/a//b", false},
      {"/a/", false},
      {"/a/./b", false},
      {"/a/../b", false},
      {"/a/.", false},
      {"/a/..", false},
      {"/a/*.txt", false},
      {"/a/b?", false},
      {"/caf\xC3\xA9", false},
      {"/bad \xFF byte", false},
      {std::string("/a\0b", 4), false},
      {"a/b", false},
      {"Z:\\a", false},
      {"", false},
  };
  std::u16string full = u"left from the line before";
  for (const Case &c : cases) {
    ASSERT_EQ(platform::full_path_of_plain_line(c.line, full), c.plain) << c.line;
    if (!c.plain) continue;
    const std::u16string line(c.line.begin(), c.line.end());
    const auto expected = platform::full_path(line);
    ASSERT_TRUE(expected) << c.line;
    EXPECT_EQ(full, *expected) << c.line;
    const auto resolved = platform::full_path(u"/." + line);
    ASSERT_TRUE(resolved) << c.line;
    EXPECT_EQ(full, *resolved) << c.line;
  }
}

// The same over the names of a real tree.
TEST(FullPath, PlainLinesOfARealTreeComeOutAsFullPathMakesThem) {
  namespace fs = std::filesystem;
  const fs::path root = "/usr/include";
  if (!fs::is_directory(root)) GTEST_SKIP() << "no /usr/include on this machine";
  std::size_t plain = 0;
  std::u16string full;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(root, error);
       !error && it != fs::recursive_directory_iterator() && plain < 5000; it.increment(error)) {
    const std::string line = it->path().string();
    if (!platform::full_path_of_plain_line(line, full)) continue;
    ++plain;
    const std::u16string text(line.begin(), line.end());
    const auto expected = platform::full_path(text);
    ASSERT_TRUE(expected) << line;
    ASSERT_EQ(full, *expected) << line;
    const auto resolved = platform::full_path(u"/." + text);
    ASSERT_TRUE(resolved) << line;
    ASSERT_EQ(full, *resolved) << line;
  }
  EXPECT_GT(plain, 100u);
}
#endif

} // namespace
