// The set of names found by their case variants.
#include "core/folded_name_set.h"

#include "core/unicode_tables.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace {

// Names are mostly ASCII: their letters are folded here, without a call.
inline char16_t folded_unit(char16_t unit) {
  // In ASCII a capital lies 32 below its small letter: 'A' is 65, 'a' is 97.
  if (unit < 0x80) return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit + 32) : unit;
  return unicode::to_lower(unit);
}

// Asks for the memory's line ahead of its use.
inline void prefetch(const void *address) {
#if defined(__GNUC__) || defined(__clang__)
  __builtin_prefetch(address);
#else
  (void)address;
#endif
}

// Folding maps one unit to one unit, so names of different lengths can't match. Units that are
// equal as they stand skip the folding.
bool equal_folded(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i] && folded_unit(a[i]) != folded_unit(b[i])) return false;
  return true;
}

} // namespace

std::uint64_t FoldedNameSet::folded_hash(std::u16string_view name) {
  // Names are mostly short: folded on the stack in one go, a long one in
  // pieces.
  constexpr std::size_t piece = 256;
  char16_t folded[piece];
  const auto fold = [&](std::size_t start, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
      folded[i] = folded_unit(name[start + i]);
  };
  std::uint64_t hash;
  if (name.size() <= piece) {
    fold(0, name.size());
    hash = XXH3_64bits(folded, name.size() * sizeof(char16_t));
  } else {
    XXH3_state_t state;
    XXH3_64bits_reset(&state);
    // A name of 600 units is hashed as 256, 256 and 88; the state carries the hash from piece to
    // piece.
    for (std::size_t start = 0; start < name.size(); start += piece) {
      const std::size_t count = std::min(piece, name.size() - start);
      fold(start, count);
      XXH3_64bits_update(&state, folded, count * sizeof(char16_t));
    }
    hash = XXH3_64bits_digest(&state);
  }
  // The lower half is cleared so that a name's place can be joined to the hash with a plain or.
  return hash & ~std::uint64_t(0xFFFFFFFF);
}

std::uint64_t FoldedNameSet::spelling_hash(std::u16string_view name) {
  return XXH3_64bits(name.data(), name.size() * sizeof(char16_t)) & ~std::uint64_t(0xFFFFFFFF);
}

// The slot must be in use, since a free one has no place to subtract from. A lower half of 65547
// means place 65546: piece 1, offset 10, with the length at 10 and the text from 11.
std::u16string_view FoldedNameSet::name_at(std::uint64_t slot) const {
  const std::size_t place = (slot & 0xFFFFFFFF) - 1;
  const char16_t *stored = pieces_[place / piece_units].get() + place % piece_units;
  return {stored + 1, stored[0]};
}

void FoldedNameSet::Table::reserve(std::size_t more) {
  // Keeping half the slots free guarantees that a probe in find ends. With 16 slots the ninth name
  // needs 18, so the table grows to 32; sizes stay powers of two, which the masks rely on.
  if (2 * (count + more) <= slots.size()) return;
  std::size_t size = std::max<std::size_t>(16, 2 * slots.size());
  while (size < 2 * (count + more))
    size *= 2;
  std::vector<std::uint64_t> grown(size, 0);
  const std::size_t mask = grown.size() - 1;
  for (const std::uint64_t stored : slots) {
    if (stored == 0) continue;
    // The stored half of the hash is enough to place the entry again, and entries are already
    // distinct, so no name is compared.
    std::size_t slot = (stored >> 32) & mask;
    while (grown[slot] != 0)
      slot = (slot + 1) & mask;
    grown[slot] = stored;
  }
  slots = std::move(grown);
}

// Needs a table that has slots: callers reserve first or check that it isn't empty. Entries are
// never removed singly, so the first free slot proves the name absent.
template <class Same>
std::size_t FoldedNameSet::Table::find(std::uint64_t hash, const Same &same) const {
  const std::size_t mask = slots.size() - 1;
  std::size_t slot = (hash >> 32) & mask;
  for (; slots[slot] != 0; slot = (slot + 1) & mask)
    if ((slots[slot] & ~std::uint64_t(0xFFFFFFFF)) == hash && same(slots[slot])) break;
  return slot;
}

std::size_t FoldedNameSet::find_folded(std::u16string_view name, std::uint64_t hash) const {
  return folded_.find(hash, [&](std::uint64_t slot) { return equal_folded(name_at(slot), name); });
}

// Takes the index of a used slot in folded_. The least spelling is tested there, and the others
// are looked up in spellings_.
bool FoldedNameSet::has_spelling(std::uint64_t folded_slot, std::u16string_view name) const {
  if (name_at(folded_.slots[folded_slot]) == name) return true;
  if (spellings_.count == 0) return false;
  return spellings_.slots[spellings_.find(
             spelling_hash(name), [&](std::uint64_t slot) { return name_at(slot) == name; })] != 0;
}

std::uint64_t FoldedNameSet::store(std::u16string_view name) {
  // A name never spans two pieces; when it doesn't fit with its length unit, the rest of the last
  // piece stays unused.
  if (last_used_ + 1 + name.size() > last_size_) {
    // With at most 65535 pieces, a place plus one still fits a slot's lower 32 bits.
    if (pieces_.size() >= 0xFFFFFFFFu / piece_units) throw std::length_error("too many names");
    // Sizes run 256, 512 and so on up to 65536, but a first name of 1000 units gets a piece of
    // 1024 at once.
    const std::size_t size =
        std::max(std::min(piece_units, last_size_ == 0 ? first_piece_units : 2 * last_size_),
                 std::bit_ceil(1 + name.size()));
    pieces_.push_back(std::make_unique_for_overwrite<char16_t[]>(size));
    last_size_ = size;
    last_used_ = 0;
  }
  // Small pieces count as full ones here, so that name_at can find the piece by division alone.
  const std::size_t place = (pieces_.size() - 1) * piece_units + last_used_;
  char16_t *stored = pieces_.back().get() + last_used_;
  stored[0] = static_cast<char16_t>(name.size());
  std::copy(name.begin(), name.end(), stored + 1);
  last_used_ += 1 + name.size();
  return place + 1;
}

