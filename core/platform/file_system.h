// File-system services of the item model: attributes, folder listing, the
// existence test, the final path of a link and raw file reading. Paths given
// here are already in their long-path form ("\\?\C:\x", "\\?\UNC\srv\x").
// The POSIX stand-in shows the Linux file system as drive Z:.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace platform {

inline constexpr std::uint32_t file_attribute_hidden = 0x2;
inline constexpr std::uint32_t file_attribute_directory = 0x10;
inline constexpr std::uint32_t file_attribute_reparse_point = 0x400;

// The attribute, time and size fields that WIN32_FILE_ATTRIBUTE_DATA and
// WIN32_FIND_DATAW share; times are FILETIME values.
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

// The folder's entries without "." and ".."; the stand-in sorts them by name
// so that its order does not depend on the file system. Nothing when the
// folder cannot be listed (an empty folder gives an empty list). The stand-in
// reads an entry's status only for links and entries of unknown type (the
// folder's own record says file or folder for the rest) and leaves their
// times and size unknown; Windows lists them with every entry.
std::optional<std::vector<DirectoryEntry>> list_directory(const std::u16string &long_path);

// Whether an entry exists there, following links. A "not found" kind of
// failure is false; any other failure is set in error.
bool entry_exists(const std::u16string &long_path, std::error_code &error);

// The normalised final path of what the entry resolves to, as the system
// gives it (long-path form allowed); empty on failure.
std::u16string final_path(const std::u16string &long_path);

// Reads a file's bytes in order, shared with other readers and writers.
class FileReader {
public:
  FileReader() = default;
  ~FileReader();
  FileReader(const FileReader &) = delete;
  FileReader &operator=(const FileReader &) = delete;

  // False when the file cannot be opened for reading (missing, no access, a
  // folder).
  bool open(const std::u16string &long_path);
  void close();

  struct ReadResult {
    std::size_t count = 0; // bytes delivered
    bool failed = false;   // the request failed (a read error, not the end)
  };
  // Up to size bytes; a count of 0 without failure is the end of the file.
  ReadResult read(void *buffer, std::size_t size);

private:
#if defined(_WIN32)
  void *handle_ = nullptr;
#else
  int fd_ = -1;
#endif
};

#if !defined(_WIN32)
// The stand-in's drive: "Z:\a\b" (or "\\?\Z:\a\b") is "/a/b". Nothing for any
// other drive, a network path or a relative path.
std::optional<std::string> posix_path(const std::u16string &windows_path);
// "/a/b" as "Z:\a\b".
std::u16string windows_path_from_posix(const std::string &posix);
#endif

} // namespace platform
