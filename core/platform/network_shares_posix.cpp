// The stand-in has no network: no server can be asked for its shares.
#include "core/platform/network_shares.h"

namespace platform {

std::optional<std::vector<std::u16string>> list_disk_shares(const std::u16string &) {
  return std::nullopt;
}

} // namespace platform
