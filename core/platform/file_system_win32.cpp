// File-system services over the Win32 file API.
#include "core/platform/file_system.h"

#include "core/long_path.h"
#include "core/platform/error_text.h"
#include "core/platform/win32_handle.h"
#include "core/platform/win32_text.h"

#include <windows.h>

#include <memory>
#include <utility>

namespace platform {

namespace {

std::uint64_t file_time(const FILETIME &time) {
  return (std::uint64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

template <class Data> FileAttributeData attribute_data(const Data &data) {
  FileAttributeData result;
  result.attributes = data.dwFileAttributes;
  result.creation_time = file_time(data.ftCreationTime);
  result.last_access_time = file_time(data.ftLastAccessTime);
  result.last_write_time = file_time(data.ftLastWriteTime);
  result.size_high = data.nFileSizeHigh;
  result.size_low = data.nFileSizeLow;
  return result;
}

// The errors that mean "nothing there" rather than "cannot tell".
bool is_not_found(DWORD error) {
  switch (error) {
  case ERROR_FILE_NOT_FOUND:
  case ERROR_PATH_NOT_FOUND:
  case ERROR_BAD_NETPATH:
  case ERROR_NETNAME_DELETED:
  case ERROR_INVALID_NAME:
  case ERROR_DIRECTORY:
    return true;
  default:
    return false;
  }
}

// Opens what the entry resolves to (links followed), folders included.
UniqueHandle open_target(const std::u16string &long_path) {
  return own_file_handle(CreateFileW(as_wide(long_path), 0,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

} // namespace

std::optional<FileAttributeData> read_attributes(const std::u16string &long_path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(as_wide(long_path), GetFileExInfoStandard, &data)) return std::nullopt;
  return attribute_data(data);
}

AttributeReader::~AttributeReader() = default;

std::optional<FileAttributeData> AttributeReader::read(const std::u16string &long_path) {
  return read_attributes(long_path);
}

std::optional<FileAttributeData> AttributeReader::read_plain_line(std::string_view,
                                                                  std::u16string_view full) {
  // A line's own bytes are not Windows' spelling of a path: its full path is.
  return read_attributes(add_long_path_prefix(std::u16string(full)));
}

std::optional<std::vector<DirectoryEntry>> list_directory(const std::u16string &long_path, bool) {
  // "\\?\C:\" + "\*" would hold an empty component, which long paths do not
  // forgive; a path that already ends with a backslash gets only the "*".
  const std::u16string pattern =
      long_path + (!long_path.empty() && long_path.back() == u'\\' ? u"*" : u"\\*");
  WIN32_FIND_DATAW data;
  const UniqueFindHandle search =
      own_find_handle(FindFirstFileExW(as_wide(pattern), FindExInfoBasic, &data,
                                       FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH));
  std::vector<DirectoryEntry> entries;
  if (!search) {
    // No entry at all (not even "."), as at some volume roots.
    if (GetLastError() == ERROR_FILE_NOT_FOUND) return entries;
    return std::nullopt;
  }
  do {
    const std::u16string name = from_wide(data.cFileName);
    if (name == u"." || name == u"..") continue;
    entries.push_back({name, attribute_data(data)});
  } while (FindNextFileW(search.get(), &data));
  if (GetLastError() != ERROR_NO_MORE_FILES) return std::nullopt;
  return entries;
}

bool names_ignore_case() {
  return true;
}

std::uint64_t file_time_now() {
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  return file_time(now);
}

bool entry_exists(const std::u16string &long_path, std::error_code &error) {
  error.clear();
  const DWORD attributes = GetFileAttributesW(as_wide(long_path));
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD code = GetLastError();
    if (!is_not_found(code)) error = std::error_code(int(code), std::system_category());
    return false;
  }
  if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return true;
  // A link exists when its target does.
  if (open_target(long_path)) return true;
  const DWORD code = GetLastError();
  if (is_not_found(code)) return false;
  if (code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION) return true;
  error = std::error_code(int(code), std::system_category());
  return false;
}

std::u16string final_path(const std::u16string &long_path) {
  const UniqueHandle handle = open_target(long_path);
  if (!handle) return {};
  std::u16string name(MAX_PATH, u'\0');
  DWORD length = GetFinalPathNameByHandleW(handle.get(), as_wide(name.data()), MAX_PATH, 0);
  if (length == 0) return {};
  if (length >= MAX_PATH) {
    const DWORD needed = length;
    name.assign(needed + 1, u'\0');
    length = GetFinalPathNameByHandleW(handle.get(), as_wide(name.data()), needed + 1, 0);
    if (length == 0 || length > needed) return {};
  }
  name.resize(length);
  return name;
}

FileReader::~FileReader() {
  close();
}

bool FileReader::open(const std::u16string &long_path) {
  close();
  failure_.clear();
  UniqueHandle handle = own_file_handle(CreateFileW(
      as_wide(long_path), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!handle) {
    failure_ = error_reason(GetLastError());
    return false;
  }
  // A path may name a pipe or a device; only files on a disk are read.
  if (GetFileType(handle.get()) != FILE_TYPE_DISK) {
    failure_ = not_a_regular_file;
    return false;
  }
  handle_ = handle.release();
  return true;
}

void FileReader::close() {
  // The portable header keeps the handle bare; it is ours to close.
  HandleCloser{}(std::exchange(handle_, nullptr));
}

FileReader::ReadResult FileReader::read(void *buffer, std::size_t size) {
  if (!handle_) return {0, true};
  DWORD count = 0;
  const DWORD request = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
  if (!ReadFile(handle_, buffer, request, &count, nullptr)) {
    failure_ = error_reason(GetLastError());
    return {count, true};
  }
  return {count, false};
}

} // namespace platform
