// JSON reading and writing helpers shared by the item-part readers.
#pragma once

#include <boost/json.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace item_part_json {

// The value under a required key; throws "Missing key in JSON: <key>" when
// absent.
const boost::json::value &required(const boost::json::object &json, std::string_view key);
// The value under an optional key, or null when absent.
const boost::json::value *optional(const boost::json::object &json, std::string_view key);

// Typed reads; a value of the wrong kind throws Boost.JSON's conversion error
// (a system error).
std::string as_string(const boost::json::value &value);
// A UTF-8 string as wide text, cut at its first NUL.
std::u16string as_text(const boost::json::value &value);
bool as_bool(const boost::json::value &value);
// Whole numbers; 5.0 is accepted, while 5.5, negatives and out-of-range values
// are refused.
std::uint64_t as_uint64(const boost::json::value &value);
std::uint32_t as_uint32(const boost::json::value &value);
std::int32_t as_int32(const boost::json::value &value);

// The UTF-8 form of a wide text setting.
boost::json::string text_value(const std::u16string &text);

// One row of an enumeration's constant {id, JSON name} table.
struct EnumName {
  int id;
  const char *name;
};

// Lookups walk the table from its first row; names compare exactly.
const char *enum_name(std::span<const EnumName> table, int id);
std::optional<int> enum_value(std::span<const EnumName> table, std::string_view name);

} // namespace item_part_json
