// Data-file operations through the Win32 file API, always on the long-path form.
#include "commands/platform/file_access.h"

#include "core/long_path.h"
#include "core/platform/error_text.h"
#include "core/platform/file_system.h"
#include "core/platform/win32_handle.h"
#include "core/platform/win32_text.h"

#include <windows.h>

#include <io.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace platform {

namespace {

std::u16string long_form(const std::u16string &path) {
  return add_long_path_prefix(path);
}

} // namespace

// Opens the file, turns away what is not on a disk or is too large by its reported size, and
// leaves the reading, the closing and the open-failure text to read_stream. Each early return has
// to close the file itself.
bool read_whole_file(const std::u16string &path, std::string &content, std::string &error,
                     std::uint64_t max_size) {
  errno = 0;
  FILE *file = _wfopen(as_wide(long_form(path)), L"rb");
  // A path may name a pipe or a device; only files on a disk are read.
  if (file != nullptr &&
      GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)))) != FILE_TYPE_DISK) {
    std::fclose(file);
    content.clear();
    error = not_a_regular_file;
    return false;
  }
  // A file known to be too large is refused before a byte is read.
  LARGE_INTEGER size{};
  // If the size cannot be had, the file is not refused here; read_stream still applies the bound
  // while reading.
  if (file != nullptr &&
      GetFileSizeEx(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file))), &size) &&
      static_cast<std::uint64_t>(size.QuadPart) > max_size) {
    std::fclose(file);
    content.clear();
    error = file_too_large_text(max_size);
    return false;
  }
  // A failed open arrives here as null. Both checks above skip a null file, so errno still holds
  // the reason from _wfopen.
  return read_stream(file, content, error, max_size);
}

std::u16string data_file_path(const std::u16string &system_name) {
  // Qt's dialogs give forward slashes, which the long-path form does not take.
  std::u16string path = system_name;
  // For example, "C:/data/a.json" becomes "C:\data\a.json".
  std::replace(path.begin(), path.end(), u'/', u'\\');
  return path;
}

bool is_folder_path(const std::u16string &path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(as_wide(long_form(path)), GetFileExInfoStandard, &data)) return false;
  return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

void create_folder_tree(const std::u16string &folder) {
  // The wstring takes its own copy of the text, so target does not depend on the temporary that
  // long_form returns.
  const std::filesystem::path target(std::wstring(as_wide(long_form(folder))));
  std::error_code ec;
  // The error_code form reports failure through ec, so the exception below can carry the fixed
  // "create_directories" text. Folders that already exist leave ec clear.
  std::filesystem::create_directories(target, ec);
  if (ec) throw std::filesystem::filesystem_error("create_directories", target, ec);
}

// CREATE_NEW makes the existence check and the creation one step, so two writers cannot both get
// the same name. The share mode of 0 keeps others from opening the file until it is closed.
bool write_new_file(const std::u16string &path, std::string_view content, bool &existed,
                    std::string *error) {
  existed = false;
  UniqueHandle file =
      own_file_handle(CreateFileW(as_wide(long_form(path)), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) {
    // Read before any other call, since a later one may replace the thread's last error.
    const DWORD code = GetLastError();
    existed = code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS;
    if (error) *error = error_reason(code);
    return false;
  }
  DWORD failure = ERROR_SUCCESS;
  const char *data = content.data();
  size_t left = content.size();
  while (failure == ERROR_SUCCESS && left > 0) {
    // WriteFile takes a 32-bit count, so large content goes out in pieces of at most 1 GiB: 2.5
    // GiB takes three writes. Empty content skips the loop and leaves an empty file, which is
    // still flushed.
    const DWORD chunk = static_cast<DWORD>(left > (1u << 30) ? (1u << 30) : left);
    DWORD written = 0;
    if (!WriteFile(file.get(), data, chunk, &written, nullptr))
      failure = GetLastError();
    else if (written != chunk)
      failure = ERROR_DISK_FULL;
    data += chunk;
    left -= chunk;
  }
  if (failure == ERROR_SUCCESS && !FlushFileBuffers(file.get())) failure = GetLastError();
  // The handle is closed even after a failure, but the first error is the one kept.
  if (!close_checked(file) && failure == ERROR_SUCCESS) failure = GetLastError();
  if (failure != ERROR_SUCCESS) {
    // This must come after the close: the handle was opened without delete sharing, so deleting
    // while it is open would fail.
    DeleteFileW(as_wide(long_form(path)));
    if (error) *error = error_reason(failure);
  }
  return failure == ERROR_SUCCESS;
}

// Without MOVEFILE_COPY_ALLOWED a move to another volume fails instead of turning into a copy,
// which readers could see half done. Both names should therefore be on one volume, as they are for
// a temporary written beside its target.
bool replace_file(const std::u16string &from, const std::u16string &to, std::string *error) {
  // The write-through flag returns only when the move is on the disk.
  if (MoveFileExW(as_wide(long_form(from)), as_wide(long_form(to)),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return true;
  if (error) *error = error_reason(GetLastError());
  return false;
}

bool remove_file(const std::u16string &path) {
  if (DeleteFileW(as_wide(long_form(path)))) return true;
  const DWORD error = GetLastError();
  // A missing file or a missing folder on the way to it both mean there is nothing left to remove,
  // so they count as success; other errors, such as a file in use, give false.
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

} // namespace platform
