// Stored text command: settings, JSON form, copies, comparison and the show test.
#include "commands/pelorin_command.h"

#include "core/item_part_json.h"
#include "core/text_conversion.h"

#include <stdexcept>
#include <string>

namespace json = boost::json;
using item_part_json::as_bool;
using item_part_json::as_text;
using item_part_json::optional;
using item_part_json::required;
using item_part_json::text_value;

namespace {

// Keeps the settings of one text command and moves them between memory and JSON. The JSON
// constructor and to_json() are a pair: a key that writing leaves out must read back as the value
// it stood for. All copying of settings goes through assign(), which the copy constructor, clone()
// and the assignment operator rely on, and all comparing goes through same_settings(), which
// serves equals() and differs_from_original(). A new setting therefore needs a place in the
// constructor, to_json(), assign() and same_settings().
constexpr item_part_json::EnumName sort_table[] = {
    {PelorinCommand::AsSelected, "as-selected"},
    {PelorinCommand::ByName, "name"},
    {PelorinCommand::ByNameRev, "name-rev"},
    {PelorinCommand::BySize, "size"},
    {PelorinCommand::BySizeRev, "size-rev"},
    {PelorinCommand::ByModDate, "mod-date"},
    {PelorinCommand::ByModDateRev, "mod-date-rev"},
    {PelorinCommand::ByPathLength, "path-length"},
    {PelorinCommand::ByPathLengthRev, "path-length-rev"},
};

// Serves both directions. Writing is strict, as to_json() throws for a rule without a name, while
// reading is lenient, as show_rule_from_name() turns an unlisted name into AtLeastOneItem.
constexpr item_part_json::EnumName show_rule_table[] = {
    {AtLeastOneFile, "atLeastOneFile"},   {AtLeastOneFolder, "atLeastOneFolder"},
    {AtLeastOneLink, "atLeastOneLink"},   {AtLeastOneItem, "atLeastOneItem"},
    {ExactlyOneFile, "exactlyOneFile"},   {ExactlyOneFolder, "exactlyOneFolder"},
    {ExactlyOneLink, "exactlyOneLink"},   {ExactlyOneItem, "exactlyOneItem"},
    {MoreThanOneItem, "moreThanOneItem"},
};

bool optional_bool(const json::object &object, std::string_view key, bool fallback) {
  const auto *value = optional(object, key);
  return value != nullptr ? as_bool(*value) : fallback;
}

std::u16string optional_text(const json::object &object, std::string_view key) {
  const auto *value = optional(object, key);
  return value != nullptr ? as_text(*value) : std::u16string();
}

// Reads a filter object; a value that is not an object leaves the filter as it is,
// and so does one without a pattern, which the file keeps only while there is one.
bool read_filter(const json::object &object, std::string_view key, ItemFilter &filter) {
  const auto *value = optional(object, key);
  if (value == nullptr || !value->is_object()) return false;
  ItemFilter read(value->as_object());
  if (read.is_empty()) return false;
  filter = std::move(read);
  return true;
}

} // namespace

// Both lists exist from construction on, since assign(), to_json() and same_settings() dereference
// the pointers without a test.
PelorinCommand::PelorinCommand(std::u16string name)
    : NVCommandBase(std::move(name)), file_parts_(std::make_shared<ItemPartsList>()),
      folder_parts_(std::make_shared<ItemPartsList>()) {}

