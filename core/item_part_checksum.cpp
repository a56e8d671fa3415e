// The checksum part and the checksum-type table.
#include "core/item_part_checksum.h"

#include "core/item_part_json.h"
#include "core/items.h"
#include "core/pelorin_runner.h"

#include <stdexcept>

namespace json = item_part_json;

namespace {

// Writes a file's digest as hexadecimal text, taking it from the item when it is already there and
// otherwise hashing the file and storing the result on the item. One table ties each checksum type
// to its JSON name, display name and text length, and the lookups, the JSON reading and writing
// and the list of types all draw on it. A type outside the table gives an empty or zero display
// lookup, but an exception in the JSON conversions.
struct ChecksumRow {
  ItemPartChecksum::ChecksumType type;
  const char *json_name;
  const char16_t *display_name;
  int hex_length;
};

// The JSON names are both written and matched on reading, so renaming one makes part lists saved
// with the old name fail to load. Lengths are two digits per digest byte: SHA-256 has 32 bytes,
// hence 64.
constexpr ChecksumRow checksum_rows[] = {
    {ChecksumType::MD5, "md5", u"MD5", 32},
    {ChecksumType::SHA1, "sha1", u"SHA-1", 40},
    {ChecksumType::SHA256, "sha256", u"SHA-256", 64},
    {ChecksumType::SHA512, "sha512", u"SHA-512", 128},
    {ChecksumType::CRC32, "crc32", u"CRC32", 8},
    {ChecksumType::XXHash64, "xxhash64", u"xxHash64", 16},
};

const ChecksumRow *find_row(ItemPartChecksum::ChecksumType type) {
  for (const auto &row : checksum_rows)
    if (row.type == type) return &row;
  return nullptr;
}

} // namespace

ItemPartChecksum::ItemPartChecksum(const boost::json::object &json)
    : checksum_type_(
          checksum_type_from_string(json::as_string(json::required(json, "checksum-type")))) {
  if (const auto *value = json::optional(json, "uppercase")) uppercase_ = json::as_bool(*value);
}

bool ItemPartChecksum::operator==(const ItemPartChecksum &other) const {
  return checksum_type_ == other.checksum_type_ && uppercase_ == other.uppercase_;
}

boost::json::object ItemPartChecksum::to_json() const {
  boost::json::object out;
  out["checksum-type"] = checksum_type_to_string(checksum_type_);
  out["uppercase"] = uppercase_;
  return out;
}

std::unique_ptr<ItemPartBase> ItemPartChecksum::clone() const {
  return std::make_unique<ItemPartChecksum>(*this);
}

void ItemPartChecksum::generate(GenerateContext &context, NVItemBase &item, int) const {
  // A folder adds nothing to the text and is not reported as unread.
  if (item.is_folder()) return;
  std::u16string digest = item.get_checksum(checksum_type_);
  if (digest.empty()) {
    const std::u16string path = item.full_path();
    std::string failure;
    // The run's abort test stops the hashing as it stops the digests
    // computed ahead; a digest given up so is no file that could not be read.
    bool stopped = false;
    ChecksumAbort abort;
    // The assignment inside the return is intended: it passes the answer on to the hashing and
    // keeps the last one for the check below. Without a runner the abort test stays empty.
    if (context.runner) abort = [&] { return stopped = context.runner->aborted(); };
    digest = compute_file_checksum(path, checksum_type_, abort, &failure);
    // A failed digest is not cached, so a later part or run tries again; the
    // text keeps its empty place and the runner hears why.
    if (!digest.empty())
      item.set_checksum(checksum_type_, digest);
    else if (context.runner && !stopped)
      context.runner->unread(PelorinRunner::Unread::Checksum, path, failure);
  }
  // Case is changed only in this local copy, after the digest was stored, so parts with either
  // setting can share the stored text. Digits stay as they are: 3fa9 becomes 3FA9.
  if (uppercase_)
    for (auto &unit : digest)
      if (unit >= u'a' && unit <= u'f') unit = static_cast<char16_t>(unit - u'a' + u'A');
  context.append(digest);
}

void ItemPartChecksum::assign(const ItemPartBase &other) {
  assign_same(*this, other);
}

bool ItemPartChecksum::equals(const ItemPartBase &other) const {
  return equals_same(*this, other);
}

std::u16string ItemPartChecksum::display_name(ChecksumType type) {
  const ChecksumRow *row = find_row(type);
  return row ? std::u16string(row->display_name) : std::u16string();
}

int ItemPartChecksum::hex_length(ChecksumType type) {
  const ChecksumRow *row = find_row(type);
  return row ? row->hex_length : 0;
}

const std::vector<ItemPartChecksum::ChecksumType> &ItemPartChecksum::all_types() {
  // Built from the table on the first call; later calls return the same vector.
  static const std::vector<ChecksumType> types = [] {
    std::vector<ChecksumType> list;
    for (const auto &row : checksum_rows)
      list.push_back(row.type);
    return list;
  }();
  return types;
}

// The match is exact, case included: "md5" is found, "MD5" throws.
ItemPartChecksum::ChecksumType ItemPartChecksum::checksum_type_from_string(std::string_view name) {
  for (const auto &row : checksum_rows)
    if (name == row.json_name) return row.type;
  throw std::runtime_error("Unknown ItemPartChecksum::ChecksumType string");
}

std::string ItemPartChecksum::checksum_type_to_string(ChecksumType type) {
  if (const ChecksumRow *row = find_row(type)) return row->json_name;
  throw std::runtime_error("Unknown ItemPartChecksum::ChecksumType value");
}
