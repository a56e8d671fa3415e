// What the fuzz targets share: a configuration that points nowhere, and checks
// that stop the run when a reader breaks its promises.
#pragma once

#include <boost/json.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>

// Installs, once, a configuration whose folders do not exist, so that no
// reader finds or touches a real data file.
void install_fuzz_config();

// The input as JSON, or nothing when it does not parse (the readers' callers
// report that themselves).
std::optional<boost::json::value> parse_input(const std::uint8_t *data, std::size_t size);

// Writing what was read and reading it back must give the same text again.
void check_stable(const boost::json::value &first, const boost::json::value &second);
