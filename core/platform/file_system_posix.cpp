// Stand-in file system: the Linux file system shown as drive Z:, as Wine
// shows it. Attributes are mapped the way Wine maps them.
#include "core/platform/file_system.h"

#include "core/text_conversion.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <string_view>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace platform {

namespace {

// Seconds between 1601-01-01 and 1970-01-01.
constexpr std::int64_t epoch_difference = 11644473600;

std::uint64_t file_time(std::int64_t seconds, std::int64_t nanoseconds) {
  const std::int64_t since_1601 = seconds + epoch_difference;
  if (since_1601 < 0) return 0;
  return static_cast<std::uint64_t>(since_1601) * 10000000u +
         static_cast<std::uint64_t>(nanoseconds / 100);
}

// The entry's own status, read relative to an open folder (dir) or, with
// AT_FDCWD, by full path: one statx where the system has it, with the birth
// time when the file system keeps one.
struct EntryStatus {
  mode_t mode = 0;
  std::int64_t size = 0;
  timespec modified{}, accessed{}, changed{};
  std::optional<timespec> born;
};

std::optional<EntryStatus> status_at(int dir, const char *name, bool follow) {
  const int flags = follow ? 0 : AT_SYMLINK_NOFOLLOW;
  EntryStatus status;
#if defined(STATX_BTIME)
  struct statx extended;
  if (statx(dir, name, flags, STATX_BASIC_STATS | STATX_BTIME, &extended) == 0) {
    const auto time = [](const statx_timestamp &t) {
      timespec out{};
      out.tv_sec = static_cast<time_t>(t.tv_sec);
      out.tv_nsec = static_cast<long>(t.tv_nsec);
      return out;
    };
    status.mode = extended.stx_mode;
    status.size = static_cast<std::int64_t>(extended.stx_size);
    status.modified = time(extended.stx_mtime);
    status.accessed = time(extended.stx_atime);
    status.changed = time(extended.stx_ctime);
    if (extended.stx_mask & STATX_BTIME) status.born = time(extended.stx_btime);
    return status;
  }
  if (errno != ENOSYS) return std::nullopt;
#endif
  struct stat entry;
  if (fstatat(dir, name, &entry, flags) != 0) return std::nullopt;
  status.mode = entry.st_mode;
  status.size = entry.st_size;
  status.modified = entry.st_mtim;
  status.accessed = entry.st_atim;
  status.changed = entry.st_ctim;
  return status;
}

bool is_hidden_name(std::string_view name) {
  return !name.empty() && name[0] == '.' && name != "." && name != "..";
}

// FILE_ATTRIBUTE_NORMAL stands for "no attribute at all".
void set_normal_if_none(FileAttributeData &data) {
  if (data.attributes == 0) data.attributes = 0x80;
}

std::optional<FileAttributeData> attributes_at(int dir, const char *path, std::string_view name) {
  const auto entry = status_at(dir, path, false);
  if (!entry) return std::nullopt;
  FileAttributeData data;
  bool folder = S_ISDIR(entry->mode);
  if (S_ISLNK(entry->mode)) {
    data.attributes |= file_attribute_reparse_point;
    const auto target = status_at(dir, path, true);
    folder = target && S_ISDIR(target->mode);
  } else if (!folder) {
    data.size_high = static_cast<std::uint32_t>(static_cast<std::uint64_t>(entry->size) >> 32);
    data.size_low = static_cast<std::uint32_t>(entry->size);
  }
  if (folder) data.attributes |= file_attribute_directory;
  if (is_hidden_name(name)) data.attributes |= file_attribute_hidden;
  set_normal_if_none(data);
  data.last_write_time = file_time(entry->modified.tv_sec, entry->modified.tv_nsec);
  data.last_access_time = file_time(entry->accessed.tv_sec, entry->accessed.tv_nsec);
  // Without a birth time the file system's change time stands in, as Wine does.
  const timespec created = entry->born.value_or(entry->changed);
  data.creation_time = file_time(created.tv_sec, created.tv_nsec);
  return data;
}

// The attributes a folder's own record gives of an entry of known type other
// than a link: folder or not, and hidden. Nothing for a link or an unknown
// type, whose status must be read.
std::optional<FileAttributeData> attributes_from_type(unsigned char type, std::string_view name) {
#if defined(DT_UNKNOWN) && defined(DT_LNK) && defined(DT_DIR)
  if (type == DT_UNKNOWN || type == DT_LNK) return std::nullopt;
  FileAttributeData data;
  if (type == DT_DIR) data.attributes |= file_attribute_directory;
  if (is_hidden_name(name)) data.attributes |= file_attribute_hidden;
  set_normal_if_none(data);
  return data;
#else
  return std::nullopt;
#endif
}

std::string_view last_component(std::string_view path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

struct DirCloser {
  void operator()(DIR *dir) const { closedir(dir); }
};

} // namespace

std::optional<std::string> posix_path(const std::u16string &windows_path) {
  std::u16string path = windows_path;
  if (path.rfind(u"\\\\?\\", 0) == 0) path = path.substr(4);
  if (path.size() < 2 || (path[0] != u'Z' && path[0] != u'z') || path[1] != u':')
    return std::nullopt;
  if (path.size() > 2 && path[2] != u'\\') return std::nullopt;
  std::u16string rest = path.size() > 2 ? path.substr(2) : std::u16string(u"\\");
  std::replace(rest.begin(), rest.end(), u'\\', u'/');
  return wstring_to_utf8(rest);
}

std::u16string windows_path_from_posix(const std::string &posix) {
  std::u16string path = utf8_to_wstring(posix);
  std::replace(path.begin(), path.end(), u'/', u'\\');
  if (path.empty() || path[0] != u'\\') path.insert(path.begin(), u'\\');
  return u"Z:" + path;
}

std::optional<FileAttributeData> read_attributes(const std::u16string &long_path) {
  const auto path = posix_path(long_path);
  if (!path) return std::nullopt;
  return attributes_at(AT_FDCWD, path->c_str(), last_component(*path));
}

std::optional<std::vector<DirectoryEntry>> list_directory(const std::u16string &long_path) {
  const auto path = posix_path(long_path);
  if (!path) return std::nullopt;
  const int fd = ::open(path->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::unique_ptr<DIR, DirCloser> dir(fdopendir(fd));
  if (!dir) {
    ::close(fd);
    return std::nullopt;
  }
  std::vector<DirectoryEntry> entries;
  errno = 0;
  while (const dirent *entry = readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (auto data = attributes_from_type(entry->d_type, name)) {
      entries.push_back({utf8_decode(name), *data, false});
    } else {
      // Read relative to the open folder: the system then looks up one name,
      // not the whole path again. An entry removed since readdir saw it is
      // left out.
      if (auto data = attributes_at(fd, entry->d_name, name))
        entries.push_back({utf8_decode(name), *data});
    }
    errno = 0;
  }
  if (errno != 0) return std::nullopt;
  std::sort(entries.begin(), entries.end(),
            [](const DirectoryEntry &a, const DirectoryEntry &b) { return a.name < b.name; });
  return entries;
}

bool entry_exists(const std::u16string &long_path, std::error_code &error) {
  error.clear();
  const auto path = posix_path(long_path);
  if (!path) return false; // no such drive: path not found
  struct stat entry;
  if (stat(path->c_str(), &entry) == 0) return true;
  if (errno == ENOENT || errno == ENOTDIR) return false;
  error = std::error_code(errno, std::generic_category());
  return false;
}

std::u16string final_path(const std::u16string &long_path) {
  const auto path = posix_path(long_path);
  if (!path) return {};
  std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path->c_str(), nullptr),
                                                       &std::free);
  if (!resolved) return {};
  return windows_path_from_posix(resolved.get());
}

FileReader::~FileReader() {
  close();
}

bool FileReader::open(const std::u16string &long_path) {
  close();
  const auto path = posix_path(long_path);
  if (!path) return false;
  fd_ = ::open(path->c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) return false;
  struct stat entry;
  if (fstat(fd_, &entry) != 0 || S_ISDIR(entry.st_mode)) {
    close();
    return false;
  }
#if defined(POSIX_FADV_SEQUENTIAL)
  posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
  return true;
}

void FileReader::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

FileReader::ReadResult FileReader::read(void *buffer, std::size_t size) {
  if (fd_ < 0) return {0, true};
  for (;;) {
    const ssize_t count = ::read(fd_, buffer, std::min<std::size_t>(size, SSIZE_MAX));
    if (count >= 0) return {static_cast<std::size_t>(count), false};
    if (errno != EINTR) return {0, true};
  }
}

} // namespace platform
