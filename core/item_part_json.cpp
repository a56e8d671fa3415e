// JSON reading and writing helpers shared by the item-part readers.
#include "core/item_part_json.h"

#include "core/json_util.h"
#include "core/text_conversion.h"

namespace item_part_json {

const boost::json::value &required(const boost::json::object &json, std::string_view key) {
  return *find_json_value(json, key, true);
}

const boost::json::value *optional(const boost::json::object &json, std::string_view key) {
  return find_json_value(json, key, false);
}

std::string as_string(const boost::json::value &value) {
  const boost::json::string &text = value.as_string();
  return std::string(text.data(), text.size());
}

std::u16string as_text(const boost::json::value &value) {
  // The conversion stops at the first NUL, as every text setting does.
  return utf8_to_wstring(as_string(value));
}

bool as_bool(const boost::json::value &value) {
  return value.as_bool();
}

// to_number refuses fractions, negatives for unsigned targets and values out of range with a
// system error naming the failed conversion, while accepting a double such as 5.0.
std::uint64_t as_uint64(const boost::json::value &value) {
  return value.to_number<std::uint64_t>();
}

std::uint32_t as_uint32(const boost::json::value &value) {
  return value.to_number<std::uint32_t>();
}

std::int32_t as_int32(const boost::json::value &value) {
  return value.to_number<std::int32_t>();
}

boost::json::string text_value(const std::u16string &text) {
  return boost::json::string(wstring_to_utf8(text));
}

const char *enum_name(std::span<const EnumName> table, int id) {
  for (const auto &row : table)
    if (row.id == id) return row.name;
  return nullptr;
}

std::optional<int> enum_value(std::span<const EnumName> table, std::string_view name) {
  for (const auto &row : table)
    if (name == row.name) return row.id;
  return std::nullopt;
}

} // namespace item_part_json
