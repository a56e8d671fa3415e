// The text and name parts.
#include "core/item_part_text.h"

#include "core/item_part_json.h"
#include "core/items.h"

#include <stdexcept>

namespace json = item_part_json;

namespace {

// Writes a fixed text or some form of the item's name into the output, and converts both parts to
// and from JSON. The name part takes its text from the item's name or from its selector part,
// applies the case conversion, appends the result and then tells the context where it began. Its
// JSON leaves out settings that have no effect, and the constructor fills those in from the member
// defaults.
constexpr json::EnumName name_types[] = {
    {ItemPartName::FullName, "full-name"},
    {ItemPartName::NameNoExt, "name-no-ext"},
    {ItemPartName::ExtOnly, "ext-only"},
    {ItemPartName::SelectorPart, "selector-part"},
};

// to_json omits this case type, and a missing key reads back as the member's default, which is the
// same 0.
constexpr int unchanged_case = 0;

} // namespace

// ---- ItemPartText ----

ItemPartText::ItemPartText(std::u16string text) : text_(std::move(text)) {}

ItemPartText::ItemPartText(const boost::json::object &json)
    : text_(json::as_text(json::required(json, "text"))) {}

boost::json::object ItemPartText::to_json() const {
  boost::json::object out;
  out["text"] = json::text_value(text_);
  return out;
}

std::unique_ptr<ItemPartBase> ItemPartText::clone() const {
  return std::make_unique<ItemPartText>(*this);
}

void ItemPartText::generate(GenerateContext &context, NVItemBase &, int) const {
  context.append(text_);
}

void ItemPartText::assign(const ItemPartBase &other) {
  assign_same(*this, other);
}

bool ItemPartText::equals(const ItemPartBase &other) const {
  return equals_same(*this, other);
}

// ---- ItemPartName ----

ItemPartName::ItemPartName(const boost::json::object &json)
    : name_type_(name_type_from_string(json::as_string(json::required(json, "name-type")))) {
  // Only this name type uses the index, so only here must the key be present; otherwise the index
  // stays 0.
  if (name_type_ == SelectorPart)
    selector_part_index_ = json::as_int32(json::required(json, "selector-part-index"));
  if (const auto *value = json::optional(json, "case-type"))
    case_type_ = case_type_from_string(json::as_string(*value));
}

bool ItemPartName::operator==(const ItemPartName &other) const {
  // The index counts even when the name type ignores it.
  return name_type_ == other.name_type_ && selector_part_index_ == other.selector_part_index_ &&
         case_type_ == other.case_type_;
}

boost::json::object ItemPartName::to_json() const {
  boost::json::object out;
  out["name-type"] = name_type_to_string(name_type_);
  if (name_type_ == SelectorPart) out["selector-part-index"] = selector_part_index_;
  if (static_cast<int>(case_type_) != unchanged_case)
    out["case-type"] = case_type_to_string(case_type_);
  return out;
}

std::unique_ptr<ItemPartBase> ItemPartName::clone() const {
  return std::make_unique<ItemPartName>(*this);
}

std::u16string ItemPartName::select(std::u16string_view name, NameType type) {
  // The last dot decides: "archive.tar.gz" splits into "archive.tar" and "gz", and ".profile" into
  // an empty stem and "profile". Without a dot the whole name is the stem and the extension is
  // empty.
  const auto dot = name.rfind(u'.');
  switch (type) {
  case FullName:
    return std::u16string(name);
  case NameNoExt:
    return std::u16string(dot == std::u16string_view::npos ? name : name.substr(0, dot));
  case ExtOnly:
    return dot == std::u16string_view::npos ? std::u16string()
                                            : std::u16string(name.substr(dot + 1));
  default:
    // SelectorPart ends here with empty text, since a name alone cannot supply it; generate asks
    // the item instead.
    return {};
  }
}

void ItemPartName::generate(GenerateContext &context, NVItemBase &item, int) const {
  std::u16string text = name_type_ == SelectorPart ? item.selector_part(selector_part_index_)
                                                   : select(item.name(), name_type_);
  CaseConverter(case_type_).apply(text);
  // Must be taken before the append: it marks where this name starts in the output for
  // keep_shown_names.
  const std::size_t start = context.output.size();
  context.append(text);
  context.keep_shown_names(start, item);
}

void ItemPartName::assign(const ItemPartBase &other) {
  assign_same(*this, other);
}

bool ItemPartName::equals(const ItemPartBase &other) const {
  return equals_same(*this, other);
}

ItemPartName::NameType ItemPartName::name_type_from_string(std::string_view name) {
  if (const auto id = json::enum_value(name_types, name)) return static_cast<NameType>(*id);
  throw std::runtime_error("Unknown ItemPartName::NameType '" + std::string(name) + "'");
}

std::string ItemPartName::name_type_to_string(NameType type) {
  if (const char *name = json::enum_name(name_types, type)) return name;
  throw std::runtime_error("Unknown ItemPartName::NameType " + std::to_string(type));
}
