// Checks the new names before anything is renamed: a status per entry, an
// order per folder in which no rename hits a name still in use, the verdict
// for the Rename button and the message that says what is wrong.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "multirename/rename_model.h"

namespace tessaly {

// Names of this many UTF-16 units or more are too long.
inline constexpr std::size_t max_name_length = 256;

void validate_folder(RenameFolder &folder);
void validate_all(RenameModel &model);
void mark_bad_part_text(RenameModel &model);
void validate_overall(RenameModel &model);

// Per-status counts of included entries, indexed in this order: duplicate,
// exists, empty, bad_edges, too_long, bad_part_text.
using FailureCounts = std::array<std::size_t, 6>;
FailureCounts count_failures(const RenameModel &model);
std::u16string failure_message(const FailureCounts &counts);

} // namespace tessaly
