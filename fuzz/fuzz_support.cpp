// Shared pieces of the fuzz targets.
#include "fuzz_support.h"

#include "commands/nv_config.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

// The static local makes the lambda run on the first call alone, so a target can call this for
// every input.
void install_fuzz_config() {
  static const bool installed = [] {
    NVConfigTest::install(u"Z:\\nonexistent\\fuzz\\app", u"Z:\\nonexistent\\fuzz\\user");
    return true;
  }();
  (void)installed;
}

// With the error code passed in, malformed text comes back as an error instead of an exception.
std::optional<boost::json::value> parse_input(const std::uint8_t *data, std::size_t size) {
  boost::system::error_code ec;
  auto value = boost::json::parse(std::string_view(reinterpret_cast<const char *>(data), size), ec);
  if (ec) return std::nullopt;
  return value;
}

// Comparing text also catches object members that changed order.
void check_stable(const boost::json::value &first, const boost::json::value &second) {
  const std::string a = boost::json::serialize(first);
  const std::string b = boost::json::serialize(second);
  if (a != b) {
    std::fprintf(stderr, "not stable:\n%s\n%s\n", a.c_str(), b.c_str());
    std::abort();
  }
}
