// Carries the renames out through the shell, or one by one under Wine.
#include "Tessaly/shell_rename.h"

#include <shellapi.h>

#include <string>

#include "core/long_path.h"
#include "core/platform/win32_text.h"
#include "core/platform/wine.h"
#include "core/text_conversion.h"
#include "core/win_error.h"

namespace tessaly {

namespace {

bool system_shell_move(HWND owner, const ShellMoveLists &lists) {
  SHFILEOPSTRUCTW operation{};
  operation.hwnd = owner;
  operation.wFunc = FO_MOVE;
  operation.pFrom = ::platform::as_wide(lists.sources);
  operation.pTo = ::platform::as_wide(lists.targets);
  operation.fFlags = FOF_MULTIDESTFILES | FOF_ALLOWUNDO;
  const int result = SHFileOperationW(&operation);
  return result == 0 && !operation.fAnyOperationsAborted;
}

DWORD move_once(const std::u16string &source, const std::u16string &target) {
  if (MoveFileExW(::platform::as_wide(add_long_path_prefix(source)),
                  ::platform::as_wide(add_long_path_prefix(target)), 0))
    return 0;
  return GetLastError();
}

// Wine answers a move that changes only letter case with success and leaves
// the name as it was: such a rename goes through a free name beside it.
DWORD system_move_file(const std::u16string &source, const std::u16string &target) {
  if (source == target || upper_key(source) != upper_key(target)) return move_once(source, target);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::u16string step = target + u".tessaly-" + utf8_to_wstring(std::to_string(attempt));
    const DWORD code = move_once(source, step);
    if (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS) continue;
    if (code != 0) return code;
    const DWORD second = move_once(step, target);
    if (second != 0) move_once(step, source); // put it back under its name
    return second;
  }
  return ERROR_ALREADY_EXISTS;
}

std::u16string full_path(const Filename &entry, const std::u16string &name) {
  return entry.folder->path + name;
}

// The name the folder shows for the path, exactly as spelt; empty when none.
std::u16string name_on_disk(const std::u16string &path) {
  WIN32_FIND_DATAW data;
  HANDLE search = FindFirstFileW(::platform::as_wide(add_long_path_prefix(path)), &data);
  if (search == INVALID_HANDLE_VALUE) return {};
  FindClose(search);
  return ::platform::from_wide(data.cFileName);
}

} // namespace

RenameCalls system_rename_calls() {
  return RenameCalls{system_shell_move, system_move_file, ::platform::running_under_wine()};
}

void RenameProgressDlg::rename(OwnerWindow owner,
                               const std::vector<std::shared_ptr<Filename>> &renames) {
  failed_ = false;
  error_.clear();
  if (renames.empty()) return;
  if (!calls_.one_by_one) {
    if (!calls_.shell_move(static_cast<HWND>(owner), shell_move_lists(renames))) failed_ = true;
    return;
  }
  for (const auto &entry : renames) {
    const std::u16string source = full_path(*entry, entry->name);
    const std::u16string target = full_path(*entry, entry->new_name);
    if (const DWORD code = calls_.move_file(source, target); code != 0) {
      failed_ = true;
      error_ = source + u"\n" + target + u"\n\n" +
               utf8_to_wstring(WinLastErrorException("MoveFileExW", code).what());
      return;
    }
  }
}

void adopt_done_renames(const std::vector<std::shared_ptr<Filename>> &renames) {
  for (const auto &entry : renames) {
    if (name_on_disk(full_path(*entry, entry->new_name)) != entry->new_name) continue;
    if (name_on_disk(full_path(*entry, entry->name)) == entry->name &&
        upper_key(entry->name) != upper_key(entry->new_name))
      continue; // the old name still stands: not moved
    auto &entries = *entry->folder->entries;
    auto node = entries.extract(entry);
    entry->name = entry->new_name;
    entry->name_key = upper_key(entry->name);
    entries.insert(std::move(node));
  }
}

} // namespace tessaly
