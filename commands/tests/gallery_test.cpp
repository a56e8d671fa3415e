// Gallery file, the data-file reader and its error, and the data files we ship.
#include "commands/gallery.h"

#include "commands/json_file.h"
#include "commands/nv_config.h"
#include "commands/pelorin_command.h"
#include "commands/stored_commands.h"
#include "core/tests/test_support.h"

#include <gtest/gtest.h>

namespace {

// Checks how the gallery of ready-made commands is loaded and how a failure is reported.
// JsonFileReaderException carries a path, a status and a detail: the status tells a missing file,
// a read error, bad syntax and wrong content apart, and the detail gives the reason where there is
// one. GalleryTest points the global configuration at a temporary folder, so each test decides
// what PLGallery.json holds. ShippedDataTest points it at the folder of the built programs instead
// and loads the real data files. Both clear the global configuration afterwards.
TEST(JsonFileReaderException, MessageNamesPathStatusAndDetail) {
  // An empty detail leaves out the parentheses, and a status outside the known ones still gives a
  // readable message.
  const struct {
    int status;
    const char *detail;
    const char *message;
  } cases[] = {
      {JsonFileReaderException::MissingFile, "", "C:\\x.json: Missing File"},
      {JsonFileReaderException::ReadError, "Permission denied",
       "C:\\x.json: Read Error (Permission denied)"},
      {JsonFileReaderException::InvalidJson, "syntax error",
       "C:\\x.json: Invalid JSON (syntax error)"},
      {JsonFileReaderException::InvalidData, "Root element is not a JSON object",
       "C:\\x.json: Invalid Data (Root element is not a JSON object)"},
      {7, "", "C:\\x.json: Unknown Status"},
  };
  for (const auto &c : cases) {
    const JsonFileReaderException error(u"C:\\x.json", c.status, c.detail);
    EXPECT_STREQ(error.what(), c.message);
    // A copy must give the same message, since the fixture's failure function hands the exception
    // back by value.
    const JsonFileReaderException copy = error;
    EXPECT_STREQ(copy.what(), c.message);
  }
}

class GalleryTest : public ::testing::Test {
protected:
  // The first folder is where load_gallery looks for PLGallery.json, which is why the tests write
  // it at the top of temp.
  void SetUp() override { NVConfigTest::install(temp.windows_path(), temp.windows_path(u"user")); }
  void TearDown() override { NVConfig::set_global(nullptr); }

  // Returns the error that loading this content gives. If loading succeeds, the test is marked as
  // failed and a placeholder with status 0 is returned, so the caller's own checks can still run.
  JsonFileReaderException failure(const std::string &content) {
    temp.write_file(u"PLGallery.json", content);
    std::vector<GalleryCommand> gallery;
    try {
      load_gallery(gallery);
    } catch (const JsonFileReaderException &error) {
      return error;
    }
    ADD_FAILURE() << content << " was read";
    return JsonFileReaderException(u"", 0);
  }

  test_support::TempFolder temp;
};

TEST_F(GalleryTest, FileErrors) {
  // This has to come before the first call of failure, which creates the file and leaves it there.
  std::vector<GalleryCommand> gallery;
  try {
    load_gallery(gallery);
    ADD_FAILURE();
  } catch (const JsonFileReaderException &error) {
    EXPECT_EQ(error.status(), JsonFileReaderException::MissingFile);
    EXPECT_TRUE(error.detail().empty());
  }
  // An empty file is a syntax error, whereas "[]" parses and is refused only because its root is
  // not an object.
  EXPECT_EQ(failure("").status(), JsonFileReaderException::InvalidJson);
  EXPECT_FALSE(failure("").detail().empty());
  EXPECT_EQ(failure("[]").detail(), "Root element is not a JSON object");
  // Each case gets one level further before it fails: the key, its type, an element's type, and a
  // key inside an element.
  const struct {
    const char *content;
    const char *detail;
  } invalid[] = {
      {R"({})", "JSON value missing: galleryCommands"},
      {R"({"galleryCommands": 1})", "JSON value not an array: galleryCommands"},
      {R"({"galleryCommands": [1]})", "Element in JSON array 'galleryCommands' is not an object"},
      {R"({"galleryCommands": [{"separator": "", "fileParts": []}]})", "Missing key in JSON: name"},
  };
  for (const auto &c : invalid) {
    const auto error = failure(c.content);
    EXPECT_EQ(error.status(), JsonFileReaderException::InvalidData) << c.content;
    EXPECT_EQ(error.detail(), c.detail) << c.content;
  }
  // An optional key may be left out, but with a wrong type it fails the load instead of being
  // ignored.
  EXPECT_EQ(failure(R"({"galleryCommands": [{"name": "x", "separator": "", "fileParts": [],
      "description": 5}]})")
                .status(),
            JsonFileReaderException::InvalidData);
}

