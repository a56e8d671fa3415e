// A set of names that finds a name's case variants (the names equal to it
// lower-cased), in about the memory of the names' characters: the names lie
// end to end in pieces of a fixed size, found through a table of their
// places, so that a growing set never copies its names. A folder
// whose files are written and let go keeps their names here, so that a later
// path through one of them still meets a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

class FoldedNameSet {
public:
  bool empty() const { return count_ == 0; }
  std::size_t size() const { return count_; }

  // Adds the name unless that very spelling is there already.
  void insert(std::u16string_view name);
  bool contains(std::u16string_view name) const;
  // Whether a name equal to this one lower-cased is there (the name itself
  // counts).
  bool has_case_variant(std::u16string_view name) const;
  // Of the names equal to this one lower-cased, the least by code units;
  // nothing when there is none. The view holds while the set is not changed.
  std::optional<std::u16string_view> first_case_variant(std::u16string_view name) const;

private:
  static std::uint64_t folded_hash(std::u16string_view name);
  std::u16string_view name_at(std::uint32_t place) const;
  // Calls found(name) for each name equal to this one lower-cased, until it
  // returns true; whether it did.
  template <class Found> bool find_variants(std::u16string_view name, const Found &found) const;
  void grow();

  // Code units a piece holds: room for the longest name a path can hold.
  static constexpr std::size_t piece_units = 1 << 16;
  // Each name as its length and its code units; a place is the piece's
  // number times piece_units plus the offset in it.
  std::vector<std::unique_ptr<char16_t[]>> pieces_;
  std::size_t last_used_ = piece_units; // units used in the last piece
  // Places plus one; 0 is a free slot. Never more than half full.
  std::vector<std::uint32_t> slots_;
  std::size_t count_ = 0;
};
