// The disk shares of a network server.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

// The names of the server's disk shares (the administrative ones included;
// not IPC, printers or devices), in the order the server gives them. Nothing
// when the server cannot be asked. The stand-in knows no servers.
std::optional<std::vector<std::u16string>> list_disk_shares(const std::u16string &server_name);

} // namespace platform
