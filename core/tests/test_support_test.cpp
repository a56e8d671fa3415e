// The shared test helpers that other tests' fixtures rest on.
#include "core/tests/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Sizes at and past 32 bits are kept whole: a size cut to 32 bits makes a
// 4 GiB file empty, and the tests that hash it would then hash nothing.
TEST(TestSupport, AFileGetsTheSizeItIsGivenAtAndPast32Bits) {
  test_support::TempFolder temp;
  const std::uintmax_t gib = std::uintmax_t(1) << 30;
  for (const std::uintmax_t size : {std::uintmax_t(0), std::uintmax_t(1) << 20, 3 * gib, 4 * gib,
                                    4 * gib + (1 << 20), 5 * gib}) {
    const fs::path file = temp.write_file(u"sized.bin", "abc");
    ASSERT_NO_THROW(test_support::set_file_size(file, size)) << size;
    EXPECT_EQ(fs::file_size(file), size) << size;
  }
}

} // namespace
