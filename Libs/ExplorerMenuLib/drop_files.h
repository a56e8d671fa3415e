// The paths of a CF_HDROP block, read in one pass.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// The names of a DROPFILES block of `size` bytes: the header, then from its
// offset `pFiles` the names, wide or in the ANSI code page as `fWide` says,
// each ending with a NUL, and one more NUL after the last. Nothing is read past
// `size`: a list without its final NUL ends at the end of the block, and a name
// cut off there is left out (it would name another item). Nothing when the
// block is too small for its header or the names start outside it.
std::optional<std::vector<std::u16string>> read_drop_files(const void *block, std::size_t size);
