// The list of moves that Rename hands over: each folder's entries in their
// safe order, inner folders before the folders that hold them. A
// RenameProgress carries the list out (the dialog in one shell move).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "multirename/rename_model.h"

namespace tessaly {

// The owner window (HWND) of the shell's dialogs, opaque to the portable code.
using OwnerWindow = void *;

class RenameProgress {
public:
  virtual ~RenameProgress() = default;
  // Polled between folders and entries during collection, so a long walk stops early.
  virtual bool cancelled() = 0;
  // Carries out the renames of the list, in list order.
  virtual void rename(OwnerWindow owner, const std::vector<std::shared_ptr<Filename>> &renames) = 0;
};

// The folders so that every folder stands before the folders above it.
std::vector<RenameFolder *> rename_folder_order(const RenameModel &model);

// Collects every entry of each folder's rename order whose new name differs
// from its name (letter case counts) and hands the list to `progress`.
void rename_files(OwnerWindow owner, RenameModel &model, RenameProgress &progress);

// The two NUL-separated lists, each ended by one more NUL, of a shell move of
// the renames: folder path + name to folder path + new name. Empty for none.
struct ShellMoveLists {
  std::u16string sources;
  std::u16string targets;
};
ShellMoveLists shell_move_lists(const std::vector<std::shared_ptr<Filename>> &renames);

} // namespace tessaly
