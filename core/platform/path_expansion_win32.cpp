// Full paths and wildcard search on Windows.
#include "core/platform/path_expansion.h"

#include <windows.h>

#include "core/platform/win32_handle.h"
#include "core/platform/win32_text.h"

namespace platform {

namespace {

std::optional<std::u16string> current_directory() {
  const DWORD needed = GetCurrentDirectoryW(0, nullptr);
  if (needed == 0) return std::nullopt;
  std::wstring buffer(needed, L'\0');
  const DWORD length = GetCurrentDirectoryW(needed, buffer.data());
  if (length == 0 || length >= needed) return std::nullopt;
  return from_wide(buffer.data(), length);
}

} // namespace

std::optional<std::u16string> full_path(const std::u16string &path) {
  if (path.empty()) return current_directory();
  // Asked for the size first, so paths longer than MAX_PATH come out whole.
  DWORD needed = GetFullPathNameW(as_wide(path), 0, nullptr, nullptr);
  for (int attempt = 0; attempt < 2 && needed != 0; ++attempt) {
    std::wstring buffer(needed, L'\0');
    const DWORD length = GetFullPathNameW(as_wide(path), needed, buffer.data(), nullptr);
    if (length == 0) return std::nullopt;
    if (length < needed) return from_wide(buffer.data(), length);
    needed = length; // the working directory changed in between
  }
  return std::nullopt;
}

bool full_path_of_plain_line(std::string_view, std::u16string &) {
  // Every line takes the system's own resolution.
  return false;
}

bool find_matching_names(const std::u16string &pattern, std::vector<std::u16string> &names) {
  WIN32_FIND_DATAW data;
  const UniqueFindHandle search = own_find_handle(FindFirstFileW(as_wide(pattern), &data));
  if (!search) return false;
  do {
    names.push_back(from_wide(data.cFileName));
  } while (FindNextFileW(search.get(), &data));
  return true;
}

} // namespace platform
