// The folder listing through FindFirstFileW, on the long-path form of the folder.
#include "multirename/platform/folder_listing.h"

#include "core/long_path.h"
#include "core/platform/win32_text.h"

#include <windows.h>

#include <memory>

namespace tessaly::platform {
namespace {

// A search handle has to be closed with FindClose, not with CloseHandle.
struct FindCloser {
  void operator()(void *handle) const { FindClose(handle); }
};

} // namespace

std::optional<std::vector<FolderEntry>> list_folder(const std::u16string &folder_path) {
  const std::u16string pattern = add_long_path_prefix(folder_path) + u"*";
  WIN32_FIND_DATAW data;
  HANDLE found = FindFirstFileW(::platform::as_wide(pattern), &data);
  // The failure value is not null, so unique_ptr would pass it to FindClose; it is sorted out
  // before the handle gets an owner.
  if (found == INVALID_HANDLE_VALUE) return std::nullopt;
  std::unique_ptr<void, FindCloser> search(found);
  std::vector<FolderEntry> entries;
  do {
    std::u16string name = ::platform::from_wide(data.cFileName);
    // In a do-while loop, continue goes to the condition, so the search still moves on to the next
    // entry.
    if (name == u"." || name == u"..") continue;
    FolderEntry entry;
    entry.name = std::move(name);
    entry.attributes = data.dwFileAttributes;
    // The time comes in two 32-bit halves. The high one is widened before the shift, which would
    // otherwise lose it: 1 and 5 give 4294967301.
    entry.creation_time = (std::uint64_t(data.ftCreationTime.dwHighDateTime) << 32) |
                          data.ftCreationTime.dwLowDateTime;
    entry.last_write_time = (std::uint64_t(data.ftLastWriteTime.dwHighDateTime) << 32) |
                            data.ftLastWriteTime.dwLowDateTime;
    entry.size = (std::uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    entries.push_back(std::move(entry));
  } while (FindNextFileW(found, &data));
  return entries;
}

} // namespace tessaly::platform
