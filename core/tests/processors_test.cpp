// Worker pools are sized from the processors the process may run on, not
// from the machine's count.
#include "core/platform/processors.h"

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <sched.h>
#endif

namespace {

TEST(Processors, AtLeastOne) {
  EXPECT_GE(platform::usable_processor_count(), 1u);
}

#if !defined(_WIN32)
// As under taskset -c N: the thread confined to one processor counts one.
TEST(Processors, FollowsTheThreadsAffinity) {
  cpu_set_t before;
  CPU_ZERO(&before);
  ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
  EXPECT_EQ(platform::usable_processor_count(), static_cast<unsigned>(CPU_COUNT(&before)));
  int first = 0;
  while (!CPU_ISSET(first, &before))
    ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  const unsigned confined = platform::usable_processor_count();
  sched_setaffinity(0, sizeof before, &before);
  EXPECT_EQ(confined, 1u);
}
#endif

} // namespace
