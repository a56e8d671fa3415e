// The required-key lookup shared by the JSON readers.
#include "core/json_util.h"

#include <stdexcept>
#include <string>

// Looks a key up and hands back a pointer into the caller's object, not a copy, so it must not
// outlive that member.
const boost::json::value *find_json_value(const boost::json::object &object, std::string_view key,
                                          bool required) {
  if (const boost::json::value *value = object.if_contains(key)) return value;
  if (required) throw std::runtime_error("Missing key in JSON: " + std::string(key));
  return nullptr;
}
