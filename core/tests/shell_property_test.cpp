// Shell property readers: the stand-in backend's properties, the readers'
// rules over any backend, and failures that give empty results.
#include "core/shell_property.h"

#include "core/platform/property_system.h"
#include "core/platform/wine.h"
#include "core/tests/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using test_support::TempFolder;

std::string narrow(const std::u16string &text) {
  return std::string(text.begin(), text.end());
}

TEST(StripBidiMarks, RemovesOnlyEmbeddingsAndOverrides) {
  // The marks removed are U+202A to U+202E. The last row holds characters that must survive: the
  // plain direction marks U+200E and U+200F, and U+2029 and U+202F, which lie just outside either
  // end of the removed range.
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"", u""},
      {u"\u202A12/15/2026\u202C", u"12/15/2026"},
      {u"\u202B\u202Dx\u202E", u"x"},
      {u"\u200Ea\u200Fb\u2029\u202F", u"\u200Ea\u200Fb\u2029\u202F"},
  };
  for (const auto &[input, expected] : cases)
    EXPECT_EQ(strip_bidi_marks(input), expected);
}

// Hands out texts with directional marks and fails some names on purpose.
class ScriptedBackend : public ShellPropertyBackend {
public:
  std::vector<std::u16string> list_names(const std::u16string &) override { return {u"A", u"B"}; }
  // A name that fails is simply left out of the map, as B is here. "Empty" is stored with an empty
  // text, so the test covers both a missing entry and an empty one.
  void load(const std::u16string &, const std::vector<std::u16string> &names,
            std::map<std::u16string, std::u16string> &texts) override {
    for (const auto &name : names) {
      if (name == u"A") texts[name] = u"\u202Aleft\u202C\u200E";
      if (name == u"Empty") texts[name] = u"";
    }
  }
  std::u16string display_name(const std::u16string &name) override {
    return name == u"A" ? u"Ay" : u"";
  }
  std::uint16_t var_type(const std::u16string &name) override { return name == u"A" ? 31 : 0; }
  bool read_value(const std::u16string &, const std::u16string &, PropertyValue &) override {
    return false;
  }
};

TEST(ShellPropertyReader, LoadStoresCleanTextsAndSkipsFailures) {
  ScriptedBackend backend;
  set_shell_property_backend(&backend);
  ShellPropertyReader reader(u"C:\\any.txt");
  EXPECT_EQ(reader.list_names(), (std::vector<std::u16string>{u"A", u"B"}));
  // A is asked for twice, so a repeated name must do no harm.
  reader.load({u"A", u"B", u"Empty", u"A"});
  // The backend gave U+202A, "left", U+202C, U+200E. The embedding pair is gone and U+200E stays,
  // which shows that the reader itself cleans what a backend returns.
  EXPECT_EQ(reader.get(u"A"), u"left\u200E");
  // A failed name, an empty text and a name never loaded all read as empty; get does not tell them
  // apart.
  EXPECT_EQ(reader.get(u"B"), u"");
  EXPECT_EQ(reader.get(u"Empty"), u"");
  EXPECT_EQ(reader.get(u"never loaded"), u"");
  EXPECT_EQ(property_display_name(u"A"), u"Ay");
  EXPECT_EQ(property_var_type(u"A"), 31);
  // The backend is a local object, so the shared pointer must be cleared before it goes. The
  // checks above are all EXPECT, which lets a failing test still reach this line.
  set_shell_property_backend(nullptr);
}

// The rules every backend keeps, the real property system included.
TEST(ShellPropertyReader, MissingPathAndUnknownNameGiveEmptyResults) {
  // Declared first so that it is destroyed last, after the readers and values that may rest on
  // COM.
  platform::ComApartment com;
  TempFolder temp;
  const std::u16string missing = temp.windows_path(u"missing.txt");
  ShellPropertyReader reader(missing);
  EXPECT_TRUE(reader.list_names().empty());
  reader.load({u"System.Size", u"System.DateModified"});
  EXPECT_EQ(reader.get(u"System.Size"), u"");
  PropertyValue value;
  EXPECT_FALSE(read_property_value(missing, u"System.Size", value));
  // A failed read leaves the value empty, so nothing half-filled reaches the caller.
  EXPECT_TRUE(value.empty());

  EXPECT_EQ(property_display_name(u"No.Such.Property"), u"");
  EXPECT_EQ(property_var_type(u"No.Such.Property"), property_vt_empty);
  temp.write_file(u"a.txt", "abc");
  // This file exists, so the failure can come only from the unknown name, not from the path as
  // above.
  EXPECT_FALSE(read_property_value(temp.windows_path(u"a.txt"), u"No.Such.Property", value));
  ShellPropertyReader file(temp.windows_path(u"a.txt"));
  file.load({u"No.Such.Property"});
  EXPECT_EQ(file.get(u"No.Such.Property"), u"");
}

