// Stand-in data-file operations: Z: paths are the Linux file system, as Wine shows it.
#include "commands/platform/file_access.h"

#include "core/platform/file_system.h"
#include "core/platform/guid.h"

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
  const std::string native = native_path(path);
  errno = ENOENT;
  FILE *file = native.empty() ? nullptr : std::fopen(native.c_str(), "rb");
  return read_stream(file, content, error);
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

std::u16string write_temporary_beside(const std::u16string &target, std::string_view content) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    const std::u16string path = target + u"+" + new_guid_text().substr(0, 8) + u".tmp";
    const std::string native = native_path(path);
    if (native.empty()) return {};
    const int fd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return {};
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
    if (ok) return path;
    ::unlink(native.c_str());
    return {};
  }
  return {};
}

bool replace_file(const std::u16string &from, const std::u16string &to) {
  const std::string source = native_path(from);
  const std::string target = native_path(to);
  return !source.empty() && !target.empty() && std::rename(source.c_str(), target.c_str()) == 0;
}

bool copy_file_over(const std::u16string &from, const std::u16string &to) {
  std::error_code ec;
  const std::string source = native_path(from);
  const std::string target = native_path(to);
  if (source.empty() || target.empty()) return false;
  return std::filesystem::copy_file(source, target,
                                    std::filesystem::copy_options::overwrite_existing, ec) &&
         !ec;
}

bool remove_file(const std::u16string &path) {
  const std::string native = native_path(path);
  return native.empty() || ::unlink(native.c_str()) == 0 || errno == ENOENT;
}

} // namespace platform