TEST_F(GalleryTest, EntriesCarryCategoryAndDescription) {
  // The third entry has no name, so loading throws after two entries were added.
  temp.write_file(u"PLGallery.json", R"({"galleryCommands": [
      {"name": "Plain", "separator": "", "fileParts": []},
      {"name": "Described", "separator": "", "fileParts": [], "category": "Names", "description": "Noms"},
      {"separator": "", "fileParts": []}]})");
  std::vector<GalleryCommand> gallery;
  EXPECT_THROW(load_gallery(gallery), JsonFileReaderException);
  ASSERT_EQ(gallery.size(), 2u) << "entries before the bad one stay";
  // A missing category or description reads as empty text and is no error.
  EXPECT_TRUE(gallery[0].category.empty());
  EXPECT_TRUE(gallery[0].description.empty());
  EXPECT_EQ(gallery[1].command->name(), u"Described");
  EXPECT_EQ(gallery[1].category, u"Names");
  EXPECT_EQ(gallery[1].description, u"Noms");

  temp.write_file(u"PLGallery.json", R"({"galleryCommands": []})");
  // The vector still holds the two earlier entries; loading empties it before it reads.
  load_gallery(gallery);
  EXPECT_TRUE(gallery.empty());
}

TEST_F(GalleryTest, ReadErrorForAFolder) {
  // A folder bearing the file's name exists, so the status must be a read error and not a missing
  // file.
  temp.make_folder(u"PLGallery.json");
  std::vector<GalleryCommand> gallery;
  try {
    load_gallery(gallery);
    ADD_FAILURE();
  } catch (const JsonFileReaderException &error) {
    EXPECT_EQ(error.status(), JsonFileReaderException::ReadError);
    EXPECT_FALSE(error.detail().empty());
  }
}

// The data files the build puts beside the programs.
class ShippedDataTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The user folder lies in a fresh temporary folder, so files of the person running the tests
    // play no part.
    NVConfigTest::install(test_support::windows_path(test_support::binary_folder()),
                          temp.windows_path(u"user"));
  }
  void TearDown() override { NVConfig::set_global(nullptr); }
  test_support::TempFolder temp;
};

TEST_F(ShippedDataTest, GalleryLoadsWithManyCategorisedCommands) {
  std::vector<GalleryCommand> gallery;
  load_gallery(gallery);
  // A lower bound, so the gallery can grow without a change here.
  EXPECT_GE(gallery.size(), 25u);
  for (const auto &entry : gallery) {
    EXPECT_FALSE(entry.category.empty());
    EXPECT_FALSE(entry.description.empty());
    EXPECT_FALSE(entry.command->file_parts()->empty());
    // Each command must also be able to be written back, as reading alone would not show that.
    EXPECT_NO_THROW(entry.command->to_json());
  }
}

TEST_F(ShippedDataTest, DefaultCommandsAndPresetsLoad) {
  StoredCommands stored;
  stored.load(); // no user file: the application folder's copy
  ASSERT_FALSE(stored.menu_commands.empty());
  // An exact count is needed because the list reader drops entries it cannot build without an
  // error; a mistake in the file would show only as a smaller number. Adding a menu entry to the
  // file means changing this number.
  EXPECT_EQ(stored.menu_commands.size(), 9u) << "every menu entry of the file was read";
  EXPECT_EQ(stored.menu_commands.back()->command_type(), NVCommandBase::Configure);
  EXPECT_FALSE(stored.commands_library.empty());
  std::vector<std::u16string> presets;
  for (const auto &preset : stored.extensions_presets)
    presets.push_back(preset.name());
  // The order is compared too, so moving a preset in the file fails this check.
  EXPECT_EQ(presets, (std::vector<std::u16string>{u"Images", u"Audio", u"Video", u"Documents",
                                                  u"Archives", u"Source Code"}));
}

} // namespace
