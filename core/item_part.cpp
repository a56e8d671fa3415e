// Item-part type table, factory and part lists.
#include "core/item_part.h"

#include "core/item_part_auto_number.h"
#include "core/item_part_checksum.h"
#include "core/item_part_folder_contents.h"
#include "core/item_part_path.h"
#include "core/item_part_property.h"
#include "core/item_part_size_date.h"
#include "core/item_part_text.h"
#include "core/items.h"
#include "core/pelorin_runner.h"
#include "core/text_conversion.h"

#include <iterator>
#include <stdexcept>

namespace {

// Ties each item-part type id to its name and its class, and gives part lists deep copying and
// comparison by value. The table serves lookups in both directions, while make_part turns an id
// into an object, either default-built or read from JSON, so a new type needs an entry in both.
// The GenerateContext methods work on the shared output text: one hands large blocks to a sink,
// the other withdraws a name with broken surrogates.
constexpr ItemPartBase::TypeName type_table[] = {
    {ItemPartBase::Text, "text"},
    {ItemPartBase::Name, "name"},
    {ItemPartBase::Path, "path"},
    {ItemPartBase::Size, "size"},
    {ItemPartBase::Date, "date"},
    {ItemPartBase::Property, "property"},
    {ItemPartBase::AutoNumber, "auto-number"},
    {ItemPartBase::FolderFiles, "folder-files"},
    {ItemPartBase::FolderSubfolders, "folder-subfolders"},
    {ItemPartBase::Checksum, "checksum"},
};

[[noreturn]] void throw_invalid_type() {
  throw std::runtime_error("ItemPartFactory::create(): Invalid type");
}

// One switch for both factory forms, so the id-to-class mapping exists only once.
template <typename... Args> std::unique_ptr<ItemPartBase> make_part(int type, const Args &...args) {
  switch (type) {
  case ItemPartBase::Text:
    return std::make_unique<ItemPartText>(args...);
  case ItemPartBase::Name:
    return std::make_unique<ItemPartName>(args...);
  case ItemPartBase::Path:
    return std::make_unique<ItemPartPath>(args...);
  case ItemPartBase::Size:
    return std::make_unique<ItemPartSize>(args...);
  case ItemPartBase::Date:
    return std::make_unique<ItemPartDate>(args...);
  case ItemPartBase::Property:
    return std::make_unique<ItemPartProperty>(args...);
  case ItemPartBase::AutoNumber:
    return std::make_unique<ItemPartAutoNumber>(args...);
  case ItemPartBase::FolderFiles:
    return std::make_unique<ItemPartFolderFiles>(args...);
  case ItemPartBase::FolderSubfolders:
    return std::make_unique<ItemPartFolderSubfolders>(args...);
  case ItemPartBase::Checksum:
    return std::make_unique<ItemPartChecksum>(args...);
  default:
    throw_invalid_type();
  }
}

} // namespace

void GenerateContext::offer_output() {
  // Large enough that a sink's call costs little beside the text.
  constexpr std::size_t block = 64 * 1024;
  // Without a sink the whole text stays in output. The size check also guarantees that output[end
  // - 1] exists.
  if (!sink || output.size() < block) return;
  std::size_t end = output.size();
  // A high surrogate at the end waits for its low half, so a pair is not split between two sink
  // calls: of 65536 units, 65535 go out and one stays.
  if (is_high_surrogate(output[end - 1])) --end;
  (*sink)(std::u16string_view(output).substr(0, end));
  // Offsets into output taken before this erase no longer hold, including a start meant for
  // keep_shown_names.
  output.erase(0, end);
}

// Tests only the text from start on, which must not lie past the end of output. On false that text
// is gone again and what preceded it remains.
bool GenerateContext::keep_shown_names(std::size_t start, const NVItemBase &item) {
  if (!has_unpaired_surrogate(std::u16string_view(output).substr(start))) return true;
  output.resize(start);
  if (runner) runner->unread(PelorinRunner::Unread::Name, item.full_path(), {});
  return false;
}

const char *ItemPartBase::type_name(int type) {
  for (const auto &row : type_table)
    if (row.id == type) return row.name;
  // An unknown id gives null here, whereas create() throws for it.
  return nullptr;
}

std::optional<ItemPartBase::Type> ItemPartBase::type_from_name(std::string_view name) {
  for (const auto &row : type_table)
    if (name == row.name) return static_cast<Type>(row.id);
  return std::nullopt;
}

std::unique_ptr<ItemPartBase> ItemPartFactory::create(int type) {
  return make_part(type);
}

std::unique_ptr<ItemPartBase> ItemPartFactory::create(int type, const boost::json::object &json) {
  return make_part(type, json);
}

// Clones each part, so changing one list leaves the other alone; null entries keep their
// positions.
ItemPartsList::ItemPartsList(const ItemPartsList &other) {
  for (const auto &part : other)
    push_back(part ? std::shared_ptr<ItemPartBase>(part->clone()) : nullptr);
}

ItemPartsList &ItemPartsList::operator=(const ItemPartsList &other) {
  if (this != &other) {
    // Cloning comes first: if it throws, this list is still unchanged.
    ItemPartsList copy(other);
    swap(copy);
  }
  return *this;
}

bool ItemPartsList::equals(const ItemPartsList &other) const {
  auto a = begin();
  auto b = other.begin();
  for (; a != end() && b != other.end(); ++a, ++b) {
    // The same object, or null on both sides, counts as equal without a deeper comparison.
    if (*a == *b) continue;
    if (!*a || !*b || !(*a)->equals(**b)) return false;
  }
  // Lists of two and one parts leave the loop after one pair, and only one iterator is at its end:
  // not equal.
  return a == end() && b == other.end();
}
