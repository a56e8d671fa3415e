// Paths held end to end: each path read back as it was put, across pieces,
// joined lists and released pieces.
#include "core/path_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::u16string path_of(std::size_t index, std::size_t length) {
  std::u16string path = u"C:\\" + std::u16string(length, u'a' + index % 26);
  for (std::size_t rest = index; rest != 0; rest /= 10)
    path += static_cast<char16_t>(u'0' + rest % 10);
  return path;
}

void expect_paths(const PathList &list, const std::vector<std::u16string> &expected) {
  ASSERT_EQ(list.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i)
    ASSERT_EQ(list[i], expected[i]) << i;
}

// Lengths that cross pieces: short paths, empty ones, and paths longer than
// a piece, which take one of their own.
const std::size_t lengths[] = {0, 1, 40, 5000, 40000, 7};

TEST(PathList, EveryPathReadsBackAsPut) {
  std::vector<std::u16string> expected;
  PathList list;
  for (std::size_t i = 0; i < 700; ++i) {
    expected.push_back(i % 97 == 0 ? std::u16string() : path_of(i, lengths[i % 6]));
    list.push_back(expected.back());
  }
  expect_paths(list, expected);
  expect_paths(PathList(expected), expected);
}

TEST(PathList, JoinedListsKeepTheirOrder) {
  std::vector<std::u16string> expected;
  PathList joined;
  for (std::size_t part = 0; part < 5; ++part) {
    PathList list;
    // The third part is empty: it adds nothing and breaks nothing.
    const std::size_t count = part == 2 ? 0 : 300 * (part + 1);
    for (std::size_t i = 0; i < count; ++i) {
      expected.push_back(path_of(expected.size(), lengths[i % 6]));
      list.push_back(expected.back());
    }
    joined.append(std::move(list));
    EXPECT_TRUE(list.empty());
  }
  expect_paths(joined, expected);
}

// A reader that is done with the first paths frees them; the paths from
// the index on are untouched, whatever piece they share with earlier ones.
TEST(PathList, ReleasedPiecesLeaveTheLaterPathsWhole) {
  std::vector<std::u16string> expected;
  PathList list;
  for (std::size_t i = 0; i < 700; ++i) {
    expected.push_back(path_of(i, lengths[i % 6]));
    list.push_back(expected.back());
  }
  for (std::size_t index : {0u, 1u, 255u, 256u, 500u, 699u}) {
    list.release_before(index);
    for (std::size_t i = index; i < expected.size(); ++i)
      ASSERT_EQ(list[i], expected[i]) << "released before " << index << ", path " << i;
  }
  list.release_before(expected.size());
  EXPECT_EQ(list.size(), expected.size());
}

} // namespace
