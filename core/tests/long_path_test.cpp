// Long-path forms, the existence test and link targets.
#include "core/long_path.h"

#include "core/platform/file_system.h"
#include "core/platform/path_expansion.h"
#include "core/tests/test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string narrow(const std::u16string &text) {
  return std::string(text.begin(), text.end());
}

TEST(LongPath, PrefixForms) {
  struct Case {
    std::u16string plain;
    std::u16string long_form;
    std::u16string back; // remove_long_path_prefix of the long form
  };
  const Case cases[] = {
      {u"C:\\dir", u"\\\\?\\C:\\dir", u"C:\\dir"},
      {u"\\\\server\\share\\f", u"\\\\?\\UNC\\server\\share\\f", u"\\\\server\\share\\f"},
      {u"\\\\?\\C:\\x", u"\\\\?\\C:\\x", u"C:\\x"},
      {u"rel\\f", u"\\\\?\\rel\\f", u"rel\\f"},
      {u"", u"\\\\?\\", u""},
      {u"\\\\?\\unc\\srv\\x", u"\\\\?\\unc\\srv\\x", u"unc\\srv\\x"},
  };
  std::u16string kept = u"what the buffer held before";
  for (const auto &c : cases) {
    EXPECT_EQ(narrow(add_long_path_prefix(c.plain)), narrow(c.long_form)) << narrow(c.plain);
    add_long_path_prefix(c.plain, kept);
    EXPECT_EQ(narrow(kept), narrow(c.long_form)) << narrow(c.plain);
    EXPECT_EQ(narrow(remove_long_path_prefix(c.long_form)), narrow(c.back)) << narrow(c.plain);
  }
  EXPECT_EQ(remove_long_path_prefix(u"C:\\x"), u"C:\\x");
  EXPECT_EQ(WidePath(u"C:\\x").with_long_path_prefix(), u"\\\\?\\C:\\x");
  EXPECT_EQ(WidePath(u"\\\\?\\C:\\x").without_long_path_prefix(), u"C:\\x");
}

TEST(LongPath, Exists) {
  test_support::TempFolder temp;
  temp.write_file(u"a.txt");
  temp.make_folder(u"dir");
  struct Case {
    std::u16string path;
    bool exists;
  };
  const Case cases[] = {
      {temp.windows_path(u"a.txt"), true},
      {temp.windows_path(u"dir"), true},
      {temp.windows_path(), true},
      {temp.windows_path(u"missing"), false},
      {temp.windows_path(u"missing/deeper"), false},
      {u"\\\\?\\" + temp.windows_path(u"a.txt"), true},
  };
  for (const auto &c : cases)
    EXPECT_EQ(path_exists(c.path), c.exists) << narrow(c.path);
  EXPECT_TRUE(WidePath(temp.windows_path(u"a.txt")).exists());
  EXPECT_FALSE(WidePath(temp.windows_path(u"missing")).exists());
}

TEST(LongPath, LinkTargets) {
  test_support::TempFolder temp;
  temp.write_file(u"a.txt");
  temp.make_folder(u"dir");
  EXPECT_EQ(get_link_target(u""), u"");
  EXPECT_EQ(get_link_target(temp.windows_path(u"a.txt")), u"");
  EXPECT_EQ(get_link_target(temp.windows_path(u"dir")), u"");
  EXPECT_EQ(get_link_target(temp.windows_path(u"missing")), u"");

  // The last is a link to a link, which resolves to the final target.
  for (const auto &[target, link] : {std::pair{"dir", "dir-link"}, std::pair{"a.txt", "file-link"},
                                     std::pair{"dir-link", "link-link"}})
    if (const auto why = test_support::make_symbolic_link(temp.path() / target, temp.path() / link);
        !why.empty())
      GTEST_SKIP() << link << ": " << why;
  const std::u16string target = get_link_target(temp.windows_path(u"dir-link"));
  if (target.empty()) GTEST_SKIP() << "links are not reported as reparse points here";
  EXPECT_EQ(narrow(target), narrow(temp.windows_path(u"dir")));
  EXPECT_EQ(narrow(get_link_target(temp.windows_path(u"file-link"))),
            narrow(temp.windows_path(u"a.txt")));
  EXPECT_EQ(narrow(get_link_target(temp.windows_path(u"link-link"))),
            narrow(temp.windows_path(u"dir")));
  EXPECT_TRUE(path_exists(temp.windows_path(u"dir-link")));
  fs::remove(temp.path() / "dir");
  EXPECT_FALSE(path_exists(temp.windows_path(u"dir-link"))) << "a dangling link";
}

