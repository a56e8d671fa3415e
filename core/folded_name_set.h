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
  // A table of names by the upper half of a hash: each slot holds that half
  // and the name's place plus one; 0 is a free slot. Never more than half
  // full. A hash kept needs no name read to tell most names apart, and none
  // made again when the table grows.
  struct Table {
    std::vector<std::uint64_t> slots;
    std::size_t count = 0;

    // Room for one more.
    void reserve_one();
    // The slot of the name whose hash equals this one and that same(name)
    // takes, or the free slot where it would go.
    template <class Same> std::size_t find(std::uint64_t hash, const Same &same) const;
  };

  // The hash of the name lower-cased, or of its own code units, in a slot's
  // upper half.
  static std::uint64_t folded_hash(std::u16string_view name);
  static std::uint64_t spelling_hash(std::u16string_view name);
  std::u16string_view name_at(std::uint64_t slot) const;
  // The slot in folded_ of the name's case variants, or the free slot where
  // they would go.
  std::size_t find_folded(std::u16string_view name, std::uint64_t hash) const;
  bool has_spelling(std::uint64_t folded_slot, std::u16string_view name) const;
  // Stores the name's code units; its place plus one.
  std::uint64_t store(std::u16string_view name);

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
  // One name for each set of case variants, by the hash of the name
  // lower-cased: the least spelling, which first_case_variant gives. Every
  // other spelling sits in spellings_, by the hash of its own code units:
  // spellings that share one hash lower-cased would otherwise lie in one run
  // of slots, each insert comparing against all of them. Most folders have
  // no two names that differ only in case, and spellings_ then stays empty.
  Table folded_;
  Table spellings_;
  std::size_t count_ = 0;
};