TEST(ShellPropertyReader, SizeIsReadFromTheFile) {
  platform::ComApartment com;
  TempFolder temp;
  temp.write_file(u"a.txt", std::string(5, 'x'));
  const std::u16string path = temp.windows_path(u"a.txt");
  ShellPropertyReader reader(path);
  const auto names = reader.list_names();
  EXPECT_NE(std::find(names.begin(), names.end(), u"System.Size"), names.end());
  PropertyValue value;
  // ASSERT, because the conversions below mean nothing for a value that was not read. The five
  // bytes written must come back as the number 5 in both forms.
  ASSERT_TRUE(read_property_value(path, u"System.Size", value));
  EXPECT_EQ(value.to_int64(), 5);
  EXPECT_EQ(value.to_double(), 5.0);
}

TEST(ShellPropertyBackend, StandInServesWhereThereIsNoPropertySystem) {
  // Wine's property functions abort the process, so it must never reach them.
  if (platform::running_under_wine() || !platform::system_property_backend())
    EXPECT_EQ(&shell_property_backend(), &stand_in_property_backend());
  else
    EXPECT_EQ(&shell_property_backend(), platform::system_property_backend());
#ifndef _WIN32
  EXPECT_FALSE(platform::running_under_wine());
#endif
}

class StandIn : public ::testing::Test {
protected:
  void SetUp() override { set_shell_property_backend(&stand_in_property_backend()); }
  void TearDown() override { set_shell_property_backend(nullptr); }
  TempFolder temp;
};

TEST_F(StandIn, DisplayTextsOfAFile) {
  temp.write_file(u"notes.txt", std::string(2048, 'x'));
  temp.write_file(u"tiny", "abc");
  struct Case {
    std::u16string file;
    std::u16string name;
    std::u16string text;
  };
  const Case cases[] = {
      {u"notes.txt", u"System.Size", u"2.00 KB"},
      {u"tiny", u"System.Size", u"3 bytes"},
      {u"notes.txt", u"System.ItemTypeText", u"TXT File"},
      {u"tiny", u"System.ItemTypeText", u"File"},
      {u"notes.txt", u"System.FileName", u"notes.txt"},
      {u"notes.txt", u"System.FileExtension", u".txt"},
      {u"notes.txt", u"System.Media.Duration", u""},
  };
  for (const auto &c : cases) {
    ShellPropertyReader reader(temp.windows_path(c.file));
    reader.load({c.name});
    EXPECT_EQ(narrow(reader.get(c.name)), narrow(c.text))
        << narrow(c.file) << " " << narrow(c.name);
  }
  ShellPropertyReader reader(temp.windows_path(u"notes.txt"));
  reader.load({u"System.DateModified"});
  const std::u16string date = reader.get(u"System.DateModified");
  // The date depends on when the test runs, so only its shape is checked: 10 characters, a space
  // and 5 more make 16. ASSERT keeps the index below within the text.
  ASSERT_EQ(date.size(), 16u) << narrow(date); // yyyy-mm-dd hh:mm
  EXPECT_EQ(date[4], u'-');
}

TEST_F(StandIn, FolderHasNoSizeAndDescriptionsAreTyped) {
  temp.make_folder(u"dir");
  ShellPropertyReader reader(temp.windows_path(u"dir"));
  const auto names = reader.list_names();
  EXPECT_EQ(std::find(names.begin(), names.end(), u"System.Size"), names.end());
  // Loads exactly what the listing offered, so the type text checked next must be among the listed
  // names.
  reader.load(names);
  EXPECT_EQ(reader.get(u"System.ItemTypeText"), u"File folder");
  EXPECT_EQ(property_display_name(u"System.Size"), u"Size");
  EXPECT_EQ(property_var_type(u"System.Size"), 21);         // VT_UI8
  EXPECT_EQ(property_var_type(u"System.DateModified"), 64); // VT_FILETIME
  EXPECT_EQ(property_var_type(u"System.FileName"), 31);     // VT_LPWSTR
  PropertyValue value;
  ASSERT_TRUE(read_property_value(temp.windows_path(u"dir"), u"System.DateModified", value));
  EXPECT_TRUE(value.to_local_file_time().has_value());
  // Values are not converted across kinds: a file time gives no string, and below a string gives
  // no integer.
  EXPECT_FALSE(value.to_string().has_value());
  // The same value object is read into again; the new string must replace the file time.
  ASSERT_TRUE(read_property_value(temp.windows_path(u"dir"), u"System.FileName", value));
  EXPECT_EQ(value.to_string(), u"dir");
  EXPECT_FALSE(value.to_int64().has_value());
}

} // namespace
