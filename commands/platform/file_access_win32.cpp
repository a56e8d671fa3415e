// Data-file operations through the Win32 file API, always on the long-path form.
#include "commands/platform/file_access.h"

#include "core/long_path.h"
#include "core/platform/file_system.h"
#include "core/platform/win32_handle.h"
#include "core/platform/win32_text.h"

#include <windows.h>

#include <io.h>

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

bool read_whole_file(const std::u16string &path, std::string &content, std::string &error) {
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
  return read_stream(file, content, error);
}

bool is_folder_path(const std::u16string &path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(as_wide(long_form(path)), GetFileExInfoStandard, &data)) return false;
  return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

void create_folder_tree(const std::u16string &folder) {
  const std::filesystem::path target(std::wstring(as_wide(long_form(folder))));
  std::error_code ec;
  std::filesystem::create_directories(target, ec);
  if (ec) throw std::filesystem::filesystem_error("create_directories", target, ec);
}

bool write_new_file(const std::u16string &path, std::string_view content, bool &existed) {
  existed = false;
  UniqueHandle file =
      own_file_handle(CreateFileW(as_wide(long_form(path)), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) {
    const DWORD error = GetLastError();
    existed = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
    return false;
  }
  bool ok = true;
  const char *data = content.data();
  size_t left = content.size();
  while (ok && left > 0) {
    const DWORD chunk = static_cast<DWORD>(left > (1u << 30) ? (1u << 30) : left);
    DWORD written = 0;
    ok = WriteFile(file.get(), data, chunk, &written, nullptr) && written == chunk;
    data += chunk;
    left -= chunk;
  }
  ok = ok && FlushFileBuffers(file.get());
  ok = close_checked(file) && ok;
  if (!ok) DeleteFileW(as_wide(long_form(path)));
  return ok;
}

bool replace_file(const std::u16string &from, const std::u16string &to) {
  return MoveFileExW(as_wide(long_form(from)), as_wide(long_form(to)),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool remove_file(const std::u16string &path) {
  if (DeleteFileW(as_wide(long_form(path)))) return true;
  const DWORD error = GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

} // namespace platform
