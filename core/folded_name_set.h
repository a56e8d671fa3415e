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

  // Adds the name unless that very spelling is there already, or with
  // unless_case_variant any name equal to it lower-cased; whether it did.
  bool insert(std::u16string_view name, bool unless_case_variant = false);
  bool contains(std::u16string_view name) const;
  // Whether a name equal to this one lower-cased is there (the name itself
  // counts).
  bool has_case_variant(std::u16string_view name) const;
  // Of the names equal to this one lower-cased, the least by code units;
  // nothing when there is none. The view holds while the set is not changed.
  std::optional<std::u16string_view> first_case_variant(std::u16string_view name) const;

private:
  // The hash of the name lower-cased, in a slot's upper half.
  static std::uint64_t folded_hash(std::u16string_view name);
  std::u16string_view name_at(std::uint64_t slot) const;
  // Calls found(name) for each name equal to this one lower-cased, until it
  // returns true; whether it did. `free` is then the free slot the search
  // reached.
  template <class Found>
  bool find_variants(std::u16string_view name, std::uint64_t hash, const Found &found,
                     std::size_t &free) const;
  template <class Found> bool find_variants(std::u16string_view name, const Found &found) const {
    std::size_t free;
    return find_variants(name, folded_hash(name), found, free);
  }
  void grow();

  // Code units the largest piece holds: room for the longest name a path can
  // hold. The first pieces are smaller, each twice the one before, so that
  // a folder of few names takes little.
  static constexpr std::size_t piece_units = 1 << 16;
  static constexpr std::size_t first_piece_units = 1 << 8;
  // Each name as its length and its code units; a place is the piece's
  // number times piece_units plus the offset in it.
  std::vector<std::unique_ptr<char16_t[]>> pieces_;
  std::size_t last_size_ = 0; // units the last piece holds
  std::size_t last_used_ = 0; // of them in use
  // The upper half of a name's hash and its place plus one; 0 is a free
  // slot. Never more than half full. A hash kept needs no name read to tell
  // most names apart, and none made again when the table grows.
  std::vector<std::uint64_t> slots_;
  std::size_t count_ = 0;
};