PelorinCommand::PelorinCommand(const json::object &object, std::vector<std::string> *skipped)
    : NVCommandBase(object), file_parts_(std::make_shared<ItemPartsList>()),
      folder_parts_(std::make_shared<ItemPartsList>()) {
  std::vector<std::string> skipped_file_parts, skipped_folder_parts;
  separator_ = as_text(required(object, "separator"));
  start_text_ = optional_text(object, "startText");
  end_text_ = optional_text(object, "endText");
  if (const auto *sort = optional(object, "sortOrder"))
    sort_order_ = sort_from_name(item_part_json::as_string(*sort));
  no_start_end_text_if_one_item_ = optional_bool(object, "noStartEndTextIfOneItem", false);
  parts_from_json(required(object, "fileParts"), *file_parts_, &skipped_file_parts);
  // The presence of the key is itself the setting: even an empty "folderParts" array means that
  // folders have parts of their own. to_json() writes the key under the same condition.
  if (const auto *folder_parts = optional(object, "folderParts")) {
    parts_from_json(*folder_parts, *folder_parts_, &skipped_folder_parts);
    folders_same_as_files_ = false;
  }
  add_files_from_folders_ = optional_bool(object, "addFilesFromFolders", false);
  const bool limit_depth = optional_bool(object, "limitFolderDepth", false);
  const auto *depth = optional(object, "maxFolderDepth");
  const std::int32_t depth_read = depth != nullptr ? item_part_json::as_int32(*depth) : 0;
  // The file keeps the limit only while folders' files are listed and the
  // depth only under a limit: an unused one reads as its default, as the
  // command's own writing reads back, so that a command equals itself after a
  // write and a read.
  const bool limit_used = add_files_from_folders_ && limit_depth;
  // The depth must be in place before set_limit_folder_depth() looks at it. With a limit in use, a
  // depth of 3 stays 3 and a missing depth goes from 0 to 1; without one, a stored 3 becomes 0.
  max_folder_depth_ = limit_used ? depth_read : 0;
  // A depth limit without a usable depth would otherwise mean no limit at all.
  set_limit_folder_depth(limit_used);

  show_using_default_rules_ = optional_bool(object, "showUsingDefaultRules", true);
  if (!show_using_default_rules_) {
    if (const auto *rule = optional(object, "showRule")) {
      show_rule_ = show_rule_from_name(item_part_json::as_string(*rule));
    } else {
      const bool files = optional_bool(object, "showIfFilesSelected", false);
      const bool folders = optional_bool(object, "showIfFoldersSelected", false);
      // Equal flags, both true or both false, say nothing about the kind of item, so any item will
      // do; otherwise the one that is true picks the rule.
      show_rule_ = files == folders ? AtLeastOneItem : (files ? AtLeastOneFile : AtLeastOneFolder);
    }
  }

  file_filter_enabled_ = optional_bool(object, "fileFilterEnabled", false);
  // The preset id is read only after a true result, which proves that "fileFilter" is present and
  // an object, as at() and as_object() need. A filter without a pattern thus loses its id as well.
  if (read_filter(object, "fileFilter", file_filter_))
    file_filter_preset_uuid_ =
        optional_text(object.at("fileFilter").as_object(), "fileFilterPresetUuid");
  folder_filter_enabled_ = optional_bool(object, "folderFilterEnabled", false);
  read_filter(object, "folderFilter", folder_filter_);
  // Said only of a command that could be read as a whole.
  if (skipped) {
    // The prefix tells the two lists apart, as parts_from_json() knows only positions: the result
    // reads like "fileParts" part 2 is of the unknown "item-type" "x".
    for (const std::string &part : skipped_file_parts)
      skipped->push_back("\"fileParts\" " + part);
    for (const std::string &part : skipped_folder_parts)
      skipped->push_back("\"folderParts\" " + part);
  }
}

// A hand-written copy constructor default-constructs any base it does not name, so both are
// listed. The base copy brings the names and the stored-version link, and assign() then fills in
// the settings; called from a constructor, it is this class's own version that runs.
PelorinCommand::PelorinCommand(const PelorinCommand &other)
    : NVCommandBase(other), FolderContentsSource(other),
      file_parts_(std::make_shared<ItemPartsList>()),
      folder_parts_(std::make_shared<ItemPartsList>()) {
  assign(other);
}

PelorinCommand &PelorinCommand::operator=(const PelorinCommand &other) {
  if (this != &other) {
    // assign() covers the settings only, so the names, the menu flag and the stored-version link
    // have to come from the base operator.
    NVCommandBase::operator=(other);
    assign(other);
  }
  return *this;
}

PelorinCommand::~PelorinCommand() = default;

std::shared_ptr<NVCommandBase> PelorinCommand::clone() const {
  return std::make_shared<PelorinCommand>(*this);
}

void PelorinCommand::assign(const NVCommandBase &base) {
  const auto *other = dynamic_cast<const PelorinCommand *>(&base);
  // A command of another class gives a null cast and is ignored without an error, leaving this
  // command unchanged.
  if (other == nullptr || other == this) return;
  // New lists: the parts editor may hold the old ones, and the two commands
  // must never share parts.
  file_parts_ = std::make_shared<ItemPartsList>(*other->file_parts_);
  folder_parts_ = std::make_shared<ItemPartsList>(*other->folder_parts_);
  separator_ = other->separator_;
  start_text_ = other->start_text_;
  end_text_ = other->end_text_;
  folders_same_as_files_ = other->folders_same_as_files_;
  no_start_end_text_if_one_item_ = other->no_start_end_text_if_one_item_;
  sort_order_ = other->sort_order_;
  add_files_from_folders_ = other->add_files_from_folders_;
  limit_folder_depth_ = other->limit_folder_depth_;
  max_folder_depth_ = other->max_folder_depth_;
  show_using_default_rules_ = other->show_using_default_rules_;
  show_rule_ = other->show_rule_;
  file_filter_enabled_ = other->file_filter_enabled_;
  file_filter_preset_uuid_ = other->file_filter_preset_uuid_;
  file_filter_ = other->file_filter_;
  folder_filter_enabled_ = other->folder_filter_enabled_;
  folder_filter_ = other->folder_filter_;
}

