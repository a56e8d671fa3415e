// Many paths held end to end in a few large pieces of text instead of one
// string each: a long list of paths (a selection, the lines of standard
// input) then costs its characters and an offset a path, in a few
// allocations, and a reader that is done with the first paths can give their
// memory back while it goes on with the rest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class PathList {
public:
  PathList() = default;
  explicit PathList(const std::vector<std::u16string> &paths);

  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  // The path at the index; it stays where it is until the list changes or
  // its piece is released.
  std::u16string_view operator[](std::size_t index) const;

  // Room for that many more code units without a further allocation, for a
  // list filled to a size known ahead: it then takes no more memory than its
  // paths.
  void reserve(std::size_t units);
  void push_back(std::u16string_view path);
  // The other list's paths after these, its pieces taken as they are.
  void append(PathList &&other);
  // Frees the pieces that hold nothing from the index on: the paths before
  // it are not to be read any more. Several threads may read the paths from
  // the index on meanwhile.
  void release_before(std::size_t index);

private:
  struct Piece {
    std::u16string text;
    std::vector<std::uint32_t> ends; // of each path in text
  };
  // Paths go to a new piece once the last one holds this many code units.
  static constexpr std::size_t piece_units = 32 * 1024;
  void start_piece(std::size_t units);

  std::vector<Piece> pieces_;
  // The index of each piece's first path, apart from the pieces, so that
  // finding a piece reads nothing that a release changes.
  std::vector<std::size_t> firsts_;
  std::size_t count_ = 0;
  std::size_t released_ = 0; // pieces freed, from the first on
};
