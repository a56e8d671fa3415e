// Full paths as the system makes them of absolute path arguments.
#include "core/platform/path_expansion.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string narrow(const std::u16string &text) {
  return std::string(text.begin(), text.end());
}

// Paths already in their full form come back as they are; any other is
// resolved: "." and "..", runs of separators, slashes, and the dots and
// spaces the system drops from the end of a last component.
TEST(FullPath, ResolvesAbsolutePathsAsTheSystemDoes) {
  struct Case {
    std::u16string path;
    std::u16string full;
  };
  const Case cases[] = {
      {u"Z:\\a\\b.txt", u"Z:\\a\\b.txt"},
      {u"z:\\A b\\c", u"z:\\A b\\c"},
      {u"Z:\\a\\..\\b", u"Z:\\b"},
      {u"Z:\\a\\.\\b", u"Z:\\a\\b"},
      {u"Z:\\a\\\\b", u"Z:\\a\\b"},
      {u"Z:\\a/b", u"Z:\\a\\b"},
      {u"Z:\\a\\b.", u"Z:\\a\\b"},
      {u"Z:\\a\\b ", u"Z:\\a\\b"},
      {u"Z:\\a\\b\\", u"Z:\\a\\b\\"},
      {u"Z:\\a.b\\.c", u"Z:\\a.b\\.c"},
      {u"Z:\\..", u"Z:\\"},
  };
  for (const Case &c : cases) {
    const auto full = platform::full_path(c.path);
    ASSERT_TRUE(full) << narrow(c.path);
    EXPECT_EQ(*full, c.full) << narrow(c.path);
  }
}

} // namespace