std::size_t FoldedNameSet::size() const {
  settle();
  return count_;
}

bool FoldedNameSet::insert(std::u16string_view name, bool unless_case_variant) {
  // The length must fit the single 16-bit unit stored before the name, and the name must fit one
  // piece.
  if (name.size() >= piece_units) throw std::length_error("a name longer than any path");
  settle();
  return insert_hashed(name, folded_hash(name), unless_case_variant);
}

void FoldedNameSet::insert_soon(std::u16string_view name, bool unless_case_variant) {
  if (name.size() >= piece_units) throw std::length_error("a name longer than any path");
  // With 200 units waiting, a name of 60 would make 261, over the 256 allowed, so the waiting
  // names go in first.
  if (!waiting_.empty() && (unless_case_variant != waiting_unless_case_variant_ ||
                            waiting_.size() + 1 + name.size() > waiting_units))
    settle();
  // Too long to wait. The test above has already settled any earlier names, so the order of
  // insertion holds.
  if (1 + name.size() > waiting_units) {
    insert_hashed(name, folded_hash(name), unless_case_variant);
    return;
  }
  waiting_unless_case_variant_ = unless_case_variant;
  waiting_.push_back(static_cast<char16_t>(name.size()));
  waiting_.insert(waiting_.end(), name.begin(), name.end());
}

void FoldedNameSet::settle() const {
  if (waiting_.empty()) return;
  auto &set = const_cast<FoldedNameSet &>(*this);
  // Every name's hash first, and the table grown for them all, so that the
  // slots they go to can be asked of memory at once.
  // A name waits as its length and its units: an empty one takes one unit.
  constexpr std::size_t most = waiting_units;
  std::u16string_view names[most];
  std::uint64_t hashes[most];
  std::size_t count = 0;
  for (std::size_t at = 0; at < waiting_.size(); at += 1 + waiting_[at])
    names[count++] = std::u16string_view(waiting_.data() + at + 1, waiting_[at]);
  // Reserving for the whole batch, duplicates included, means no insert below grows the table and
  // moves the slots just prefetched.
  set.folded_.reserve(count);
  const std::size_t mask = folded_.slots.size() - 1;
  for (std::size_t i = 0; i < count; ++i) {
    hashes[i] = folded_hash(names[i]);
    prefetch(&folded_.slots[(hashes[i] >> 32) & mask]);
  }
  for (std::size_t i = 0; i < count; ++i)
    set.insert_hashed(names[i], hashes[i], waiting_unless_case_variant_);
  // Cleared last, because the views in names point into this buffer.
  waiting_.clear();
}

// The hash must be folded_hash of this name. Waiting names aren't settled here, since settle
// itself calls this.
bool FoldedNameSet::insert_hashed(std::u16string_view name, std::uint64_t hash,
                                  bool unless_case_variant) {
  // Growing moves entries, so it has to come before the slot is looked up.
  folded_.reserve();
  const std::size_t slot = find_folded(name, hash);
  if (folded_.slots[slot] == 0) {
    folded_.slots[slot] = hash | store(name);
    ++folded_.count;
    ++count_;
    return true;
  }
  if (unless_case_variant || has_spelling(slot, name)) return false;
  spellings_.reserve();
  const std::uint64_t place = store(name);
  // The least spelling stays in folded_; a new least one takes its slot, and
  // the one it displaces joins the other spellings.
  std::uint64_t other = place;
  std::u16string_view other_name = name;
  // After "b", inserting "B" (66 against 98) puts "B" in folded_ and moves "b" to spellings_. The
  // view of the old name stays valid because stored pieces never move.
  if (const std::u16string_view least = name_at(folded_.slots[slot]); name < least) {
    other = folded_.slots[slot] & 0xFFFFFFFF;
    other_name = least;
    folded_.slots[slot] = hash | place;
  }
  const std::uint64_t other_hash = spelling_hash(other_name);
  // The spelling is known to be new, so the test refuses every match and find returns a free slot.
  spellings_.slots[spellings_.find(other_hash, [](std::uint64_t) { return false; })] =
      other_hash | other;
  ++spellings_.count;
  ++count_;
  return true;
}

bool FoldedNameSet::contains(std::u16string_view name) const {
  settle();
  if (folded_.slots.empty()) return false;
  const std::size_t slot = find_folded(name, folded_hash(name));
  return folded_.slots[slot] != 0 && has_spelling(slot, name);
}

bool FoldedNameSet::has_case_variant(std::u16string_view name) const {
  return first_case_variant(name).has_value();
}

std::optional<std::u16string_view>
FoldedNameSet::first_case_variant(std::u16string_view name) const {
  settle();
  if (folded_.slots.empty()) return std::nullopt;
  // The slot's value is 0 when no variant exists; otherwise it leads to the least spelling, which
  // insert_hashed keeps there.
  const std::uint64_t slot = folded_.slots[find_folded(name, folded_hash(name))];
  if (slot == 0) return std::nullopt;
  return name_at(slot);
}
