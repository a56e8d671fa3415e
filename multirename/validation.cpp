#include "multirename/validation.h"

#include "core/number_text.h"
#include "multirename/library_strings.h"
#include "multirename/name_matching.h"

#include <algorithm>
#include <unordered_map>

namespace tessaly {
namespace {

using Status = Filename::Status;

Status single_entry_status(const RenameFolder &folder, const Filename &entry) {
  const std::u16string &name = entry.new_name;
  if (name.empty()) return Status::empty;
  if (name == entry.name) return Status::unchanged;
  if (name.size() >= max_name_length) return Status::too_long;
  if (name.front() == u' ' || name.back() == u' ' || name.back() == u'.') return Status::bad_edges;
  const auto holder = find_entry(folder, name);
  if (holder && holder.get() != &entry && (!holder->included || holder->new_name == holder->name))
    return Status::exists;
  return Status::pending;
}

void mark_duplicates(const FolderEntries &entries) {
  std::unordered_map<std::u16string, Filename *> first_with;
  for (const auto &entry : entries) {
    if (!entry->included) continue;
    auto [at, added] = first_with.try_emplace(upper_key(entry->new_name), entry.get());
    if (added) continue;
    for (Filename *one : {entry.get(), at->second})
      if (one->status == Status::pending) one->status = Status::duplicate;
  }
}

// The collision-free order. A pending entry can go once the entry that holds
// its new name (if any, and if not itself) has gone or keeps its name. Passes
// in key order settle an entry in the pass of the entry it waits for when that
// one comes earlier in key order, else in the pass after; the order is the
// entries by pass, each pass in key order. Entries that wait in a circle (or
// on one that does) never settle.
void order_renames(RenameFolder &folder) {
  folder.rename_order.clear();
  std::vector<std::shared_ptr<Filename>> pending;
  for (const auto &entry : *folder.entries)
    if (entry->included && entry->status == Status::pending) pending.push_back(entry);
  if (pending.empty()) return;

  std::unordered_map<const Filename *, std::size_t> index_of;
  index_of.reserve(pending.size());
  for (std::size_t i = 0; i < pending.size(); ++i)
    index_of.emplace(pending[i].get(), i);

  constexpr std::size_t none = std::size_t(-1);
  std::vector<std::size_t> waits_for(pending.size(), none);
  for (std::size_t i = 0; i < pending.size(); ++i) {
    const auto holder = find_entry(folder, pending[i]->new_name);
    if (!holder || holder == pending[i]) continue;
    if (auto at = index_of.find(holder.get()); at != index_of.end()) waits_for[i] = at->second;
  }

  // 0: not yet known; passes count from 1; never: in or behind a circle.
  constexpr std::size_t unknown = 0, never = std::size_t(-1);
  std::vector<std::size_t> pass(pending.size(), unknown);
  std::vector<bool> on_path(pending.size(), false);
  std::vector<std::size_t> path;
  for (std::size_t start = 0; start < pending.size(); ++start) {
    if (pass[start] != unknown) continue;
    std::size_t at = start;
    while (at != none && pass[at] == unknown && !on_path[at]) {
      on_path[at] = true;
      path.push_back(at);
      at = waits_for[at];
    }
    const bool circle = at != none && (on_path[at] || pass[at] == never);
    while (!path.empty()) {
      const std::size_t i = path.back();
      path.pop_back();
      on_path[i] = false;
      if (circle) {
        pass[i] = never;
        continue;
      }
      const std::size_t target = waits_for[i];
      // index order is key order: an earlier target settles earlier in the same pass
      pass[i] = target == none ? 1 : (target < i ? pass[target] : pass[target] + 1);
    }
  }

  std::vector<std::size_t> settled;
  for (std::size_t i = 0; i < pending.size(); ++i) {
    if (pass[i] == never) {
      pending[i]->status = Status::exists;
    } else {
      pending[i]->status = Status::fine;
      settled.push_back(i);
    }
  }
  std::stable_sort(settled.begin(), settled.end(),
                   [&](std::size_t a, std::size_t b) { return pass[a] < pass[b]; });
  folder.rename_order.reserve(settled.size());
  for (std::size_t i : settled)
    folder.rename_order.push_back(pending[i]);
}

} // namespace

bool has_invalid_part_text(const PatternVariant &variant) {
  return std::any_of(variant.parts.begin(), variant.parts.end(), [](const PatternPart &part) {
    return part.kind == PatternPart::Kind::Text && part.typed_invalid;
  });
}

void recompute_new_names(RenameModel &model, const PatternVariant &variant) {
  for_each_entry(model, [&](Filename &entry) {
    entry.status = Status::fine;
    if (entry.pasted) {
      entry.fits = true;
    } else if (entry.included) {
      entry.fits = compute_new_name(variant, entry);
    }
  });
  if (has_invalid_part_text(variant))
    mark_bad_part_text(model);
  else
    validate_all(model);
}

void validate_folder(RenameFolder &folder) {
  folder.rename_order.clear();
  if (!folder.entries) return;
  for (const auto &entry : *folder.entries) {
    // A selected entry the filter left out, or whose name the pattern does
    // not fit, keeps its name; it is shown as such, never as fine.
    if (!entry->included)
      entry->status = entry->unselected ? Status::fine : Status::no_fit;
    else if (!entry->fits)
      entry->status = Status::no_fit;
    else
      entry->status = single_entry_status(folder, *entry);
  }
  mark_duplicates(*folder.entries);
  order_renames(folder);
}

void validate_all(RenameModel &model) {
  for (const auto &folder : model.folders)
    validate_folder(*folder);
}

void mark_bad_part_text(RenameModel &model) {
  for_each_entry(model, [](Filename &entry) { entry.status = Status::bad_part_text; });
}

void validate_overall(RenameModel &model) {
  bool all_fine = true;
  bool any_changed = false;
  for_each_entry(model, [&](const Filename &entry) {
    if (entry.status == Status::no_fit) all_fine = false;
    if (!entry.included) return;
    if (entry.status != Status::fine && entry.status != Status::unchanged) all_fine = false;
    if (entry.status != Status::unchanged) any_changed = true;
  });
  model.overall_status = all_fine ? Status::fine : Status::pending;
  model.any_changed = any_changed;
}

namespace {

constexpr std::size_t not_a_failure = std::size_t(-1);

// The index of FailureCounts a status counts in.
std::size_t failure_index(Status status) {
  switch (status) {
  case Status::duplicate:
    return 0;
  case Status::exists:
    return 1;
  case Status::empty:
    return 2;
  case Status::bad_edges:
    return 3;
  case Status::too_long:
    return 4;
  case Status::bad_part_text:
    return 5;
  case Status::no_fit:
    return 6;
  default:
    return not_a_failure;
  }
}

} // namespace

FailureCounts count_failures(const RenameModel &model) {
  FailureCounts counts{};
  for_each_entry(model, [&](const Filename &entry) {
    // A selected entry that does not fit counts whether it is included or not.
    if (!entry.included && (entry.status != Status::no_fit || entry.unselected)) return;
    if (const std::size_t k = failure_index(entry.status); k != not_a_failure) ++counts[k];
  });
  return counts;
}

namespace {

struct FailureKind {
  int singular, plural, note;
};
// In the order of FailureCounts.
constexpr FailureKind failure_kinds[] = {
    {IDS_SAME_NAME, IDS_SAME_NAME_PLURAL, 0},
    {IDS_SAME_AS_EXISTING, IDS_SAME_AS_EXISTING_PLURAL, 0},
    {IDS_EMPTY_NAME, IDS_EMPTY_NAME_PLURAL, 0},
    {IDS_INVALID_NAME, IDS_INVALID_NAME_PLURAL, IDS_SPACES_NOTE},
    {IDS_NAME_TOO_LONG, IDS_NAME_TOO_LONG_PLURAL, 0},
    {IDS_INVALID_PART_TEXT, IDS_INVALID_PART_TEXT_PLURAL, IDS_INVALID_CHARS_NOTE},
    {IDS_NO_FIT, IDS_NO_FIT_PLURAL, IDS_NO_FIT_NOTE},
};

// The kind's text for n entries, with its notes.
void append_failure(std::u16string &text, const FailureKind &kind, bool plural) {
  text += library_string(plural ? kind.plural : kind.singular);
  if (kind.note) {
    text += u' ';
    text += library_string(kind.note);
  }
  // A typed tab or line break is refused as well as the characters listed.
  if (kind.note == IDS_INVALID_CHARS_NOTE) {
    text += u' ';
    text += library_string(IDS_CONTROL_CHARS_NOTE);
  }
}

} // namespace

std::u16string failure_message(const FailureCounts &counts) {
  std::u16string text = library_string(IDS_UNABLE_TO_RENAME);
  for (std::size_t k = 0; k < counts.size(); ++k) {
    if (counts[k] == 0) continue;
    text += u"\r\n";
    text += format_zero_padded(std::uint64_t(counts[k]), 0);
    text += u' ';
    append_failure(text, failure_kinds[k], counts[k] != 1);
  }
  return text;
}

std::u16string status_reason(Filename::Status status) {
  const std::size_t k = failure_index(status);
  if (k == not_a_failure) return {};
  std::u16string text = u"This ";
  append_failure(text, failure_kinds[k], false);
  return text;
}

std::u16string left_out_message(const std::vector<std::u16string> &paths) {
  std::u16string text = library_string(IDS_PATHS_TOO_LONG);
  const std::size_t shown = std::min(paths.size(), left_out_paths_shown);
  for (std::size_t i = 0; i < shown; ++i) {
    text += u"\n";
    text += paths[i];
  }
  if (paths.size() > shown) {
    text += u"\n";
    text += format_zero_padded(std::uint64_t(paths.size() - shown), 0);
    text += u' ';
    text += library_string(IDS_PATHS_TOO_LONG_MORE);
  }
  return text;
}

} // namespace tessaly
