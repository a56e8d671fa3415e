// Command base: names, stored-version bookkeeping, JSON base keys; built-in entries.
#include "commands/nv_command_base.h"

#include "core/item_part_json.h"
#include "core/text_conversion.h"
#include "core/unicode_tables.h"

#include <stdexcept>

namespace {

// Implements what commands have in common: names, a link to a stored version, and the JSON keys
// they share, plus the built-in entries that add only a type. This table maps types to their JSON
// names in both directions, for write_json and read_command_type. A command is compared with the
// version original_ points to: commit replaces that version with a clone of the current state, and
// revert_to_original assigns it back.
constexpr item_part_json::EnumName type_table[] = {
    {NVCommandBase::Pelorin, "Pelorin"},
    {NVCommandBase::MultiRename, "MultiRename"},
    {NVCommandBase::PasteFilename, "PasteFilename"},
    {NVCommandBase::PasteFilenameNoExt, "PasteFilenameNoExt"},
    {NVCommandBase::PelorinAndDelete, "PelorinAndDelete"},
    {NVCommandBase::ExtractFolder, "ExtractFolder"},
    {NVCommandBase::DeleteEmptyFolders, "DeleteEmptyFolders"},
    {NVCommandBase::Configure, "Configure"},
};

// The project's own tables, so both builds agree on every character.
char16_t lower(char16_t c) {
  return unicode::to_lower(c);
}

bool is_letter(char16_t c) {
  return unicode::is_alpha(c);
}

// Whether the characters just before position end spell word (lower-cased).
bool word_ends_at(const std::u16string &text, std::size_t end, std::u16string_view word) {
  // Keeps the subtraction below from wrapping around when the text before end is shorter than the
  // word.
  if (end < word.size()) return false;
  const std::size_t begin = end - word.size();
  for (std::size_t i = 0; i < word.size(); ++i)
    if (lower(text[begin + i]) != word[i]) return false;
  return true;
}

} // namespace

NVCommandBase::NVCommandBase(std::u16string name) : name_(std::move(name)) {}

NVCommandBase::NVCommandBase(const boost::json::object &json) {
  // Only the name is required; without the other keys the members keep their defaults.
  name_ = item_part_json::as_text(item_part_json::required(json, "name"));
  if (const auto *name1 = item_part_json::optional(json, "name1"))
    name1_ = item_part_json::as_text(*name1);
  if (const auto *show = item_part_json::optional(json, "showInMenu"))
    show_in_menu_ = item_part_json::as_bool(*show);
}

// The temporary mark is left out on purpose of the list, so a copy starts with the member's
// default. The link is shared: both commands then point to the same stored version.
NVCommandBase::NVCommandBase(const NVCommandBase &other)
    : name_(other.name_), name1_(other.name1_), show_in_menu_(other.show_in_menu_),
      original_(other.original_) {}

NVCommandBase &NVCommandBase::operator=(const NVCommandBase &other) {
  if (this != &other) {
    name_ = other.name_;
    name1_ = other.name1_;
    show_in_menu_ = other.show_in_menu_;
    original_ = other.original_;
    // A command that takes over another's content stops being temporary; self-assignment leaves
    // the mark alone.
    temporary_ = false;
  }
  return *this;
}

NVCommandBase::~NVCommandBase() = default;

bool NVCommandBase::equals(const NVCommandBase &other) const {
  return name_ == other.name_ && name1_ == other.name1_;
}

bool NVCommandBase::differs_from_original() const {
  return false;
}

std::u16string NVCommandBase::display_name(bool singular) const {
  if (!singular) return name_;
  // An explicit singular name wins; the derived one is only the fallback.
  return name1_.empty() ? singular_name_of(name_) : name1_;
}

// Drops an "s" that ends a word when one of the listed words stands right before it. "Copy
// Filenames" becomes "Copy Filename": the last "s" follows "name" and no letter comes after it.
// Only the ending is compared, so "Profiles" becomes "Profile" through "file", while "Address"
// stays whole.
std::u16string NVCommandBase::singular_name_of(const std::u16string &name) {
  static constexpr std::u16string_view words[] = {u"name", u"path", u"file", u"folder"};
  std::u16string result;
  result.reserve(name.size());
  for (std::size_t i = 0; i < name.size(); ++i) {
    // The end of the text counts as no letter, so a final "s" can be dropped too.
    const bool next_is_letter = i + 1 < name.size() && is_letter(name[i + 1]);
    bool drop = false;
    if (lower(name[i]) == u's' && !next_is_letter) {
      for (const auto word : words) {
        if (word_ends_at(name, i, word)) {
          drop = true;
          break;
        }
      }
    }
    if (!drop) result.push_back(name[i]);
  }
  return result;
}

