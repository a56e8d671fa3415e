// The kept blocks: a block goes to a later request of about its size, and
// the limits decide what is kept.
#include "core/spare_blocks.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <new>

namespace {

void *block_of(std::size_t size) {
  return ::operator new(size);
}

TEST(SpareBlocks, AKeptBlockGoesToARequestOfAboutItsSize) {
  struct Case {
    const char *label;
    std::size_t kept;
    std::size_t asked;
    bool given;
  };
  const Case cases[] = {
      {"same size", 4096, 4096, true},
      {"smaller request", 4096, 2048, true},
      {"larger request", 4096, 4097, false},
      {"more than twice the request", 4096, 2047, false},
  };
  for (const auto &c : cases) {
    SpareBlocks spare;
    void *block = block_of(c.kept);
    ASSERT_TRUE(spare.keep(block, c.kept)) << c.label;
    std::size_t size = 0;
    void *taken = spare.take(c.asked, size);
    EXPECT_EQ(taken != nullptr, c.given) << c.label;
    if (taken) {
      EXPECT_EQ(taken, block) << c.label;
      EXPECT_EQ(size, c.kept) << c.label;
      ::operator delete(taken);
    }
    // A block not given stays kept, and the pool frees it.
  }
}

TEST(SpareBlocks, NothingKeptNothingGiven) {
  SpareBlocks spare;
  std::size_t size = 7;
  EXPECT_EQ(spare.take(4096, size), nullptr);
  EXPECT_EQ(size, 7u);
}

TEST(SpareBlocks, TheLimitsDecideWhatIsKept) {
  SpareBlocks spare(/*min_bytes*/ 1024, /*max_bytes*/ 8192, /*max_blocks*/ 3);
  void *small = block_of(512);
  EXPECT_FALSE(spare.keep(small, 512)); // below the smallest kept
  ::operator delete(small);
  void *a = block_of(4096);
  void *b = block_of(2048);
  void *c = block_of(4096);
  EXPECT_TRUE(spare.keep(a, 4096));
  EXPECT_TRUE(spare.keep(b, 2048));
  EXPECT_FALSE(spare.keep(c, 4096)); // past the bytes kept together
  void *d = block_of(1024);
  EXPECT_TRUE(spare.keep(d, 1024));
  void *e = block_of(1024);
  EXPECT_FALSE(spare.keep(e, 1024)); // past the count
  ::operator delete(e);
  // A block taken makes room again.
  std::size_t size = 0;
  EXPECT_EQ(spare.take(4096, size), a);
  EXPECT_TRUE(spare.keep(c, 4096));
  ::operator delete(a);
}

} // namespace
