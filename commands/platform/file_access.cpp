// The part of the data-file operations that both builds share.
#include "commands/platform/file_access.h"

#include "core/platform/guid.h"

#include <cerrno>
#include <cstring>

namespace platform {

bool read_stream(std::FILE *file, std::string &content, std::string &error) {
  content.clear();
  if (file == nullptr) {
    error = std::strerror(errno);
    return false;
  }
  char buffer[65536];
  std::size_t got = 0;
  errno = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
    content.append(buffer, got);
  // A folder opens on some systems but fails at the first read.
  const bool failed = std::ferror(file) != 0;
  if (failed) error = std::strerror(errno != 0 ? errno : EIO);
  std::fclose(file);
  return !failed;
}

std::u16string write_temporary_beside(const std::u16string &target, std::string_view content) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    const std::u16string path = target + u"+" + new_guid_text().substr(0, 8) + u".tmp";
    bool existed = false;
    if (write_new_file(path, content, existed)) return path;
    if (!existed) return {};
  }
  return {};
}

} // namespace platform