std::string describe(const std::optional<platform::FileAttributeData> &data) {
  if (!data) return "none";
  return std::to_string(data->attributes) + " " + std::to_string(data->size_low) + " " +
         std::to_string(data->last_write_time) + " " + std::to_string(data->creation_time);
}

// A reader that keeps the last entry's folder open answers for every path, in
// any order, what read_attributes answers.
TEST(LongPath, AttributeReaderReadsWhatReadAttributesReads) {
  test_support::TempFolder temp;
  temp.write_file(u"a.txt", "a");
  temp.write_file(u"dir/b.txt", "bb");
  temp.write_file(u"dir/sub/c.txt", "ccc");
  temp.write_file(u"caf\u00E9/d.txt", "dddd");
  std::error_code error;
  fs::create_directory_symlink(temp.path() / "dir", temp.path() / "dir-link", error);
  const std::u16string paths[] = {
      temp.windows_path(u"a.txt"),
      temp.windows_path(u"dir\\b.txt"),
      temp.windows_path(u"dir\\b.txt"),
      temp.windows_path(u"dir\\sub"),
      temp.windows_path(u"dir\\sub\\c.txt"),
      temp.windows_path(u"dir\\missing.txt"),
      temp.windows_path(u"gone\\b.txt"),
      temp.windows_path(u"a.txt\\inside"),
      temp.windows_path(u"dir-link"),
      temp.windows_path(u"dir-link\\b.txt"),
      temp.windows_path(u"caf\u00E9\\d.txt"),
      temp.windows_path(u"dir\\b.txt"),
      temp.windows_path(u"dir") + u"\\",
      temp.windows_path(u"a.txt") + std::u16string(1, u'\0') + u"x",
      temp.windows_path(),
  };
  platform::AttributeReader reader;
  for (const auto &path : paths) {
    const std::u16string long_path = add_long_path_prefix(path);
    EXPECT_EQ(describe(reader.read(long_path)), describe(platform::read_attributes(long_path)))
        << narrow(path);
  }
  // The folder the reader holds, gone since its last read.
  const std::u16string file = add_long_path_prefix(temp.windows_path(u"dir\\b.txt"));
  EXPECT_NE(describe(reader.read(file)), "none");
  fs::remove_all(temp.path() / "dir");
  EXPECT_EQ(describe(reader.read(file)), "none");
}

#if !defined(_WIN32)
// A listing of the stand-in asked for its entries' attributes gives each one
// what read_attributes gives its path: sizes and times of files, folders,
// hidden names and links, read through the open folder.
TEST(LongPath, AListingWithAttributesReadsWhatEachPathReads) {
  test_support::TempFolder temp;
  temp.write_file(u"a.txt", "a");
  temp.write_file(u".hidden", "hh");
  temp.write_file(u"dir/b.txt", "bbb");
  std::error_code error;
  fs::create_directory_symlink(temp.path() / "dir", temp.path() / "dir-link", error);
  fs::create_symlink(temp.path() / "a.txt", temp.path() / "file-link", error);
  for (const std::u16string &folder : {temp.windows_path(), temp.windows_path(u"dir")}) {
    const auto entries = platform::list_directory(add_long_path_prefix(folder), true);
    ASSERT_TRUE(entries) << narrow(folder);
    ASSERT_FALSE(entries->empty());
    for (const platform::DirectoryEntry &entry : *entries) {
      const std::u16string path = folder + u"\\" + entry.name;
      EXPECT_TRUE(entry.attributes_known) << narrow(path);
      EXPECT_EQ(describe(entry.data),
                describe(platform::read_attributes(add_long_path_prefix(path))))
          << narrow(path);
    }
  }
}
#endif

