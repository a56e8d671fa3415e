// The long-path forms the menus need, until the core's path helpers are in.
#pragma once

#include <string>

namespace explorer_menu {

inline std::u16string add_long_path_prefix(const std::u16string &path) {
  if (path.starts_with(u"\\\\?\\")) return path;
  if (path.starts_with(u"\\\\")) return u"\\\\?\\UNC\\" + path.substr(2);
  return u"\\\\?\\" + path;
}

inline std::u16string remove_long_path_prefix(const std::u16string &path) {
  if (path.starts_with(u"\\\\?\\UNC\\")) return u"\\\\" + path.substr(8);
  if (path.starts_with(u"\\\\?\\")) return path.substr(4);
  return path;
}

} // namespace explorer_menu
