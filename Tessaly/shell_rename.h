// Carries the renames out: one undoable shell move of the whole batch, or,
// under Wine, one MoveFileExW per entry in the given order (Wine's shell move
// overwrites existing targets and turns a case-only folder rename into a
// merge that deletes the folder).
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "multirename/rename_files.h"

namespace tessaly {

// How the renames are carried out; the seam lets tests see the calls.
struct RenameCalls {
  // SHFileOperationW's FO_MOVE of the two NUL-separated lists; true when every
  // move was made (the call succeeded and nothing was aborted).
  std::function<bool(HWND owner, const ShellMoveLists &lists)> shell_move;
  // One rename, no overwriting; the error code on failure, else 0.
  std::function<DWORD(const std::u16string &source, const std::u16string &target)> move_file;
  bool one_by_one = false; // the Wine rule
};

// The system's calls, one by one under Wine.
RenameCalls system_rename_calls();

class RenameProgressDlg : public RenameProgress {
public:
  explicit RenameProgressDlg(RenameCalls calls = system_rename_calls())
      : calls_(std::move(calls)) {}
  bool cancelled() override { return false; }
  void rename(OwnerWindow owner, const std::vector<std::shared_ptr<Filename>> &renames) override;

  // After `rename`: whether something failed, and the message for it.
  bool failed() const { return failed_; }
  const std::u16string &error() const { return error_; }

private:
  RenameCalls calls_;
  bool failed_ = false;
  std::u16string error_;
};

// After a failed batch: the entries that now stand under their new names take
// them as their names (their folder's set re-sorted), so the dialog shows
// what is left to do.
void adopt_done_renames(const std::vector<std::shared_ptr<Filename>> &renames);

} // namespace tessaly
