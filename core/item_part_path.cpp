// The path part.
#include "core/item_part_path.h"

#include "core/item_part_json.h"
#include "core/items.h"
#include "core/text_conversion.h"

#include <limits>
#include <stdexcept>

namespace json = item_part_json;

namespace {

constexpr json::EnumName path_types[] = {
    {ItemPartPath::FullPath, "full-path"},
    {ItemPartPath::PathToParentFolder, "path-to-parent-folder"},
    {ItemPartPath::PathNoDrive, "path-no-drive"},
    {ItemPartPath::DriveOnly, "drive-only"},
    {ItemPartPath::DriveLetterOnly, "drive-letter-only"},
    {ItemPartPath::LinkTarget, "link-target"},
};

constexpr int unchanged_case = 0;

std::u16string converted(std::u16string text, CaseType type) {
  CaseConverter(type).apply(text);
  return text;
}

// A link target's backslashes written as the separator.
std::u16string respell_target(const std::u16string &target, const std::u16string &separator) {
  if (target.empty() || separator == u"\\") return target;
  std::u16string out;
  std::size_t from = 0;
  if (target.size() >= 2 && target[0] == u'\\' && target[1] == u'\\' &&
      !NVItemBase::doubles_server_prefix(separator)) {
    out = u"\\\\";
    from = 2;
  }
  for (std::size_t i = from; i < target.size(); ++i) {
    if (target[i] == u'\\')
      out += separator;
    else
      out += target[i];
  }
  return out;
}

} // namespace

ItemPartPath::ItemPartPath(const boost::json::object &json) {
  if (const auto *value = json::optional(json, "path-type")) {
    path_type_ = path_type_from_string(json::as_string(*value));
  } else if (const auto *legacy = json::optional(json, "include-item-name")) {
    path_type_ = json::as_bool(*legacy) ? FullPath : PathToParentFolder;
  }
  if (const auto *value = json::optional(json, "limit-num-parents"))
    limit_num_parents_ = json::as_bool(*value);
  if (limit_num_parents_) num_parents_ = json::as_int32(json::required(json, "num-parents"));
  separator_text_ = ensure_separator(json::as_text(json::required(json, "separator-text")));
  if (const auto *value = json::optional(json, "case-type"))
    case_type_ = case_type_from_string(json::as_string(*value));
}

bool ItemPartPath::operator==(const ItemPartPath &other) const {
  return path_type_ == other.path_type_ && limit_num_parents_ == other.limit_num_parents_ &&
         num_parents_ == other.num_parents_ && case_type_ == other.case_type_ &&
         separator_text_ == other.separator_text_;
}

boost::json::object ItemPartPath::to_json() const {
  boost::json::object out;
  out["path-type"] = path_type_to_string(path_type_);
  out["limit-num-parents"] = limit_num_parents_;
  if (limit_num_parents_) out["num-parents"] = num_parents_;
  out["separator-text"] = json::text_value(separator_text_);
  if (static_cast<int>(case_type_) != unchanged_case)
    out["case-type"] = case_type_to_string(case_type_);
  return out;
}

std::unique_ptr<ItemPartBase> ItemPartPath::clone() const {
  return std::make_unique<ItemPartPath>(*this);
}

int ItemPartPath::own_limit() const {
  const int n = limit_num_parents_ ? num_parents_ : 0;
  // For the item's own path the limit counts the item's name too. A stored
  // count of INT32_MAX cannot take one more; no tree is that deep, so keeping
  // it is the same limit.
  return n > 0 && n < std::numeric_limits<int>::max() ? n + 1 : n;
}

std::u16string ItemPartPath::path_text(const NVItemBase &item) const {
  const int n = limit_num_parents_ ? num_parents_ : 0;
  const int own_limit = this->own_limit();
  switch (path_type_) {
  case PathToParentFolder: {
    const NVItemBase *parent = item.parent();
    if (!parent) return {};
    return parent->full_path(separator_text_, n, false, case_type_);
  }
  case PathNoDrive:
    return item.full_path(separator_text_, own_limit, true, case_type_);
  case DriveOnly:
    return converted(item.top_folder_name(), case_type_);
  case DriveLetterOnly:
    return converted(item.drive_letter(), case_type_);
  case LinkTarget:
    return converted(respell_target(item.link_target(), separator_text_), case_type_);
  case FullPath:
  default:
    return item.full_path(separator_text_, own_limit, false, case_type_);
  }
}

void ItemPartPath::generate(GenerateContext &context, NVItemBase &item, int) const {
  // The usual full path is written straight into the output, with no text of
  // its own per item.
  if (path_type_ != FullPath) {
    const std::size_t start = context.output.size();
    context.append(path_text(item));
    context.keep_shown_names(start, item);
    return;
  }
  // Below a drive or server the text before the name depends on the folder
  // alone, so an item of a folder met before takes it as it was. Converted
  // case is built in full: only the name is known to be the item's own there.
  const NVItemFolder *parent = item.parent();
  const bool shares_prefix = parent && !item.is_top_level() && case_type_ == CaseType::Unchanged;
  const std::int32_t limit = own_limit();
  auto &prefixes = context.path_prefixes;
  const GenerateContext::PathPrefixKey key{this, parent};
  auto kept = shares_prefix ? prefixes.find(key) : prefixes.end();
  if (kept != prefixes.end() && kept->second.parent_serial == parent->serial() &&
      kept->second.limit == limit && kept->second.separator == separator_text_) {
    // Only a prefix that can be written is kept.
    const std::size_t start = context.output.size();
    context.output += kept->second.text;
    context.output += item.name();
    if (has_unpaired_surrogate(item.name())) context.keep_shown_names(start, item);
    return;
  }
  const std::size_t start = context.output.size();
  item.append_full_path(context.output, separator_text_, limit, false, case_type_);
  if (!context.keep_shown_names(start, item)) return;
  const std::size_t length = context.output.size() - start;
  const std::u16string_view name = item.name();
  // A prefix of fewer than two units could take part in the doubling of a
  // leading "\\" with the name's own first unit: such a path is built again.
  if (shares_prefix && length >= name.size() + 2 &&
      context.output.compare(context.output.size() - name.size(), name.size(), name) == 0) {
    if (kept == prefixes.end()) {
      // A bound on what a run over ever new folders keeps.
      if (prefixes.size() >= 4096) prefixes.clear();
      kept = prefixes.try_emplace(key).first;
    }
    kept->second.parent_serial = parent->serial();
    kept->second.separator = separator_text_;
    kept->second.limit = limit;
    kept->second.text.assign(context.output, start, length - name.size());
  }
}

void ItemPartPath::assign(const ItemPartBase &other) {
  assign_same(*this, other);
}

bool ItemPartPath::equals(const ItemPartBase &other) const {
  return equals_same(*this, other);
}

ItemPartPath::PathType ItemPartPath::path_type_from_string(std::string_view name) {
  if (const auto id = json::enum_value(path_types, name)) return static_cast<PathType>(*id);
  throw std::runtime_error("Unknown ItemPartPath::PathType '" + std::string(name) + "'");
}

std::string ItemPartPath::path_type_to_string(PathType type) {
  if (const char *name = json::enum_name(path_types, type)) return name;
  throw std::runtime_error("Unknown ItemPartPath::PathType " + std::to_string(type));
}

std::u16string ItemPartPath::ensure_separator(std::u16string text) {
  if (text.empty()) text = u"\\";
  return text;
}
