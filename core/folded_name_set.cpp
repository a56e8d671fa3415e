// The set of names found by their case variants.
#include "core/folded_name_set.h"

#include "core/unicode_tables.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace {

bool equal_folded(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i] && unicode::to_lower(a[i]) != unicode::to_lower(b[i])) return false;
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
      folded[i] = unicode::to_lower(name[start + i]);
  };
  std::uint64_t hash;
  if (name.size() <= piece) {
    fold(0, name.size());
    hash = XXH3_64bits(folded, name.size() * sizeof(char16_t));
  } else {
    XXH3_state_t state;
    XXH3_64bits_reset(&state);
    for (std::size_t start = 0; start < name.size(); start += piece) {
      const std::size_t count = std::min(piece, name.size() - start);
      fold(start, count);
      XXH3_64bits_update(&state, folded, count * sizeof(char16_t));
    }
    hash = XXH3_64bits_digest(&state);
  }
  return hash & ~std::uint64_t(0xFFFFFFFF);
}

std::u16string_view FoldedNameSet::name_at(std::uint64_t slot) const {
  const std::size_t place = (slot & 0xFFFFFFFF) - 1;
  const char16_t *stored = pieces_[place / piece_units].get() + place % piece_units;
  return {stored + 1, stored[0]};
}

template <class Found>
bool FoldedNameSet::find_variants(std::u16string_view name, std::uint64_t hash, const Found &found,
                                  std::size_t &free) const {
  free = 0;
  if (slots_.empty()) return false;
  const std::size_t mask = slots_.size() - 1;
  std::size_t slot = (hash >> 32) & mask;
  for (; slots_[slot] != 0; slot = (slot + 1) & mask) {
    if ((slots_[slot] & ~std::uint64_t(0xFFFFFFFF)) != hash) continue;
    const std::u16string_view stored = name_at(slots_[slot]);
    if (equal_folded(stored, name) && found(stored)) return true;
  }
  free = slot;
  return false;
}

bool FoldedNameSet::insert(std::u16string_view name, bool unless_case_variant) {
  if (name.size() >= piece_units) throw std::length_error("a name longer than any path");
  if (2 * (count_ + 1) > slots_.size()) grow();
  const std::uint64_t hash = folded_hash(name);
  std::size_t free;
  if (find_variants(
          name, hash,
          [&](std::u16string_view stored) { return unless_case_variant || stored == name; }, free))
    return false;
  if (last_used_ + 1 + name.size() > last_size_) {
    if (pieces_.size() >= 0xFFFFFFFFu / piece_units) throw std::length_error("too many names");
    const std::size_t size =
        std::max(std::min(piece_units, last_size_ == 0 ? first_piece_units : 2 * last_size_),
                 std::bit_ceil(1 + name.size()));
    pieces_.push_back(std::make_unique_for_overwrite<char16_t[]>(size));
    last_size_ = size;
    last_used_ = 0;
  }
  const std::size_t place = (pieces_.size() - 1) * piece_units + last_used_;
  char16_t *stored = pieces_.back().get() + last_used_;
  stored[0] = static_cast<char16_t>(name.size());
  std::copy(name.begin(), name.end(), stored + 1);
  last_used_ += 1 + name.size();
  slots_[free] = hash | (place + 1);
  ++count_;
  return true;
}

bool FoldedNameSet::contains(std::u16string_view name) const {
  return find_variants(name, [&](std::u16string_view stored) { return stored == name; });
}

bool FoldedNameSet::has_case_variant(std::u16string_view name) const {
  return find_variants(name, [](std::u16string_view) { return true; });
}

std::optional<std::u16string_view>
FoldedNameSet::first_case_variant(std::u16string_view name) const {
  std::optional<std::u16string_view> first;
  find_variants(name, [&](std::u16string_view stored) {
    if (!first || stored < *first) first = stored;
    return false;
  });
  return first;
}

void FoldedNameSet::grow() {
  std::vector<std::uint64_t> slots(std::max<std::size_t>(16, 2 * slots_.size()), 0);
  const std::size_t mask = slots.size() - 1;
  for (const std::uint64_t stored : slots_) {
    if (stored == 0) continue;
    std::size_t slot = (stored >> 32) & mask;
    while (slots[slot] != 0)
      slot = (slot + 1) & mask;
    slots[slot] = stored;
  }
  slots_ = std::move(slots);
}
