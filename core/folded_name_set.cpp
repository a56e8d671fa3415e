// The set of names found by their case variants.
#include "core/folded_name_set.h"

#include "core/unicode_tables.h"

#include <algorithm>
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
  // Names are mostly short: folded on the stack, a long one in pieces.
  constexpr std::size_t piece = 256;
  char16_t folded[piece];
  XXH3_state_t state;
  XXH3_64bits_reset(&state);
  for (std::size_t start = 0; start < name.size(); start += piece) {
    const std::size_t count = std::min(piece, name.size() - start);
    for (std::size_t i = 0; i < count; ++i)
      folded[i] = unicode::to_lower(name[start + i]);
    XXH3_64bits_update(&state, folded, count * sizeof(char16_t));
  }
  return XXH3_64bits_digest(&state);
}

std::u16string_view FoldedNameSet::name_at(std::uint32_t place) const {
  const char16_t *stored = pieces_[place / piece_units].get() + place % piece_units;
  return {stored + 1, stored[0]};
}

template <class Found>
bool FoldedNameSet::find_variants(std::u16string_view name, const Found &found) const {
  if (slots_.empty()) return false;
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t slot = folded_hash(name) & mask; slots_[slot] != 0; slot = (slot + 1) & mask) {
    const std::u16string_view stored = name_at(slots_[slot] - 1);
    if (equal_folded(stored, name) && found(stored)) return true;
  }
  return false;
}

void FoldedNameSet::insert(std::u16string_view name) {
  if (name.size() >= piece_units) throw std::length_error("a name longer than any path");
  if (contains(name)) return;
  if (2 * (count_ + 1) > slots_.size()) grow();
  if (last_used_ + 1 + name.size() > piece_units) {
    if (pieces_.size() >= 0xFFFFFFFFu / piece_units) throw std::length_error("too many names");
    pieces_.push_back(std::make_unique_for_overwrite<char16_t[]>(piece_units));
    last_used_ = 0;
  }
  const std::size_t place = (pieces_.size() - 1) * piece_units + last_used_;
  char16_t *stored = pieces_.back().get() + last_used_;
  stored[0] = static_cast<char16_t>(name.size());
  std::copy(name.begin(), name.end(), stored + 1);
  last_used_ += 1 + name.size();
  const std::size_t mask = slots_.size() - 1;
  std::size_t slot = folded_hash(name) & mask;
  while (slots_[slot] != 0)
    slot = (slot + 1) & mask;
  slots_[slot] = static_cast<std::uint32_t>(place + 1);
  ++count_;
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
  std::vector<std::uint32_t> slots(std::max<std::size_t>(16, 2 * slots_.size()), 0);
  const std::size_t mask = slots.size() - 1;
  for (const std::uint32_t stored : slots_) {
    if (stored == 0) continue;
    std::size_t slot = folded_hash(name_at(stored - 1)) & mask;
    while (slots[slot] != 0)
      slot = (slot + 1) & mask;
    slots[slot] = stored;
  }
  slots_ = std::move(slots);
}
