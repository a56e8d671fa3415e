// Stand-in data-file operations: Z: paths are the Linux file system, as Wine shows it.
#include "commands/platform/file_access.h"

#include "core/platform/error_text.h"
#include "core/platform/file_system.h"
#include "core/platform/posix_path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace platform {

namespace {

// The stand-in drive's path of the file system, or empty text for a path
// that is on no drive of this system.
std::string native_path(const std::u16string &path) {
  return posix_path(path).value_or(std::string());
}

} // namespace

bool read_whole_file(const std::u16string &path, std::string &content, std::string &error,
                     std::uint64_t max_size) {
  content.clear();
  // The platform's reader refuses FIFOs and devices before reading and stops
  // at the size the file had when it was opened.
  FileReader reader;
  if (!reader.open(path)) {
    error = reader.failure();
    return false;
  }
  char block[64 * 1024];
  for (;;) {
    const FileReader::ReadResult result = reader.read(block, sizeof block);
    if (result.failed) {
      error = reader.failure();
      content.clear();
      return false;
    }
    if (result.count == 0) return true;
    if (content.size() + result.count > max_size) {
      error = file_too_large_text(max_size);
      content.clear();
      return false;
    }
    content.append(block, result.count);
  }
}

std::u16string data_file_path(const std::u16string &system_name) {
  if (system_name.empty() || system_name[0] != u'/') return system_name;
  return windows_path_from_posix(posix_bytes_from_text(system_name, false));
}

bool is_folder_path(const std::u16string &path) {
  const std::string native = native_path(path);
  struct stat info {};
  return !native.empty() && ::stat(native.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

void create_folder_tree(const std::u16string &folder) {
  const std::filesystem::path target(native_path(folder));
  std::error_code ec;
  if (target.empty())
    ec = std::make_error_code(std::errc::no_such_file_or_directory);
  else
    std::filesystem::create_directories(target, ec);
  if (ec) throw std::filesystem::filesystem_error("create_directories", target, ec);
}

bool write_new_file(const std::u16string &path, std::string_view content, bool &existed,
                    std::string *error) {
  existed = false;
  const std::string native = native_path(path);
  if (native.empty()) {
    if (error) *error = error_reason(ENOENT);
    return false;
  }
  const int fd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    existed = errno == EEXIST;
    if (error) *error = error_reason(errno);
    return false;
  }
  int failure = 0;
  const char *data = content.data();
  size_t left = content.size();
  while (failure == 0 && left > 0) {
    const ssize_t written = ::write(fd, data, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      failure = written < 0 ? errno : ENOSPC;
    } else {
      data += written;
      left -= static_cast<size_t>(written);
    }
  }
  if (failure == 0 && ::fsync(fd) != 0) failure = errno;
  // A full disk may show only when the data reach it, at fsync or close.
  if (::close(fd) != 0 && failure == 0) failure = errno;
  if (failure != 0) {
    ::unlink(native.c_str());
    if (error) *error = error_reason(failure);
  }
  return failure == 0;
}

bool replace_file(const std::u16string &from, const std::u16string &to, std::string *error) {
  const std::string source = native_path(from);
  const std::string target = native_path(to);
  if (source.empty() || target.empty()) {
    if (error) *error = error_reason(ENOENT);
    return false;
  }
  if (std::rename(source.c_str(), target.c_str()) != 0) {
    if (error) *error = error_reason(errno);
    return false;
  }
  // The rename is a change of the folder: without flushing the folder a
  // crash may bring back the old file (or none) after the call said done.
  const std::string folder = std::filesystem::path(target).parent_path().string();
  const int fd = ::open(folder.empty() ? "/" : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
  return true;
}

bool remove_file(const std::u16string &path) {
  const std::string native = native_path(path);
  return native.empty() || ::unlink(native.c_str()) == 0 || errno == ENOENT;
}

} // namespace platform
