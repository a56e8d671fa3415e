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

//
// Not thread-safe, not even for reading: a query first takes in the names
// that insert_soon left waiting.
class FoldedNameSet {
public:
  bool empty() const { return size() == 0; }
  std::size_t size() const;

  // Adds the name unless that very spelling is there already, or with
  // unless_case_variant any name equal to it lower-cased; whether it did.
  bool insert(std::u16string_view name, bool unless_case_variant = false);
  // insert without its answer, perhaps some names later: the name waits
  // with a few others, which then go into the table together, their places
  // in it fetched from memory side by side. Names given to many sets in turn
  // (the files of many folders, mixed) so touch each set's table once for a
  // few names rather than once a name. Every other call sees it inserted.
  void insert_soon(std::u16string_view name, bool unless_case_variant = false);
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

    // Room for that many more.
    void reserve(std::size_t more = 1);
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
  // insert with the name's folded hash known.
  bool insert_hashed(std::u16string_view name, std::uint64_t hash, bool unless_case_variant);
  // Inserts the names insert_soon left waiting, in their order.
  void settle() const;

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
  // The names insert_soon left, each as its length and its code units, all
  // with one unless_case_variant; a few hundred units at most.
  static constexpr std::size_t waiting_units = 256;
  mutable std::vector<char16_t> waiting_;
  mutable bool waiting_unless_case_variant_ = false;
};
