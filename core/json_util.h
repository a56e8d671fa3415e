// The lookup of a JSON member behind every "Missing key in JSON: " error.
#pragma once

#include <boost/json.hpp>

#include <string_view>

// The member's value, or null when the key is missing and not required.
// A missing required key raises std::runtime_error "Missing key in JSON: <key>".
const boost::json::value *find_json_value(const boost::json::object &object, std::string_view key,
                                          bool required);
