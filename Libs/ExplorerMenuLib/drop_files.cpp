// The paths of a CF_HDROP block, read in one pass.
#include "Libs/ExplorerMenuLib/drop_files.h"

#include <shlobj.h>
#include <windows.h>

#include <cstring>

namespace {

// The wide names from `data`, whose alignment is not known.
std::vector<std::u16string> wide_names(const unsigned char *data, std::size_t bytes) {
  std::vector<std::u16string> names;
  // The division drops an odd last byte: 7 bytes give 3 units.
  const std::size_t units = bytes / sizeof(char16_t);
  std::u16string name;
  for (std::size_t i = 0; i < units; ++i) {
    char16_t unit;
    std::memcpy(&unit, data + i * sizeof(char16_t), sizeof unit);
    if (unit != u'\0') {
      name.push_back(unit);
      continue;
    }
    if (name.empty()) break; // the empty name that ends the list
    names.push_back(std::move(name));
    // A moved-from string has unspecified contents, so it is emptied before the next name is
    // collected.
    name.clear();
  }
  return names;
}

std::u16string from_ansi(const char *text, std::size_t length) {
  if (length == 0) return {};
  // The first call only measures. Because the length is passed explicitly, the count includes no
  // NUL and the string gets exactly that size.
  const int count = MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(length), nullptr, 0);
  if (count <= 0) return {};
  std::u16string wide(static_cast<std::size_t>(count), u'\0');
  MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(length),
                      reinterpret_cast<wchar_t *>(wide.data()), count);
  return wide;
}

std::vector<std::u16string> ansi_names(const unsigned char *data, std::size_t bytes) {
  std::vector<std::u16string> names;
  const char *text = reinterpret_cast<const char *>(data);
  std::size_t start = 0;
  for (std::size_t i = 0; i < bytes; ++i) {
    if (text[i] != '\0') continue;
    // A NUL right where a name should begin ends the list. For "A\0BC\0\0" the names end at 1 and
    // 4, start becomes 5, and the NUL at 5 stops the loop.
    if (i == start) break;
    std::u16string name = from_ansi(text + start, i - start);
    // A name that cannot be converted is left out and the loop goes on with the next one.
    if (!name.empty()) names.push_back(std::move(name));
    start = i + 1;
  }
  return names;
}

} // namespace

std::optional<std::vector<std::u16string>> read_drop_files(const void *block, std::size_t size) {
  if (!block || size < sizeof(DROPFILES)) return std::nullopt;
  DROPFILES header;
  std::memcpy(&header, block, sizeof header);
  // This check also keeps the subtraction below from wrapping. An offset equal to `size` passes
  // and gives an empty list, not nullopt.
  if (header.pFiles < sizeof(DROPFILES) || header.pFiles > size) return std::nullopt;
  const auto *names = static_cast<const unsigned char *>(block) + header.pFiles;
  const std::size_t bytes = size - header.pFiles;
  return header.fWide ? wide_names(names, bytes) : ansi_names(names, bytes);
}
