// A client of the window's request listener, as the extension writes to it:
// one connection, one message, then the connection closes.
#pragma once

#include <string_view>

namespace request_client {

// False when the listener could not be reached or took not all the bytes.
bool send(std::string_view message);

} // namespace request_client
