// Ranges of indexes spread over threads: each index once, failures rethrown.
#include "core/parallel_blocks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <stdexcept>
#include <vector>

namespace {

TEST(ForEachBlock, EveryIndexIsWorkedOnOnce) {
  struct Case {
    std::size_t count, batch, per_thread;
  };
  // The last case has a batch and a per-thread count of zero and must still cover its three
  // indexes.
  const Case cases[] = {{0, 4, 1},     {1, 4, 1},         {5, 1, 1},
                        {1000, 7, 10}, {20000, 64, 1024}, {3, 0, 0}};
  for (const Case &c : cases) {
    std::vector<std::atomic<int>> seen(c.count);
    std::atomic<bool> bad_range{false};
    for_each_block(c.count, c.batch, c.per_thread, [&](std::size_t first, std::size_t last) {
      // A range is not empty, ends within count and holds at most batch indexes, where a batch of
      // 0 counts as 1.
      if (first >= last || last > c.count || last - first > std::max<std::size_t>(c.batch, 1))
        bad_range = true;
      for (std::size_t i = first; i < last; ++i)
        ++seen[i];
    });
    EXPECT_FALSE(bad_range) << c.count;
    for (std::size_t i = 0; i < c.count; ++i)
      ASSERT_EQ(seen[i], 1) << "index " << i << " of " << c.count;
  }
}

TEST(ForEachBlock, AFailureIsRethrownOnceAllThreadsAreDone) {
  std::atomic<int> running{0};
  const auto work = [&](std::size_t first, std::size_t) {
    ++running;
    // 640 is ten batches of 64, so a block starts there; if none did, nothing would be thrown.
    if (first == 640) {
      // The throw skips the decrement at the end, so the count is taken back here first.
      --running;
      throw std::runtime_error("block failed");
    }
    --running;
  };
  EXPECT_THROW(for_each_block(100000, 64, 1, work), std::runtime_error);
  // No thread still works once the call has returned.
  EXPECT_EQ(running, 0);
}

} // namespace
