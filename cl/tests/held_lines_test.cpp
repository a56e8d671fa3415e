// Held messages: written in the order they came, from memory and from the
// scratch file alike, and past their bound only counted, so that an endless
// input of refused paths neither grows memory nor the disk.
#include "cl/held_lines.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string more_lines(std::size_t count) {
  return std::to_string(count) + " more\n";
}

std::string numbered_line(int number) {
  return "Warning: line " + std::to_string(number) + "\n";
}

TEST(HeldLinesTest, LinesComeBackInOrderAndPastTheBoundOnlyTheirCount) {
  struct Case {
    const char *label;
    std::size_t held_bytes;
    std::size_t memory_bytes;
    int lines; // the first lines within the bound come back; the rest are counted
  } cases[] = {
      {"in memory", 1 << 20, 1 << 20, 50},
      {"through the scratch file", 1 << 20, 64, 500},
      {"past the bound, through the scratch file", 200, 64, 500},
      {"past the bound, in memory", 200, 1 << 20, 50},
  };
  for (const Case &c : cases) {
    HeldLines held(more_lines, c.held_bytes, c.memory_bytes);
    std::string expected;
    int kept = 0;
    for (int i = 0; i < c.lines; ++i) {
      const std::string line = numbered_line(i);
      held.add(line);
      if (expected.size() + line.size() <= c.held_bytes && kept == i) {
        expected += line;
        ++kept;
      }
    }
    if (kept != c.lines) expected += more_lines(static_cast<std::size_t>(c.lines - kept));
    EXPECT_FALSE(held.empty()) << c.label;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(held.write()) << c.label;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), expected) << c.label;
    EXPECT_TRUE(held.empty()) << c.label;
    // Written once: a second write tells nothing.
    testing::internal::CaptureStderr();
    held.write();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.label;
  }
}

} // namespace