json::object PelorinCommand::to_json() const {
  json::object object;
  write_json(object);
  object["separator"] = text_value(separator_);
  object["startText"] = text_value(start_text_);
  object["endText"] = text_value(end_text_);
  const char *sort = sort_name(sort_order_);
  // Throwing here keeps a value outside the table from reaching the file, where it would read back
  // as some other order.
  if (sort == nullptr) throw std::runtime_error("Unknown PelorinCommand::Sort value");
  object["sortOrder"] = sort;
  object["noStartEndTextIfOneItem"] = no_start_end_text_if_one_item_;
  parts_to_json(object, "fileParts", *file_parts_);
  if (!folders_same_as_files_) parts_to_json(object, "folderParts", *folder_parts_);
  object["addFilesFromFolders"] = add_files_from_folders_;
  // Mirrors the constructor: with listing on and a limit of 3 both keys are written; with listing
  // off neither is, and they read back as no limit and depth 0.
  if (add_files_from_folders_) {
    object["limitFolderDepth"] = limit_folder_depth_;
    if (limit_folder_depth_) object["maxFolderDepth"] = max_folder_depth_;
  }
  object["showUsingDefaultRules"] = show_using_default_rules_;
  if (!show_using_default_rules_) {
    const char *rule = show_rule_name(show_rule_);
    if (rule == nullptr) throw std::runtime_error("Unknown ShowRule value");
    object["showRule"] = rule;
    // The two flags restate the rule in the coarser form that the constructor accepts when
    // "showRule" is absent. ExactlyOneFolder gives files false and folders true, which alone would
    // read as AtLeastOneFolder; MoreThanOneItem sets both, which would read as AtLeastOneItem.
    const bool files_only = show_rule_ == AtLeastOneFile || show_rule_ == ExactlyOneFile;
    const bool folders_only = show_rule_ == AtLeastOneFolder || show_rule_ == ExactlyOneFolder;
    object["showIfFilesSelected"] = !folders_only;
    object["showIfFoldersSelected"] = !files_only;
  }
  // The enabled flag is kept as the user set it, also for a pattern that does
  // not compile: dropping it would silently widen what the command takes.
  if (file_filter_enabled_ || !file_filter_.is_empty())
    object["fileFilterEnabled"] = file_filter_enabled_;
  if (!file_filter_.is_empty()) {
    json::object filter = file_filter_.to_json();
    // The id is stored inside the filter object, so it reaches the file only together with a
    // pattern, just as the constructor reads it.
    if (!file_filter_preset_uuid_.empty())
      filter["fileFilterPresetUuid"] = text_value(file_filter_preset_uuid_);
    object["fileFilter"] = std::move(filter);
  }
  // An absent flag reads as false, so the key can be left out only when the filter is both off and
  // empty.
  if (folder_filter_enabled_ || !folder_filter_.is_empty())
    object["folderFilterEnabled"] = folder_filter_enabled_;
  if (!folder_filter_.is_empty()) object["folderFilter"] = folder_filter_.to_json();
  return object;
}

// Parts are compared by content, because every command has lists of its own and their pointers
// would always differ. Settings that currently have no effect count too: two commands on the
// default rules still differ when their show rules do. Names are left out, and equals() adds them.
bool PelorinCommand::same_settings(const PelorinCommand &other) const {
  return file_parts_->equals(*other.file_parts_) && folder_parts_->equals(*other.folder_parts_) &&
         separator_ == other.separator_ && start_text_ == other.start_text_ &&
         end_text_ == other.end_text_ && sort_order_ == other.sort_order_ &&
         folders_same_as_files_ == other.folders_same_as_files_ &&
         no_start_end_text_if_one_item_ == other.no_start_end_text_if_one_item_ &&
         add_files_from_folders_ == other.add_files_from_folders_ &&
         limit_folder_depth_ == other.limit_folder_depth_ &&
         max_folder_depth_ == other.max_folder_depth_ &&
         show_using_default_rules_ == other.show_using_default_rules_ &&
         show_rule_ == other.show_rule_ && file_filter_enabled_ == other.file_filter_enabled_ &&
         file_filter_preset_uuid_ == other.file_filter_preset_uuid_ &&
         file_filter_ == other.file_filter_ &&
         folder_filter_enabled_ == other.folder_filter_enabled_ &&
         folder_filter_ == other.folder_filter_;
}