bool NVCommandBase::is_modified() const {
  // A command that was never stored counts as modified.
  if (!original_) return true;
  // The names are compared beside equals, so a rename counts whatever an overriding equals looks
  // at.
  return !equals(*original_) || name_ != original_->name_ || name1_ != original_->name1_;
}

std::shared_ptr<NVCommandBase> NVCommandBase::clone_original() const {
  if (!original_) return nullptr;
  auto copy = original_->clone();
  // Linked to the version it was cloned from, so the copy can be compared with it and reverted to
  // it.
  copy->set_original(original_);
  return copy;
}

void NVCommandBase::commit() {
  // The clone carries this command's current link; the stored version itself
  // needs none.
  auto stored = clone();
  // With the link left in, each commit would keep the previous stored version alive behind the new
  // one, in a growing chain.
  stored->set_original(nullptr);
  // Set last, so a clone that throws leaves the old stored version in place.
  original_ = std::move(stored);
}

void NVCommandBase::revert_to_original() {
  // Hold the stored version: assign must not see it released midway.
  if (const auto stored = original_) assign(*stored);
}

NVCommandBase::CommandType NVCommandBase::read_command_type(const boost::json::object &json) {
  // A missing key throws here, while an unknown name comes back as InvalidType for the caller to
  // handle.
  const auto &value = item_part_json::required(json, "commandType");
  return type_from_name(item_part_json::as_string(value));
}

const char *NVCommandBase::type_name(int type) {
  // Null for a type without a row in the table; write_json then leaves out "commandType".
  return item_part_json::enum_name(type_table, type);
}

NVCommandBase::CommandType NVCommandBase::type_from_name(std::string_view name) {
  return static_cast<CommandType>(
      item_part_json::enum_value(type_table, name).value_or(InvalidType));
}

void NVCommandBase::write_json(boost::json::object &json) const {
  if (const char *type = type_name(command_type())) json["commandType"] = type;
  json["name"] = item_part_json::text_value(name_);
  // Left out when empty, which the reading constructor accepts as an absent key.
  if (!name1_.empty()) json["name1"] = item_part_json::text_value(name1_);
}

NVCommandBuiltin::NVCommandBuiltin(CommandType type, std::u16string name)
    : NVCommandBase(std::move(name)), type_(type) {}

NVCommandBuiltin::NVCommandBuiltin(const boost::json::object &json)
    : NVCommandBase(json), type_(read_command_type(json)) {
  // make_command_from_json sorts out unknown types beforehand, so this stops direct callers from
  // building an entry with no valid type.
  if (type_ == InvalidType) throw std::runtime_error("Invalid/missing type for command.");
}

NVCommandBuiltin &NVCommandBuiltin::operator=(const NVCommandBuiltin &other) {
  NVCommandBase::operator=(other);
  type_ = other.type_;
  return *this;
}

std::shared_ptr<NVCommandBase> NVCommandBuiltin::clone() const {
  // The copy constructor carries the link to the stored version along, which commit relies on
  // being able to replace.
  return std::make_shared<NVCommandBuiltin>(*this);
}

void NVCommandBuiltin::assign(const NVCommandBase &other) {
  if (const auto *builtin = dynamic_cast<const NVCommandBuiltin *>(&other)) type_ = builtin->type_;
}

boost::json::object NVCommandBuiltin::to_json() const {
  boost::json::object json;
  write_json(json);
  return json;
}

bool NVCommandBuiltin::equals(const NVCommandBase &other) const {
  const auto *builtin = dynamic_cast<const NVCommandBuiltin *>(&other);
  // A command of another class gives a null cast and is unequal, and so are two built-in entries
  // with the same names but different types.
  return NVCommandBase::equals(other) && builtin != nullptr && builtin->type_ == type_;
}
