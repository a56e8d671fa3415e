// The checksum part: a file's digest (MD5, SHA-1, SHA-256, SHA-512, CRC32 or xxHash64) in
// hexadecimal.
#pragma once

#include "core/file_checksum.h"
#include "core/item_part.h"

#include <string>
#include <vector>

class ItemPartChecksum final : public ItemPartBase {
public:
  using ChecksumType = ::ChecksumType;

  ItemPartChecksum() = default;
  explicit ItemPartChecksum(const boost::json::object &json);
  ItemPartChecksum(const ItemPartChecksum &) = default;
  ItemPartChecksum &operator=(const ItemPartChecksum &) = default;
  bool operator==(const ItemPartChecksum &other) const;

  boost::json::object to_json() const override;
  Type type() const override { return Checksum; }
  std::unique_ptr<ItemPartBase> clone() const override;
  void generate(GenerateContext &context, NVItemBase &item, int depth) const override;
  void assign(const ItemPartBase &other) override;
  bool equals(const ItemPartBase &other) const override;

  ChecksumType checksum_type() const { return checksum_type_; }
  void set_checksum_type(ChecksumType type) { checksum_type_ = type; }
  bool uppercase() const { return uppercase_; }
  void set_uppercase(bool uppercase) { uppercase_ = uppercase; }

  // Table lookups: empty text and 0 for a type outside the table.
  static std::u16string display_name(ChecksumType type);
  static int hex_length(ChecksumType type);
  // The six types in table order.
  static const std::vector<ChecksumType> &all_types();
  static ChecksumType checksum_type_from_string(std::string_view name);
  static std::string checksum_type_to_string(ChecksumType type);

private:
  ChecksumType checksum_type_ = static_cast<ChecksumType>(0);
  bool uppercase_ = false;
};