// What the C++ library says of an entry, and what the attributes read say of
// it: missing, a folder, or a file of its size.
std::string kind_and_size(const fs::path &path) {
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (error || !fs::exists(status)) return "none";
  if (fs::is_directory(status)) return "folder";
  return "file " + std::to_string(fs::file_size(path, error));
}

std::string kind_and_size(const std::optional<platform::FileAttributeData> &data) {
  if (!data) return "none";
  if (data->attributes & platform::file_attribute_directory) return "folder";
  return "file " + std::to_string((std::uint64_t(data->size_high) << 32) | data->size_low);
}

// A path given as a plain line of standard input is looked up by the line's
// own bytes where they are the system's spelling, and answers what its full
// path answers, with a reader that keeps folders open between: paths of one
// folder, of folders in turn, of folders above and below each other, and of
// folders that are missing, files or a link.
TEST(LongPath, APlainLineReadsWhatItsFullPathReads) {
  test_support::TempFolder temp;
  // Each file of its own size, so that a path that finds another file's
  // entry answers otherwise.
  const std::vector<std::u16string> files = {u"a.txt",      u"dir/b.txt",  u"dir/sub/c.txt",
                                             u"t/d1/x.txt", u"t/d2/x.txt", u"t/d2/deeper/y.txt",
                                             u"t/d1/p/f",   u"t/d1/q/f",   u"t/d1x/z.txt",
                                             u"t/g/one/f",  u"t/g/two/f",  u"t/g-parent/x/f"};
  for (std::size_t i = 0; i < files.size(); ++i)
    temp.write_file(files[i], std::string(i + 1, 'x'));
  std::vector<std::string> names = {
      "a.txt", "dir/b.txt", "dir/b.txt", "dir/sub", "dir/sub/c.txt", "dir/gone", "a.txt/in",
      "dir/b.txt", "t/d1/x.txt", "t/d2/x.txt", "t/d1/x.txt", "t/d3/x.txt", "t/d2/deeper/y.txt",
      "t/d2/x.txt", "t/d2/deeper/y.txt", "t/d1", "t/d2/x.txt", "a.txt/in/x", "t/d1/x.txt",
      "dir/sub/c.txt", "t/d2/x.txt", "t/d1/p/f", "t/d1/q/f", "t/d1x/z.txt", "t/d1/p/f",
      // The last folder's name ends where the next one's goes on.
      "t/g/one/f", "t/g/two/f", "t/g-parent/x/f", "t/g/one/f"};
#if !defined(_WIN32)
  // Bytes a Windows name cannot hold, which the full path spells otherwise.
  temp.write_file(u"dir/odd:na\\me.txt", "odd");
  names.insert(names.begin() + 2, "dir/odd:na\\me.txt");
  // A folder reached through a link, between paths of its target.
  fs::create_directory_symlink(temp.path() / "t" / "d2", temp.path() / "t" / "link");
  for (const char *name : {"t/link/x.txt", "t/d2/x.txt", "t/link/deeper/y.txt", "t/link/x.txt"})
    names.push_back(name);
#endif
  platform::AttributeReader reader;
  for (const std::string &name : names) {
    const std::string line = (temp.path() / fs::path(name)).make_preferred().string();
    std::u16string full;
    if (!platform::full_path_of_plain_line(line, full)) {
      std::u16string relative(name.begin(), name.end());
      for (char16_t &unit : relative)
        if (unit == u'/') unit = u'\\';
      full = temp.windows_path(relative);
    }
    const std::optional<platform::FileAttributeData> read = reader.read_plain_line(line, full);
    EXPECT_EQ(describe(read), describe(platform::read_attributes(add_long_path_prefix(full))))
        << name;
    // And what the library finds there, by other means on every system.
    EXPECT_EQ(kind_and_size(read), kind_and_size(temp.path() / fs::path(name))) << name;
  }
}

} // namespace
