// Stand-in data-file operations: Z: paths are the Linux file system, as Wine shows it.
#include "commands/platform/file_access.h"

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

bool read_whole_file(const std::u16string &path, std::string &content, std::string &error) {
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
    content.append(block, result.count);
  }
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

bool write_new_file(const std::u16string &path, std::string_view content, bool &existed) {
  existed = false;
  const std::string native = native_path(path);
  if (native.empty()) return false;
  const int fd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    existed = errno == EEXIST;
    return false;
  }
  bool ok = true;
  const char *data = content.data();
  size_t left = content.size();
  while (ok && left > 0) {
    const ssize_t written = ::write(fd, data, left);
    if (written < 0 && errno == EINTR) continue;
    ok = written > 0;
    if (ok) {
      data += written;
      left -= static_cast<size_t>(written);
    }
  }
  ok = ok && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (!ok) ::unlink(native.c_str());
  return ok;
}

bool replace_file(const std::u16string &from, const std::u16string &to) {
  const std::string source = native_path(from);
  const std::string target = native_path(to);
  return !source.empty() && !target.empty() && std::rename(source.c_str(), target.c_str()) == 0;
}

bool remove_file(const std::u16string &path) {
  const std::string native = native_path(path);
  return native.empty() || ::unlink(native.c_str()) == 0 || errno == ENOENT;
}

} // namespace platform
