// The console's code pages over a run: UTF-8 while it lasts, the ANSI code
// page on request, and the user's own code pages back afterwards.
#include "core/platform/console.h"

#include <gtest/gtest.h>

namespace {

TEST(ConsoleSession, AnsiOutputUsesTheAnsiCodePageAndTheOldOneComesBack) {
  const unsigned before = platform::console_output_code_page();
  if (before == 0) GTEST_SKIP() << "this process has no console whose code pages could change";
  ASSERT_NE(platform::ansi_code_page(), 0u);
  {
    platform::ConsoleSession session;
    EXPECT_EQ(platform::console_output_code_page(), 65001u);
    platform::set_console_output_ansi();
    EXPECT_EQ(platform::console_output_code_page(), platform::ansi_code_page());
  }
  EXPECT_EQ(platform::console_output_code_page(), before);
}

} // namespace
