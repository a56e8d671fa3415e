// Worker pools are sized from the processors the process may run on, not
// from the machine's count.
#include "core/platform/processors.h"

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sched.h>
#include <thread>
#include <unistd.h>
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

#if defined(__linux__)
// A hashing worker takes a table of its own: what was open before stays
// usable on both sides, and what the worker opens stays out of the process's
// table (and closes when the worker ends).
TEST(Processors, AWorkersOwnDescriptorTable) {
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  int opened = -1;
  bool wrote = false;
  std::thread worker([&] {
    platform::use_own_descriptor_table();
    wrote = write(pipe_ends[1], "x", 1) == 1;
    opened = open("/dev/null", O_RDONLY | O_CLOEXEC);
  });
  worker.join();
  char byte = 0;
  EXPECT_TRUE(wrote);
  EXPECT_EQ(read(pipe_ends[0], &byte, 1), 1);
  EXPECT_EQ(byte, 'x');
  ASSERT_GE(opened, 0);
  EXPECT_EQ(fcntl(opened, F_GETFD), -1) << "the worker's descriptor in the process's table";
  close(pipe_ends[0]);
  close(pipe_ends[1]);
}
#endif

} // namespace
