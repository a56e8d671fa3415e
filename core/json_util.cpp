// The required-key lookup shared by the JSON readers.
#include "core/json_util.h"

#include <stdexcept>
#include <string>

const boost::json::value *find_json_value(const boost::json::object &object, const char *key,
                                          bool required) {
  if (const boost::json::value *value = object.if_contains(key)) return value;
  if (required) throw std::runtime_error(std::string("Missing key in JSON: ") + key);
  return nullptr;
}
