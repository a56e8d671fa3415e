// The part of the data-file operations that both builds share.
#include "commands/platform/file_access.h"

#include "core/long_path.h"
#include "core/platform/file_system.h"
#include "core/platform/guid.h"

#include <cerrno>
#include <cstring>

namespace platform {

namespace {

// Both the writer of temporary names and the matcher that later finds leftovers use this suffix
// and the digit count below, so changing either also leaves files named the earlier way
// unrecognised.
constexpr std::u16string_view temporary_suffix = u".tmp";
constexpr std::size_t temporary_digits = 8;

bool is_hex_digit(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Whether name is base + "+" + eight hexadecimal digits + ".tmp".
bool is_temporary_name_of(std::u16string_view name, std::u16string_view base) {
  // The exact length is checked first, so the index reads below stay inside name. For base
  // "PLCmds.json" it must be 11 + 1 + 8 + 4 = 24 characters.
  if (name.size() != base.size() + 1 + temporary_digits + temporary_suffix.size()) return false;
  if (!name.starts_with(base) || name[base.size()] != u'+' || !name.ends_with(temporary_suffix))
    return false;
  for (std::size_t i = 0; i < temporary_digits; ++i)
    if (!is_hex_digit(name[base.size() + 1 + i])) return false;
  return true;
}

} // namespace

std::string file_too_large_text(std::uint64_t max_size) {
  return "file too large (more than " + std::to_string(max_size) + " bytes)";
}

bool read_stream(std::FILE *file, std::string &content, std::string &error,
                 std::uint64_t max_size) {
  // The null branch below reports errno as the failed open left it, so a caller must not run
  // anything in between that could change it.
  content.clear();
  if (file == nullptr) {
    error = std::strerror(errno);
    return false;
  }
  char buffer[65536];
  std::size_t got = 0;
  // Cleared so that a read error that sets no errno falls back to EIO below instead of showing an
  // older error.
  errno = 0;
  bool too_large = false;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    // Checked before appending, so content never grows past max_size; a file of exactly max_size
    // bytes passes. With a bound of 100000, a first block of 65536 is kept, and a full second one
    // would make 131072 and ends the read.
    if (content.size() + got > max_size) {
      too_large = true;
      break;
    }
    content.append(buffer, got);
  }
  // A folder opens on some systems but fails at the first read.
  const bool failed = too_large || std::ferror(file) != 0;
  if (too_large)
    error = file_too_large_text(max_size);
  else if (failed)
    error = std::strerror(errno != 0 ? errno : EIO);
  // A partial read is never handed out: on failure the caller gets empty content and the error
  // text.
  if (failed) content.clear();
  std::fclose(file);
  return !failed;
}

std::u16string write_temporary_beside(const std::u16string &target, std::string_view content,
                                      std::string *error) {
  // Only a taken name is worth another try with new digits. Any other failure returns at once,
  // with the reason write_new_file stored.
  for (int attempt = 0; attempt < 16; ++attempt) {
    const std::u16string path = target + u"+" + new_guid_text().substr(0, temporary_digits) +
                                std::u16string(temporary_suffix);
    bool existed = false;
    if (write_new_file(path, content, existed, error)) return path;
    if (!existed) return {};
  }
  if (error) *error = "no free temporary file name";
  return {};
}

void remove_stale_temporaries(const std::u16string &target, std::chrono::seconds min_age) {
  const std::size_t separator = target.find_last_of(u"\\/");
  // Without a separator there is no folder to list, so nothing is removed.
  if (separator == std::u16string::npos) return;
  const std::u16string folder = target.substr(0, separator + 1);
  const std::u16string_view base = std::u16string_view(target).substr(separator + 1);
  const auto entries = list_directory(add_long_path_prefix(folder));
  if (!entries) return;
  // Seconds become the 100-nanosecond units of file times: 60 s gives 600000000.
  const std::uint64_t age = static_cast<std::uint64_t>(min_age.count()) * 10000000ull;
  const std::uint64_t now = file_time_now();
  for (const DirectoryEntry &entry : *entries) {
    if (!is_temporary_name_of(entry.name, base)) continue;
    const std::u16string path = folder + entry.name;
    // The listing's own data saves a query per file; attributes are read separately only where the
    // listing lacks them.
    const auto data = entry.attributes_known ? std::optional<FileAttributeData>(entry.data)
                                             : read_attributes(add_long_path_prefix(path));
    if (!data || (data->attributes & file_attribute_directory) != 0) continue;
    // Adding the age to the write time, rather than subtracting from now, cannot wrap below zero
    // for a file dated in the future; such a file is kept.
    if (data->last_write_time + age > now) continue;
    remove_file(path);
  }
}

} // namespace platform
