// Stand-in file system: the Linux file system shown as drive Z:, as Wine
// shows it. Attributes are mapped the way Wine maps them.
#include "core/platform/file_system.h"

#include "core/platform/error_text.h"
#include "core/platform/posix_path.h"
#include "core/text_conversion.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <string_view>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace platform {

namespace {

// A reader's remaining bytes when the file's size says nothing.
constexpr std::uint64_t unknown_size = ~std::uint64_t(0);
// Files up to this size take no read-ahead advice.
constexpr std::uint64_t small_file_size = 256 * 1024;

std::uint64_t file_time(std::int64_t seconds, std::int64_t nanoseconds) {
  const std::int64_t since_1601 = seconds + seconds_1601_to_1970;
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

// The attributes an entry's kind and name give, as Wine maps them: a link is a
// reparse point, a name with a leading dot is hidden, and an entry with none
// of these is FILE_ATTRIBUTE_NORMAL.
std::uint32_t entry_attributes(bool folder, bool link, std::string_view name) {
  std::uint32_t attributes = 0;
  if (link) attributes |= file_attribute_reparse_point;
  if (folder) attributes |= file_attribute_directory;
  if (!name.empty() && name[0] == '.' && name != "." && name != "..")
    attributes |= file_attribute_hidden;
  return attributes != 0 ? attributes : 0x80;
}

std::optional<FileAttributeData> attributes_at(int dir, const char *path, std::string_view name) {
  const auto entry = status_at(dir, path, false);
  if (!entry) return std::nullopt;
  FileAttributeData data;
  const bool link = S_ISLNK(entry->mode);
  bool folder = S_ISDIR(entry->mode);
  if (link) {
    const auto target = status_at(dir, path, true);
    folder = target && S_ISDIR(target->mode);
  } else if (!folder) {
    data.size_high = static_cast<std::uint32_t>(static_cast<std::uint64_t>(entry->size) >> 32);
    data.size_low = static_cast<std::uint32_t>(entry->size);
  }
  data.attributes = entry_attributes(folder, link, name);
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
  data.attributes = entry_attributes(type == DT_DIR, false, name);
  return data;
#else
  return std::nullopt;
#endif
}

std::string_view last_component(std::string_view path) {
  const auto slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

#if !defined(__linux__)
struct DirCloser {
  void operator()(DIR *dir) const { closedir(dir); }
};
#endif

} // namespace

namespace {

constexpr std::string_view reserved_characters = "\"*:<>?\\|";
// Whether each ASCII byte is one of them: every byte of every listed name is
// tested.
constexpr std::array<bool, 0x80> reserved_ascii = [] {
  std::array<bool, 0x80> table{};
  for (const char character : reserved_characters)
    table[static_cast<unsigned char>(character)] = true;
  return table;
}();
constexpr char16_t reserved_base = 0xF000;
constexpr char16_t escaped_byte_base = 0xDC00; // U+DC80 to U+DCFF: bytes 0x80 to 0xFF

bool is_continuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 sequence at the start of bytes (its
// code point in value), or 0 when its first byte begins none.
std::size_t well_formed_sequence(std::string_view bytes, char32_t &value) {
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = b(0);
  std::size_t length;
  char32_t min;
  if (lead < 0x80) {
    value = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1F, min = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0F, min = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (bytes.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if (!is_continuation(b(i))) return 0;
    value = (value << 6) | (b(i) & 0x3F);
  }
  if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  return length;
}

bool is_escaped_byte(char16_t unit) {
  return unit >= escaped_byte_base + 0x80 && unit <= escaped_byte_base + 0xFF;
}

bool is_high_surrogate(char16_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}

} // namespace

bool is_mapped_reserved(char16_t unit) {
  return unit > reserved_base && unit < reserved_base + 0x80 &&
         reserved_characters.find(static_cast<char>(unit - reserved_base)) !=
             std::string_view::npos;
}

void append_escaped_utf8(std::u16string &text, char16_t unit) {
  // Three bytes: every unit from U+0800 up to the surrogates takes them.
  text.push_back(static_cast<char16_t>(escaped_byte_base + (0xE0 | (unit >> 12))));
  text.push_back(static_cast<char16_t>(escaped_byte_base + (0x80 | ((unit >> 6) & 0x3F))));
  text.push_back(static_cast<char16_t>(escaped_byte_base + (0x80 | (unit & 0x3F))));
}

std::u16string text_from_posix_bytes(std::string_view bytes, bool map_reserved) {
  // Most names are plain ASCII with no character Windows forbids: each byte
  // is then its own unit.
  const auto plain = [map_reserved](char byte) {
    const auto unit = static_cast<unsigned char>(byte);
    return unit < 0x80 && !(map_reserved && reserved_ascii[unit]);
  };
  if (std::all_of(bytes.begin(), bytes.end(), plain))
    return std::u16string(bytes.begin(), bytes.end());
  std::u16string text;
  text.reserve(bytes.size());
  while (!bytes.empty()) {
    char32_t value = 0;
    const std::size_t length = well_formed_sequence(bytes, value);
    if (length == 0) {
      text.push_back(
          static_cast<char16_t>(escaped_byte_base + static_cast<unsigned char>(bytes[0])));
      bytes.remove_prefix(1);
      continue;
    }
    bytes.remove_prefix(length);
    if (map_reserved && value < 0x80 &&
        reserved_characters.find(static_cast<char>(value)) != std::string_view::npos) {
      text.push_back(static_cast<char16_t>(reserved_base + value));
    } else if (map_reserved && value < 0x10000 &&
               is_mapped_reserved(static_cast<char16_t>(value))) {
      append_escaped_utf8(text, static_cast<char16_t>(value));
    } else if (value >= 0x10000) {
      text.push_back(static_cast<char16_t>(0xD800 + ((value - 0x10000) >> 10)));
      text.push_back(static_cast<char16_t>(0xDC00 + ((value - 0x10000) & 0x3FF)));
    } else {
      text.push_back(static_cast<char16_t>(value));
    }
  }
  return text;
}

std::string posix_bytes_from_text(std::u16string_view text, bool map_reserved) {
  // The text between the units that stand for a byte goes through the shared
  // codec. A high surrogate and the unit after it are a pair, even when that
  // unit is also an escaped byte's.
  std::string bytes;
  std::size_t plain = 0; // where the text not yet written starts
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    char byte;
    if (is_escaped_byte(unit) && (i == 0 || !is_high_surrogate(text[i - 1])))
      byte = static_cast<char>(unit - escaped_byte_base);
    else if (map_reserved && is_mapped_reserved(unit))
      byte = static_cast<char>(unit - reserved_base);
    else
      continue;
    bytes += utf8_encode(text.substr(plain, i - plain));
    bytes.push_back(byte);
    plain = i + 1;
  }
  if (plain == 0) return utf8_encode(text);
  bytes += utf8_encode(text.substr(plain));
  return bytes;
}

std::optional<std::string> posix_path(const std::u16string &windows_path) {
  std::u16string_view path = windows_path;
  if (path.starts_with(u"\\\\?\\")) path.remove_prefix(4);
  if (path.size() < 2 || (path[0] != u'Z' && path[0] != u'z') || path[1] != u':')
    return std::nullopt;
  if (path.size() > 2 && path[2] != u'\\') return std::nullopt;
  if (path.size() == 2) return std::string("/");
  // The separators first: a backslash that a name holds is still U+F05C here.
  std::u16string rest(path.substr(2));
  std::replace(rest.begin(), rest.end(), u'\\', u'/');
  return posix_bytes_from_text(rest, true);
}

std::u16string windows_path_from_posix(const std::string &posix) {
  // A backslash in a name becomes U+F05C, so the slashes alone are separators.
  std::u16string path = text_from_posix_bytes(posix, true);
  std::replace(path.begin(), path.end(), u'/', u'\\');
  if (path.empty() || path[0] != u'\\') path.insert(path.begin(), u'\\');
  return u"Z:" + path;
}

std::uint64_t file_time_now() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return file_time(now.tv_sec, now.tv_nsec);
}

namespace {

// A folder opened only to look up entries below it.
#if defined(O_PATH)
constexpr int folder_open_flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int folder_open_flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

// posix_path for a path of plain ASCII on drive Z:, made in bytes, whose
// storage the caller keeps: a long list of paths then costs no allocation per
// path. False for any other path.
bool ascii_posix_path(std::u16string_view path, std::string &bytes) {
  if (path.starts_with(u"\\\\?\\")) path.remove_prefix(4);
  if (path.size() < 3 || (path[0] != u'Z' && path[0] != u'z') || path[1] != u':' ||
      path[2] != u'\\')
    return false;
  path.remove_prefix(2);
  bytes.resize(path.size());
  for (std::size_t i = 0; i < path.size(); ++i) {
    const char16_t unit = path[i];
    if (unit >= 0x80) return false;
    bytes[i] = unit == u'\\' ? '/' : static_cast<char>(unit);
  }
  return true;
}

// The longest path the system looks up whole; a longer one fails with
// ENAMETOOLONG, however short each of its names.
constexpr std::size_t longest_whole_path = PATH_MAX - 1;

// Where a path is looked up: AT_FDCWD and the path itself while the system
// takes it whole, else its folder opened from the root in steps the system
// takes whole, as `find` walks a deep tree through each folder's handle, and
// the entry's name in it. The folder is held only while the lookup lives: a
// handle kept for later could name a folder replaced since.
class PathLookup {
public:
  explicit PathLookup(const std::string &path) {
    if (path.size() <= longest_whole_path) {
      rest_ = path.c_str();
      return;
    }
    const std::size_t slash = path.rfind('/');
    int fd = ::open("/", folder_open_flags);
    for (std::size_t start = 1; fd >= 0 && start < slash;) {
      std::size_t stop = slash;
      if (stop - start > longest_whole_path) {
        stop = path.rfind('/', start + longest_whole_path);
        // A name longer than any step: the system refuses it all the same.
        if (stop == std::string::npos || stop <= start) stop = slash;
      }
      const std::string step(path, start, stop - start);
      const int next = ::openat(fd, step.c_str(), folder_open_flags);
      const int error = errno;
      ::close(fd);
      errno = error;
      fd = next;
      start = stop + 1;
    }
    if (fd < 0) return;
    folder_ = fd_ = fd;
    rest_ = path.c_str() + slash + 1;
  }
  ~PathLookup() {
    if (fd_ >= 0) ::close(fd_);
  }
  PathLookup(const PathLookup &) = delete;
  PathLookup &operator=(const PathLookup &) = delete;

  // False (errno set) when a folder on the way could not be opened.
  bool found() const { return rest_ != nullptr; }
  // The folder to look up from, and the path below it.
  int folder() const { return folder_; }
  const char *rest() const { return rest_; }

private:
  int folder_ = AT_FDCWD;
  int fd_ = -1;
  const char *rest_ = nullptr;
};

// Attributes by full path, however long.
std::optional<FileAttributeData> attributes_by_path(const std::string &path) {
  const PathLookup place(path);
  if (!place.found()) return std::nullopt;
  return attributes_at(place.folder(), place.rest(), last_component(path));
}

} // namespace

std::optional<FileAttributeData> read_attributes(const std::u16string &long_path) {
  const auto path = posix_path(long_path);
  if (!path) return std::nullopt;
  return attributes_by_path(*path);
}

AttributeReader::~AttributeReader() {
  if (folder_fd_ >= 0) ::close(folder_fd_);
  if (above_fd_ >= 0) ::close(above_fd_);
}

std::optional<FileAttributeData> AttributeReader::read(const std::u16string &long_path) {
  if (!ascii_posix_path(long_path, bytes_)) {
    const auto path = posix_path(long_path);
    if (!path) return std::nullopt;
    bytes_ = *path;
  }
  return read_system_path();
}

std::optional<FileAttributeData> AttributeReader::read_plain_line(std::string_view line,
                                                                  std::u16string_view) {
  // Such a line is a Linux path from the root whose every byte is the
  // system's own: its Windows form only maps them back.
  bytes_.assign(line);
  return read_system_path();
}

namespace {

// Whether the folder is the other one or lies below it.
bool within(std::string_view folder, std::string_view other) {
  return folder.starts_with(other) &&
         (folder.size() == other.size() || folder[other.size()] == '/');
}

// Whether `above` is the folder or its parent: no folder that holds the
// folder and another lies nearer it.
bool nearest_above(std::string_view folder, std::string_view above) {
  return within(folder, above) &&
         folder.find('/', std::min(folder.size(), above.size() + 1)) == std::string_view::npos;
}

// The deepest folder that holds both (or is one of them); empty for the root.
std::string_view common_folder(std::string_view a, std::string_view b) {
  if (a.size() > b.size()) std::swap(a, b);
  std::size_t same = 0;
  while (same < a.size() && a[same] == b[same])
    ++same;
  if (same == a.size() && (same == b.size() || b[same] == '/')) return a;
  // Up to the last separator before they differ: a separator where they
  // differ ends a name of one that the other's goes on from.
  const std::size_t slash = same == 0 ? std::string_view::npos : a.rfind('/', same - 1);
  return a.substr(0, slash == std::string_view::npos ? 0 : slash);
}

} // namespace

std::optional<FileAttributeData> AttributeReader::read_system_path() {
  const std::string_view path = bytes_;
  const std::string_view name = last_component(path);
  // The root, a path that ends with its separator or one that holds a NUL: by
  // full path, as read_attributes reads it.
  const std::size_t folder_length = path.size() - name.size();
  if (folder_length <= 1 || name.empty() || path.find('\0') != std::string_view::npos)
    return attributes_at(AT_FDCWD, bytes_.c_str(), name);
  if (path.size() > longest_whole_path) return attributes_by_path(bytes_);
  const std::string_view folder = path.substr(0, folder_length - 1);
  if (folder != folder_) {
    // Opening a folder costs a lookup of its own: it pays only for the
    // entries after the first, so a path whose folder differs from the last
    // one's is not looked up from its folder, and its folder is opened once
    // a second path of it follows. Paths of many folders in turn still
    // share what lies above their folders: the deepest folder that holds
    // this one and the last is opened once, and each path is looked up from
    // there, its names above it not walked again.
    if (folder_fd_ >= 0) ::close(folder_fd_);
    folder_fd_ = -1;
    bool above_holds = above_fd_ >= 0 && within(folder, above_);
    if (!above_holds || !nearest_above(folder, above_)) {
      const std::string_view common = common_folder(folder, folder_);
      if (!common.empty() && (!above_holds || common.size() > above_.size())) {
        if (above_fd_ >= 0) ::close(above_fd_);
        above_.assign(common);
        above_fd_ = ::open(above_.c_str(), folder_open_flags);
        above_holds = above_fd_ >= 0;
      }
    }
    folder_.assign(folder);
    if (above_holds) return attributes_at(above_fd_, bytes_.c_str() + above_.size() + 1, name);
    return attributes_at(AT_FDCWD, bytes_.c_str(), name);
  }
  if (folder_fd_ < 0) {
    folder_fd_ = ::open(folder_.c_str(), folder_open_flags);
    // A folder that cannot be opened is left to the full path, which fails
    // or succeeds as it would have.
    if (folder_fd_ < 0) return attributes_at(AT_FDCWD, bytes_.c_str(), name);
  }
  return attributes_at(folder_fd_, bytes_.c_str() + folder_length, name);
}

namespace {

// Reads a folder's records in large blocks straight from the system where it
// can: readdir's own buffer is small for a folder of a thousand names, and
// opening a DIR stream costs calls of its own on every folder.
class FolderRecords {
public:
  explicit FolderRecords(int fd) : fd_(fd) {
#if !defined(__linux__)
    dir_.reset(fdopendir(fd));
    if (!dir_) ::close(fd);
    fd_ = -1;
#endif
  }
  ~FolderRecords() {
    if (fd_ >= 0) ::close(fd_);
  }
  FolderRecords(const FolderRecords &) = delete;
  FolderRecords &operator=(const FolderRecords &) = delete;

  // Calls each(name, type) for every record (the name NUL-terminated); false when the folder could
  // not be read to its end.
  template <class Each> bool read(Each &&each) {
#if defined(__linux__)
    std::unique_ptr<char[]> buffer(new char[buffer_size]);
    for (;;) {
      const ssize_t count = getdents64(fd_, buffer.get(), buffer_size);
      if (count < 0 && errno == EINTR) continue;
      if (count < 0) return false;
      if (count == 0) return true;
      for (ssize_t at = 0; at < count;) {
        const auto *record = reinterpret_cast<const dirent64 *>(buffer.get() + at);
        each(record->d_name, record->d_type);
        at += record->d_reclen;
      }
    }
#else
    if (!dir_) return false;
    errno = 0;
    while (const dirent *entry = readdir(dir_.get())) {
      each(entry->d_name, entry->d_type);
      errno = 0;
    }
    return errno == 0;
#endif
  }

  int fd() const {
#if defined(__linux__)
    return fd_;
#else
    return dir_ ? dirfd(dir_.get()) : -1;
#endif
  }

private:
  static constexpr std::size_t buffer_size = 128 * 1024;
  int fd_;
#if !defined(__linux__)
  std::unique_ptr<DIR, DirCloser> dir_;
#endif
};

// The entries in the order of their names' UTF-16 code units as unsigned
// numbers, the shorter of two names with a common start first (as
// std::u16string compares). Names of one folder often share a long start
// ("file0001.txt", "file0002.txt"), so each is sorted first by the four units
// after the start all share, packed into one number whose order is theirs;
// only names equal there are compared whole.
void sort_by_name(std::vector<DirectoryEntry> &entries) {
  if (entries.size() < 2) return;
  const std::u16string &first = entries.front().name;
  std::size_t shared = first.size();
  for (const DirectoryEntry &entry : entries) {
    const std::u16string &name = entry.name;
    std::size_t i = 0;
    const std::size_t end = std::min(shared, name.size());
    while (i < end && name[i] == first[i])
      ++i;
    shared = i;
  }
  struct Place {
    std::uint64_t units;
    std::uint32_t index;
  };
  std::vector<Place> places(entries.size());
  for (std::uint32_t index = 0; index < places.size(); ++index) {
    const std::u16string &name = entries[index].name;
    // A name that ends there is padded with 0, below every unit a name holds.
    std::uint64_t units = 0;
    for (std::size_t i = shared; i < shared + 4; ++i)
      units = (units << 16) | (i < name.size() ? name[i] : 0u);
    places[index] = {units, index};
  }
  std::sort(places.begin(), places.end(), [&](const Place &a, const Place &b) {
    if (a.units != b.units) return a.units < b.units;
    return entries[a.index].name < entries[b.index].name;
  });
  // Moved into place along the permutation's cycles: no second list of the
  // entries. Each place taken is marked done by pointing at itself.
  for (std::uint32_t start = 0; start < places.size(); ++start) {
    if (places[start].index == start) continue;
    DirectoryEntry held = std::move(entries[start]);
    std::uint32_t at = start;
    while (places[at].index != start) {
      const std::uint32_t from = places[at].index;
      entries[at] = std::move(entries[from]);
      places[at].index = at;
      at = from;
    }
    entries[at] = std::move(held);
    places[at].index = at;
  }
}

} // namespace

std::optional<std::vector<DirectoryEntry>> list_directory(const std::u16string &long_path,
                                                          bool with_attributes) {
  const auto path = posix_path(long_path);
  if (!path) return std::nullopt;
  const PathLookup place(*path);
  if (!place.found()) return std::nullopt;
  const int fd = ::openat(place.folder(), place.rest(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  FolderRecords records(fd);
  std::vector<DirectoryEntry> found;
  const bool complete = records.read([&](const char *record_name, unsigned char type) {
    const std::string_view name = record_name;
    if (name == "." || name == "..") return;
    // A link or an entry of unknown type has its status read, relative to
    // the open folder: the system then looks up one name, not the whole path
    // again. An entry removed since the folder was read is left out.
    std::optional<FileAttributeData> data =
        with_attributes ? std::nullopt : attributes_from_type(type, name);
    const bool attributes_known = !data;
    if (!data) data = attributes_at(records.fd(), record_name, name);
    if (data) found.push_back({text_from_posix_bytes(name, true), *data, attributes_known});
  });
  if (!complete) return std::nullopt;
  sort_by_name(found);
  return found;
}

bool names_ignore_case() {
  return false;
}

bool entry_exists(const std::u16string &long_path, std::error_code &error) {
  error.clear();
  const auto path = posix_path(long_path);
  if (!path) return false; // no such drive: path not found
  const PathLookup place(*path);
  struct stat entry;
  if (place.found() && fstatat(place.folder(), place.rest(), &entry, 0) == 0) return true;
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
  failure_.clear();
  const auto path = posix_path(long_path);
  if (!path) {
    failure_ = error_reason(ENOENT);
    return false;
  }
  // Without O_NONBLOCK opening a FIFO waits for a writer; the type test
  // below then refuses it, and devices, before any read.
  const PathLookup place(*path);
  fd_ = place.found()
            ? ::openat(place.folder(), place.rest(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)
            : -1;
  if (fd_ < 0) {
    failure_ = error_reason(errno);
    return false;
  }
  struct stat entry;
  if (fstat(fd_, &entry) != 0) {
    failure_ = error_reason(errno);
    close();
    return false;
  }
  if (!S_ISREG(entry.st_mode)) {
    failure_ = S_ISDIR(entry.st_mode) ? error_reason(EISDIR) : not_a_regular_file;
    close();
    return false;
  }
  // The system's pseudo-files (/proc) say 0 and are read to their end; the
  // non-blocking mode makes one that would wait fail instead.
  remaining_ = entry.st_size > 0 ? static_cast<std::uint64_t>(entry.st_size) : unknown_size;
#if defined(POSIX_FADV_SEQUENTIAL)
  // Read-ahead only helps a file of more than one read; for the many small
  // files of a tree the advice is a system call per file for nothing.
  if (remaining_ == unknown_size || remaining_ > small_file_size)
    posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
  return true;
}

void FileReader::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  remaining_ = 0;
}

FileReader::ReadResult FileReader::read(void *buffer, std::size_t size) {
  if (fd_ < 0) return {0, true};
  std::uint64_t request = std::min<std::uint64_t>(size, SSIZE_MAX);
  if (remaining_ != unknown_size) request = std::min(request, remaining_);
  if (request == 0) return {0, false};
  for (;;) {
    const ssize_t count = ::read(fd_, buffer, static_cast<std::size_t>(request));
    if (count >= 0) {
      // A file cut short while it is read ends where it ends.
      if (remaining_ != unknown_size)
        remaining_ = count == 0 ? 0 : remaining_ - static_cast<std::uint64_t>(count);
      return {static_cast<std::size_t>(count), false};
    }
    if (errno != EINTR) {
      failure_ = error_reason(errno);
      return {0, true};
    }
  }
}

} // namespace platform
