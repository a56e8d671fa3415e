// Checks the new names before anything is renamed: a status per entry, an
// order per folder in which no rename hits a name still in use, the verdict
// for the Rename button and the message that says what is wrong.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "multirename/pattern_parts.h"
#include "multirename/rename_model.h"

namespace tessaly {

// Names of this many UTF-16 units or more are too long.
inline constexpr std::size_t max_name_length = 256;

// The new name of every included entry that was not pasted, from the
// variant's parts, then the statuses: all bad_part_text while a Text part
// holds invalid text, else each folder validated.
void recompute_new_names(RenameModel &model, const PatternVariant &variant);
bool has_invalid_part_text(const PatternVariant &variant);

void validate_folder(RenameFolder &folder);
void validate_all(RenameModel &model);
void mark_bad_part_text(RenameModel &model);
void validate_overall(RenameModel &model);

// Per-status counts of included entries, indexed in this order: duplicate,
// exists, empty, bad_edges, too_long, bad_part_text; then the selected
// entries that do not fit the pattern (no_fit).
using FailureCounts = std::array<std::size_t, 7>;
FailureCounts count_failures(const RenameModel &model);
std::u16string failure_message(const FailureCounts &counts);
// Why one entry cannot be renamed, as its row's tip says it; empty for a
// status that renames or keeps the name.
std::u16string status_reason(Filename::Status status);

// What the dialog says when paths were left out for their length: the
// reason, then the first of them, one a line, and how many more there are.
inline constexpr std::size_t left_out_paths_shown = 10;
std::u16string left_out_message(const std::vector<std::u16string> &paths);

} // namespace tessaly
