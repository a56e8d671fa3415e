// Full paths and wildcard search on the POSIX stand-in, where the Linux file
// system is drive Z: as Wine shows it ("/home/me" is "Z:\home\me").
#include "core/platform/path_expansion.h"

#include "core/platform/file_system.h"
#include "core/platform/posix_path.h"
#include "core/text_conversion.h"
#include "core/unicode_tables.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>

namespace platform {

namespace {

bool is_separator(char16_t c) {
  return c == u'\\' || c == u'/';
}

std::optional<std::u16string> working_directory() {
  std::string buffer(256, '\0');
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return std::nullopt;
    buffer.resize(buffer.size() * 2);
  }
  buffer.resize(buffer.find('\0'));
  return windows_path_from_posix(buffer);
}

// The characters a Windows name cannot hold, but the two wildcards: in a
// name of this file system each stands for U+F000 plus itself, as listings
// show it.
constexpr bool is_mapped_character(char16_t c) {
  switch (c) {
  case u'"':
  case u':':
  case u'<':
  case u'>':
  case u'|':
  case u'\\':
    return true;
  default:
    return false;
  }
}

constexpr char16_t mapped_base = 0xF000;

// A path in Linux form ("/a/b", "a/b"): only "/" separates its names, and
// every other character is the name's own, a backslash too. Its Windows form,
// with the names as listings show them: each character a Windows name cannot
// hold is U+F000 plus the character, but "*" and "?", which stay wildcards.
// A name's own U+F000 plus such a character is its bytes, as a listing
// gives it, not the character.
std::u16string windows_form_of_linux_path(std::u16string_view path) {
  std::u16string windows;
  windows.reserve(path.size());
  for (const char16_t c : path) {
    if (c == u'/')
      windows.push_back(u'\\');
    else if (is_mapped_character(c))
      windows.push_back(static_cast<char16_t>(mapped_base + c));
    else if (is_mapped_reserved(c))
      append_escaped_utf8(windows, c);
    else
      windows.push_back(c);
  }
  return windows;
}

// `root` ends with a backslash; `rest` is resolved below it component by
// component, as Windows resolves "." and ".." and runs of separators. A
// character a name cannot hold in Windows form (a ":" after the drive) is
// taken as the name's own, as listings show it. Unlike Windows, a trailing
// dot or space stays: names here may end with one, and the path the program
// writes for such an item must lead back to it.
std::u16string resolve_below(std::u16string root, std::u16string_view rest) {
  // Room made once: a long list of paths is made absolute one after another.
  std::vector<std::u16string_view> parts;
  parts.reserve(1 + std::count_if(rest.begin(), rest.end(), is_separator));
  size_t start = 0;
  while (start <= rest.size()) {
    size_t end = start;
    while (end < rest.size() && !is_separator(rest[end]))
      ++end;
    const std::u16string_view part = rest.substr(start, end - start);
    if (part == u"..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != u".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  const bool trailing = !rest.empty() && is_separator(rest.back());
  // Exactly the room the path takes.
  size_t length = root.size() + (trailing && !parts.empty() ? 1 : 0);
  for (size_t i = 0; i < parts.size(); ++i)
    length += parts[i].size() + (i > 0 ? 1 : 0);
  root.reserve(length);
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) root.push_back(u'\\');
    const std::size_t at = root.size();
    root.append(parts[i]);
    for (std::size_t j = at; j < root.size(); ++j)
      if (is_mapped_character(root[j])) root[j] = static_cast<char16_t>(mapped_base + root[j]);
  }
  if (trailing && !parts.empty()) root.push_back(u'\\');
  return root;
}

// Whether resolve_below would give `rest` back as it is: components after
// single backslashes, none "." or "..", and no character that a name takes
// in its mapped form. Most paths given in bulk are of that form already.
bool resolved_already(std::u16string_view rest) {
  if (rest.size() < 2 || rest[0] != u'\\') return false;
  std::size_t start = 1;
  for (std::size_t i = 1; i <= rest.size(); ++i) {
    if (i < rest.size() && rest[i] != u'\\') {
      if (rest[i] == u'/' || is_mapped_character(rest[i])) return false;
      continue;
    }
    const std::u16string_view part = rest.substr(start, i - start);
    if (part.empty() || part == u"." || part == u"..") return false;
    start = i + 1;
  }
  return true;
}

// A Linux path from the root with nothing to resolve ("/a/b": no empty, "."
// or ".." name, no trailing "/"): its Windows form below Z:, as
// resolve_below gives it, in one pass. Most paths given in bulk are of that
// form; nothing for any other.
std::optional<std::u16string> plain_linux_path(std::u16string_view path) {
  const std::size_t size = path.size();
  if (size < 2 || path[0] != u'/') return std::nullopt;
  const auto plain_name = [&](std::size_t start, std::size_t end) {
    const std::size_t length = end - start;
    return length != 0 &&
           !(path[start] == u'.' && (length == 1 || (length == 2 && path[start + 1] == u'.')));
  };
  std::u16string windows(size + 2, u'\\');
  windows[0] = u'Z';
  windows[1] = u':';
  const char16_t *in = path.data();
  char16_t *out = windows.data() + 2;
  std::size_t start = 1;
  for (std::size_t i = 1; i < size; ++i) {
    const char16_t c = in[i];
    if (c == u'/') {
      if (!plain_name(start, i)) return std::nullopt;
      start = i + 1;
    } else if (c <= u'|') {
      out[i] = is_mapped_character(c) ? static_cast<char16_t>(mapped_base + c) : c;
    } else {
      // A name's own U+F000 plus a reserved character takes more units.
      if (is_mapped_reserved(c)) return std::nullopt;
      out[i] = c;
    }
  }
  if (!plain_name(start, size)) return std::nullopt;
  return windows;
}

bool equal_ignoring_case(char16_t a, char16_t b) {
  return a == b || unicode::to_upper(a) == unicode::to_upper(b);
}

// "*" matches any run, "?" exactly one code unit.
bool matches(std::u16string_view name, std::u16string_view mask) {
  if (mask == u"*.*") mask = u"*";
  size_t n = 0, m = 0;
  size_t star = std::u16string_view::npos, resume = 0;
  while (n < name.size()) {
    if (m < mask.size() &&
        (mask[m] == u'?' || (mask[m] != u'*' && equal_ignoring_case(mask[m], name[n])))) {
      ++n;
      ++m;
    } else if (m < mask.size() && mask[m] == u'*') {
      star = m++;
      resume = n;
    } else if (star != std::u16string_view::npos) {
      m = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == u'*')
    ++m;
  return m == mask.size();
}

// The order in which NTFS lists a folder: by upper-cased code units.
bool name_order(const std::u16string &a, const std::u16string &b) {
  const size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    const char16_t ua = unicode::to_upper(a[i]), ub = unicode::to_upper(b[i]);
    if (ua != ub) return ua < ub;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

struct DirCloser {
  void operator()(DIR *dir) const { closedir(dir); }
};

} // namespace

std::optional<std::u16string> full_path(const std::u16string &path) {
  if (path.rfind(u"\\\\?\\", 0) == 0) return path;
  if (path.empty()) return working_directory();
  if (path.size() >= 2 && path[0] == u'\\' && path[1] == u'\\') {
    // A network path: its server and share stay, the rest is resolved.
    return resolve_below(u"\\\\", std::u16string_view(path).substr(2));
  }
  if (path.size() >= 2 && is_drive_letter(path[0]) && path[1] == u':') {
    const std::u16string_view rest = std::u16string_view(path).substr(2);
    if (resolved_already(rest)) return path;
    std::u16string root = path.substr(0, 2) + u"\\";
    if (!rest.empty() && is_separator(rest[0])) return resolve_below(root, rest);
    // Relative to the drive's own working directory; only Z: has one here.
    if (equal_ignoring_case(path[0], u'Z')) {
      auto cwd = working_directory();
      if (!cwd) return std::nullopt;
      return resolve_below(u"Z:\\", cwd->substr(3) + u"\\" + std::u16string(rest));
    }
    return resolve_below(root, rest);
  }
  if (path[0] == u'\\') return resolve_below(u"Z:\\", path);
  // A Linux path, as the shell gives it: its names are this file system's.
  if (auto plain = plain_linux_path(path)) return plain;
  const std::u16string windows = windows_form_of_linux_path(path);
  if (windows[0] == u'\\') return resolve_below(u"Z:\\", windows);
  auto cwd = working_directory();
  if (!cwd) return std::nullopt;
  return resolve_below(u"Z:\\", cwd->substr(3) + u"\\" + windows);
}

namespace {

// What each byte of a given line is to full_path_of_plain_line, looked up
// in one step: most of a line is plain letters and digits.
enum LineByte : unsigned char { PlainByte, SlashByte, MappedByte, OtherRoadByte };

constexpr std::array<unsigned char, 256> line_byte_kinds = [] {
  std::array<unsigned char, 256> kinds{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    // Other bytes than ASCII are UTF-8 or none; a NUL and the wildcards are
    // the general road's to refuse or expand.
    if (byte >= 0x80 || byte == 0 || byte == '*' || byte == '?')
      kinds[byte] = OtherRoadByte;
    else if (byte == '/')
      kinds[byte] = SlashByte;
    else if (is_mapped_character(static_cast<char16_t>(byte)))
      kinds[byte] = MappedByte;
  }
  return kinds;
}();

} // namespace

bool full_path_of_plain_line(std::string_view bytes, std::u16string &full) {
  const std::size_t size = bytes.size();
  if (size < 2 || bytes[0] != '/') return false;
  full.resize(size + 2);
  full[0] = u'Z';
  full[1] = u':';
  full[2] = u'\\';
  const auto *in = reinterpret_cast<const unsigned char *>(bytes.data());
  char16_t *out = full.data() + 2;
  // A name between slashes is neither empty nor "." or "..".
  std::size_t start = 1;
  const auto plain_name = [in, &start](std::size_t end) {
    const std::size_t length = end - start;
    return length != 0 &&
           !(in[start] == '.' && (length == 1 || (length == 2 && in[start + 1] == '.')));
  };
  for (std::size_t i = 1; i < size; ++i) {
    const unsigned char byte = in[i];
    out[i] = byte;
    // Only a slash or a mapped byte takes a second look.
    if (const unsigned char kind = line_byte_kinds[byte]; kind != PlainByte) {
      if (kind == SlashByte) {
        if (!plain_name(i)) return false;
        out[i] = u'\\';
        start = i + 1;
      } else if (kind == MappedByte) {
        out[i] = static_cast<char16_t>(mapped_base + byte);
      } else {
        return false;
      }
    }
  }
  return plain_name(size);
}

bool find_matching_names(const std::u16string &pattern, std::vector<std::u16string> &names) {
  const size_t last = pattern.rfind(u'\\');
  if (last == std::u16string::npos) return false;
  const std::u16string_view mask = std::u16string_view(pattern).substr(last + 1);
  // The folder with its backslash, so that a drive root stays one.
  const std::optional<std::string> folder = posix_path(pattern.substr(0, last + 1));
  if (!folder) return false;

  std::unique_ptr<DIR, DirCloser> dir(opendir(folder->c_str()));
  if (!dir) return false;
  std::vector<std::u16string> found;
  while (const dirent *entry = readdir(dir.get())) {
    std::u16string name = text_from_posix_bytes(entry->d_name, true);
    if (matches(name, mask)) found.push_back(std::move(name));
  }
  if (found.empty()) return false;
  std::sort(found.begin(), found.end(), name_order);
  names.insert(names.end(), found.begin(), found.end());
  return true;
}

} // namespace platform