bool PelorinCommand::equals(const NVCommandBase &base) const {
  const auto *other = dynamic_cast<const PelorinCommand *>(&base);
  // The null test has to stand before same_settings(), which takes a reference.
  return NVCommandBase::equals(base) && other != nullptr && same_settings(*other);
}

bool PelorinCommand::differs_from_original() const {
  // Without a stored version the cast yields null and the answer is false, so false alone does not
  // mean that the command has been saved.
  const auto *stored = dynamic_cast<const PelorinCommand *>(original().get());
  return stored != nullptr && !same_settings(*stored);
}

void PelorinCommand::parts_to_json(json::object &object, std::string_view key,
                                   const ItemPartsList &parts) {
  json::array array;
  array.reserve(parts.size());
  for (const auto &part : parts) {
    json::object element = part->to_json();
    const char *type = ItemPartBase::type_name(part->type());
    // A part without a type name stops the whole write, since parts_from_json() could not tell
    // which class to create for it.
    if (type == nullptr)
      throw std::runtime_error("Unknown ItemPartBase::Type " +
                               std::to_string(static_cast<int>(part->type())));
    element["item-type"] = type;
    array.emplace_back(std::move(element));
  }
  object[key] = std::move(array);
}

// Appends without clearing, so the caller passes an empty list. A wrong structure throws, whereas
// an unknown type drops only its own element: of three parts with an unknown second one, the first
// and third are kept in order and the message names part 2, counted from 1.
void PelorinCommand::parts_from_json(const json::value &value, ItemPartsList &parts,
                                     std::vector<std::string> *skipped) {
  if (!value.is_array()) throw std::runtime_error("JSON value not an array");
  const auto &array = value.as_array();
  for (std::size_t index = 0; index < array.size(); ++index) {
    const auto &element = array[index];
    if (!element.is_object()) throw std::runtime_error("JSON value not an object");
    const auto &object = element.as_object();
    const std::string type_name = item_part_json::as_string(required(object, "item-type"));
    const auto type = ItemPartBase::type_from_name(type_name);
    if (!type) {
      // A part type this version does not know.
      if (skipped)
        skipped->push_back("part " + std::to_string(index + 1) +
                           " is of the unknown \"item-type\" \"" + type_name + "\"");
      continue;
    }
    parts.push_back(std::shared_ptr<ItemPartBase>(ItemPartFactory::create(*type, object)));
  }
}

const char *PelorinCommand::sort_name(Sort sort) {
  return item_part_json::enum_name(sort_table, sort);
}

// An unknown name falls back to the selection order instead of throwing, so the rest of the
// command stays readable.
PelorinCommand::Sort PelorinCommand::sort_from_name(std::string_view name) {
  return static_cast<Sort>(item_part_json::enum_value(sort_table, name).value_or(AsSelected));
}

const char *PelorinCommand::show_rule_name(ShowRule rule) {
  return item_part_json::enum_name(show_rule_table, rule);
}

ShowRule PelorinCommand::show_rule_from_name(std::string_view name) {
  return static_cast<ShowRule>(
      item_part_json::enum_value(show_rule_table, name).value_or(AtLeastOneItem));
}

// Zero means no limit to the caller, so an active limit must never yield it. Limit off with depth
// 5 gives 0, limit on with 5 gives 5, and limit on with 0 or -2 gives 1.
std::int32_t PelorinCommand::effective_folder_depth() const {
  if (!limit_folder_depth_) return 0;
  return max_folder_depth_ > 0 ? max_folder_depth_ : 1;
}

// Switching the limit off keeps the depth, so a depth of 4 is back when the limit is switched on
// again.
void PelorinCommand::set_limit_folder_depth(bool value) {
  limit_folder_depth_ = value;
  if (value && max_folder_depth_ <= 0) max_folder_depth_ = 1;
}

// The rule is kept even while the default rules apply. It is not written to JSON then, but
// same_settings() still compares it.
void PelorinCommand::set_show_rule(bool use_default_rules, ShowRule rule) {
  show_using_default_rules_ = use_default_rules;
  show_rule_ = rule;
}

// Stores the three values as given, without checking that they fit together; to_json() decides
// which of them reach the file.
void PelorinCommand::set_file_filter(bool enabled, std::u16string preset_uuid,
                                     const ItemFilter &filter) {
  file_filter_enabled_ = enabled;
  file_filter_preset_uuid_ = std::move(preset_uuid);
  file_filter_ = filter;
}

// Folder filters carry no preset id, which is why the constructor can ignore the result of
// read_filter() for them.
void PelorinCommand::set_folder_filter(bool enabled, const ItemFilter &filter) {
  folder_filter_enabled_ = enabled;
  folder_filter_ = filter;
}
