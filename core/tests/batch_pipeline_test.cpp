// The three-step stream of batches: order, bounds, failures and the run on
// the calling thread alone.
#include "core/batch_pipeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Feeds the pipeline numbered batches whose result is the square of their number, so order, loss
// and repetition all show in the list of results. Each batch passes through one slot: fill writes
// its number, work squares it, take appends the square to seen. The slot arrays are plain vectors,
// so the tests rely on the pipeline never running two steps on one slot at once. The tests run
// these steps as they are, or wrap one of them to fail or stop early.
struct Counting {
  static constexpr std::size_t slots = 5;
  static constexpr std::size_t batches = 400;
  std::vector<std::size_t> numbers = std::vector<std::size_t>(slots);
  std::vector<std::size_t> results = std::vector<std::size_t>(slots);
  std::size_t made = 0;
  // Atomic because fill reads it while take may be adding to it on another thread.
  std::atomic<std::size_t> taken{0};
  std::atomic<std::size_t> most_ahead{0};
  std::vector<std::size_t> seen;

  BatchPipeline pipeline() {
    BatchPipeline steps;
    steps.fill = [this](std::size_t slot) {
      if (made == batches) return false;
      // Never more batches filled and not taken than there are slots.
      const std::size_t ahead = made - taken.load() + 1;
      // With 7 made and 3 taken, this batch is the 5th in flight, just within the 5 slots. The
      // separate load and store, like made++ below, rely on one fill running at a time.
      most_ahead = std::max(most_ahead.load(), ahead);
      numbers[slot] = made++;
      return true;
    };
    steps.work = [this](std::size_t slot) {
      // Uneven work, so that later batches are often done first.
      if (numbers[slot] % 7 == 0) std::this_thread::sleep_for(std::chrono::microseconds(300));
      results[slot] = numbers[slot] * numbers[slot];
    };
    steps.take = [this](std::size_t slot) {
      seen.push_back(results[slot]);
      ++taken;
      return true;
    };
    return steps;
  }
};

TEST(BatchPipeline, TakesEveryBatchInOrderWithinTheSlots) {
  // Zero workers runs everything on the calling thread, one leaves no overlap between work steps,
  // and four lets batches finish out of order.
  for (const unsigned workers : {0u, 1u, 4u}) {
    Counting counting;
    counting.pipeline().run(Counting::slots, workers);
    ASSERT_EQ(counting.seen.size(), Counting::batches) << workers;
    for (std::size_t i = 0; i < Counting::batches; ++i)
      ASSERT_EQ(counting.seen[i], i * i) << workers;
    EXPECT_LE(counting.most_ahead.load(), Counting::slots) << workers;
  }
}

TEST(BatchPipeline, AFailureInAnyStepStopsTheStreamAndIsRaised) {
  for (const int failing : {0, 1, 2}) {
    for (const unsigned workers : {0u, 3u}) {
      Counting counting;
      BatchPipeline steps = counting.pipeline();
      // The step fails at its 30th call (the work step's calls come from
      // several threads).
      const auto fail_at = [](auto step) {
        // The count sits behind a shared_ptr so that copies of the wrapper share it, and an atomic
        // could not be copied anyway. Comparing with exactly 30 makes one call throw, even when
        // several threads count.
        return [step, calls = std::make_shared<std::atomic<int>>(0)](std::size_t slot) {
          if (++*calls == 30) throw std::runtime_error("failed");
          return step(slot);
        };
      };
      if (failing == 0) steps.fill = fail_at(steps.fill);
      if (failing == 1) steps.work = fail_at(steps.work);
      if (failing == 2) steps.take = fail_at(steps.take);
      EXPECT_THROW(steps.run(Counting::slots, workers), std::runtime_error)
          << failing << " " << workers;
      EXPECT_LT(counting.seen.size(), Counting::batches) << failing << " " << workers;
      // What was taken before the failure must be an unbroken run from batch 0.
      for (std::size_t i = 0; i < counting.seen.size(); ++i)
        ASSERT_EQ(counting.seen[i], i * i);
    }
  }
}

TEST(BatchPipeline, ATakeThatSaysNoEndsTheStreamThere) {
  for (const unsigned workers : {0u, 3u}) {
    Counting counting;
    BatchPipeline steps = counting.pipeline();
    // The original step is copied into the lambda before the assignment; calling steps.take inside
    // would call the lambda itself. The 50th batch is recorded first and then refused, so exactly
    // 50 are seen.
    steps.take = [&, take = steps.take](std::size_t slot) {
      return take(slot) && counting.seen.size() < 50;
    };
    steps.run(Counting::slots, workers);
    ASSERT_EQ(counting.seen.size(), 50u) << workers;
    for (std::size_t i = 0; i < counting.seen.size(); ++i)
      ASSERT_EQ(counting.seen[i], i * i);
  }
}

TEST(BatchPipeline, AnEmptyStreamTakesNothing) {
  BatchPipeline steps;
  int taken = 0;
  steps.fill = [](std::size_t) { return false; };
  steps.work = [](std::size_t) {};
  // Always says to go on, so only the empty source can end this stream.
  steps.take = [&](std::size_t) { return ++taken != 0; };
  steps.run(4, 2);
  EXPECT_EQ(taken, 0);
}

} // namespace
