// File-system services of the item model: attributes, folder listing, the
// existence test, the final path of a link and raw file reading. Paths given
// here are already in their long-path form ("\\?\C:\x", "\\?\UNC\srv\x").
// The POSIX stand-in shows the Linux file system as drive Z:.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace platform {

inline constexpr std::uint32_t file_attribute_hidden = 0x2;
inline constexpr std::uint32_t file_attribute_directory = 0x10;
inline constexpr std::uint32_t file_attribute_reparse_point = 0x400;

// What a listing and an attribute query both report; times in FILETIME units.
struct FileAttributeData {
  std::uint32_t attributes = 0;
  std::uint64_t creation_time = 0;
  std::uint64_t last_access_time = 0;
  std::uint64_t last_write_time = 0;
  std::uint32_t size_high = 0;
  std::uint32_t size_low = 0;
};

struct DirectoryEntry {
  std::u16string name;
  FileAttributeData data;
  // False when the listing took only the entry's type (file or folder) and
  // its hidden flag from the folder itself: times and size are then 0 until
  // read_attributes is asked for them.
  bool attributes_known = true;
};

// The entry's own attributes (a link is not followed); nothing on failure.
std::optional<FileAttributeData> read_attributes(const std::u16string &long_path);

// read_attributes for many entries in turn, on one thread: the POSIX stand-in
// keeps the folder of a run of entries of one folder open, and a folder that
// holds the folders of entries of several folders in turn, so that entries
// are looked up from there rather than from the root.
class AttributeReader {
public:
  AttributeReader() = default;
  ~AttributeReader();
  AttributeReader(const AttributeReader &) = delete;
  AttributeReader &operator=(const AttributeReader &) = delete;

  std::optional<FileAttributeData> read(const std::u16string &long_path);
  // The same for the path full_path_of_plain_line made of that line: where
  // the line is already the system's own spelling of the path (the POSIX
  // stand-in), it is looked up as it stands, without its long form made and
  // taken apart again.
  std::optional<FileAttributeData> read_plain_line(std::string_view line, std::u16string_view full);

private:
  // read for the system path in bytes_ (the POSIX stand-in).
  std::optional<FileAttributeData> read_system_path();

  [[maybe_unused]] int folder_fd_ = -1;
  [[maybe_unused]] std::string folder_; // the last entry's folder, open once a second comes
  // A folder above the last entries' folders, open when it holds them.
  [[maybe_unused]] int above_fd_ = -1;
  [[maybe_unused]] std::string above_;
  [[maybe_unused]] std::string bytes_; // the entry's system path
};

// The folder's entries without "." and ".."; the stand-in sorts them by name
// so that its order does not depend on the file system. Nothing when the
// folder cannot be listed (an empty folder gives an empty list). The stand-in
// reads an entry's status only for links and entries of unknown type (the
// folder's own record says file or folder for the rest) and leaves their
// times and size unknown, unless with_attributes asks for every entry's,
// read through the open folder; Windows lists them with every entry.
std::optional<std::vector<DirectoryEntry>> list_directory(const std::u16string &long_path,
                                                          bool with_attributes = false);

// Whether the file system takes two names that differ only in letter case
// for the same entry: true on Windows, false for the POSIX stand-in, whose
// names are case-sensitive.
bool names_ignore_case();

// The system clock's present in the units of the times above.
std::uint64_t file_time_now();

// Whether an entry exists there, following links. A "not found" kind of
// failure is false; any other failure is set in error.
bool entry_exists(const std::u16string &long_path, std::error_code &error);

// The normalised final path of what the entry resolves to, as the system
// gives it (long-path form allowed); empty on failure.
std::u16string final_path(const std::u16string &long_path);

// Reads a regular file's bytes in order, shared with other readers and
// writers. Anything else (a folder, a pipe, a device) is refused before a byte
// is read, so that no read can block or run on without end.
class FileReader {
public:
  FileReader() = default;
  ~FileReader();
  FileReader(const FileReader &) = delete;
  FileReader &operator=(const FileReader &) = delete;

  // False when the file cannot be opened for reading (missing, no access, a
  // folder) or is no regular file; failure() then says why.
  bool open(const std::u16string &long_path);
  void close();

  struct ReadResult {
    std::size_t count = 0; // bytes delivered
    bool failed = false;   // the request failed (a read error, not the end)
  };
  // Up to size bytes; a count of 0 without failure is the end of the file.
  // The stand-in reads no further than the size the file had when it was
  // opened (a pseudo-file whose size reads 0 is read to its end).
  ReadResult read(void *buffer, std::size_t size);

  // Why the last open or read failed, in English ("Permission denied", "not
  // a regular file"); empty after success.
  const std::string &failure() const { return failure_; }

private:
  // The open file. Windows keeps a HANDLE (null when closed); the POSIX
  // stand-in a descriptor and the bytes left of the size seen at opening.
  [[maybe_unused]] void *handle_ = nullptr;
  [[maybe_unused]] int fd_ = -1;
  [[maybe_unused]] std::uint64_t remaining_ = 0;
  std::string failure_;
};

// The failure() text for anything that is no regular file.
inline constexpr const char *not_a_regular_file = "not a regular file";

} // namespace platform
