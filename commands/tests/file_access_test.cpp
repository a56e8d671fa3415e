// The data-file reader's size bound and the reasons its writers give.
#include "commands/json_file.h"
#include "commands/platform/file_access.h"
#include "core/tests/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// A file of that size without writing its bytes (sparse where the system can).
fs::path sized_file(const test_support::TempFolder &temp, std::u16string_view name,
                    std::uintmax_t size) {
  // The file has to exist before its size can be set; the two bytes written are then cut off or
  // extended.
  const fs::path path = temp.write_file(name, "{}");
  test_support::set_file_size(path, size);
  return path;
}

TEST(FileAccess, AFileAboveTheBoundIsRefusedAndOneAtItIsRead) {
  test_support::TempFolder temp;
  // Comes to 204800 bytes, the number the message below must show.
  constexpr std::uint64_t bound = 200 * 1024;
  struct Case {
    std::uintmax_t size;
    bool read;
  } cases[] = {{0, true}, {bound, true}, {bound + 1, false}, {3 * bound, false}};
  // The bound itself is still allowed: 204800 bytes are read and 204801 are refused.
  for (const Case &c : cases) {
    sized_file(temp, u"f.json", c.size);
    // Starts out filled, so that a refusal must clear it and an empty file must not leave the old
    // text behind.
    std::string content = "left over";
    std::string error;
    EXPECT_EQ(platform::read_whole_file(temp.windows_path(u"f.json"), content, error, bound),
              c.read)
        << c.size;
    if (c.read) {
      EXPECT_EQ(content.size(), c.size);
    } else {
      EXPECT_TRUE(content.empty());
      EXPECT_EQ(error, "file too large (more than 204800 bytes)");
    }
  }
}

TEST(FileAccess, AJsonFileAboveTheBoundIsAReadError) {
  test_support::TempFolder temp;
  // One byte past the limit given to the reader below.
  sized_file(temp, u"big.json", 1024 * 1024 + 1);
  std::string content;
  try {
    read_json_file(temp.windows_path(u"big.json"), content, 1024 * 1024);
    ADD_FAILURE() << "no error";
  } catch (const JsonFileReaderException &error) {
    // The file exists, so its size counts as a read error, not as missing or invalid data, and the
    // reason is passed on as the detail.
    EXPECT_EQ(error.status(), JsonFileReaderException::ReadError);
    EXPECT_EQ(error.detail(), "file too large (more than 1048576 bytes)");
  }
}

TEST(FileAccess, AFailedWriteSaysWhy) {
  test_support::TempFolder temp;
  std::string error;
  // The folder of the target does not exist.
  EXPECT_EQ(platform::write_temporary_beside(temp.windows_path(u"none/x.json"), "text", &error),
            u"");
  EXPECT_FALSE(error.empty());
  // Emptied so that the second failure has to supply a reason of its own.
  error.clear();
  EXPECT_FALSE(
      platform::replace_file(temp.windows_path(u"missing"), temp.windows_path(u"x"), &error));
  EXPECT_FALSE(error.empty());
}

} // namespace
