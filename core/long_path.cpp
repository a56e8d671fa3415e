// Long-path forms, the existence test and link targets.
#include "core/long_path.h"

#include "core/platform/file_system.h"
#include "core/text_conversion.h"

#include <filesystem>
#include <system_error>

namespace {

// Turns Windows paths into their long form and back by text alone, and asks the file system about
// existence and link targets through that form. Both queries add the prefix first; the link query
// also strips it from its answer, so callers get an ordinary path. The WidePath members at the end
// pass their stored path to these functions.
constexpr std::u16string_view long_prefix = u"\\\\?\\";
constexpr std::u16string_view long_unc_prefix = u"\\\\?\\UNC\\";

} // namespace

std::u16string add_long_path_prefix(const std::u16string &path) {
  std::u16string result;
  add_long_path_prefix(path, result);
  return result;
}

// path and result must be different strings, since result is overwritten before path is appended
// to it.
void add_long_path_prefix(const std::u16string &path, std::u16string &result) {
  // Tested first because a prefixed path also starts with two backslashes and would otherwise get
  // the UNC prefix on top.
  if (starts_with(path, long_prefix.data())) {
    result = path;
  } else if (starts_with(path, u"\\\\")) {
    result.reserve(long_unc_prefix.size() + path.size() - 2);
    result.assign(long_unc_prefix);
    result.append(path, 2);
  } else {
    result.reserve(long_prefix.size() + path.size());
    result.assign(long_prefix);
    result.append(path);
  }
}

std::u16string remove_long_path_prefix(const std::u16string &path) {
  // The longer prefix is tried first, as it begins with the shorter one: "\\?\UNC\srv" would
  // otherwise come out as "UNC\srv".
  if (starts_with(path, long_unc_prefix.data()))
    return u"\\\\" + path.substr(long_unc_prefix.size());
  if (starts_with(path, long_prefix.data())) return path.substr(long_prefix.size());
  return path;
}

bool path_exists(const std::u16string &path) {
  std::error_code error;
  const bool exists = platform::entry_exists(add_long_path_prefix(path), error);
  if (error)
    throw std::filesystem::filesystem_error("path_exists", std::filesystem::path(path), error);
  return exists;
}

std::u16string get_link_target(const std::u16string &path) {
  if (path.empty()) return {};
  const std::u16string long_form = add_long_path_prefix(path);
  const auto attributes = platform::read_attributes(long_form);
  if (!attributes || !(attributes->attributes & platform::file_attribute_reparse_point)) return {};
  const std::u16string target = platform::final_path(long_form);
  return target.empty() ? target : remove_long_path_prefix(target);
}

std::u16string WidePath::with_long_path_prefix() const {
  return add_long_path_prefix(path_);
}

std::u16string WidePath::without_long_path_prefix() const {
  return remove_long_path_prefix(path_);
}

bool WidePath::exists() const {
  return path_exists(path_);
}
