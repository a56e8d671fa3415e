// The thread's last system error and the system's text for an error code.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// GetLastError() in the windows build; errno in the POSIX stand-in.
std::uint32_t last_error_code();
// Sets the thread's last error (SetLastError / errno), as a failed call would.
void set_last_error_code(std::uint32_t code);

// The system's text for a Windows error code, UTF-8, without its trailing
// line break; empty when the system has none. The POSIX stand-in has no
// Windows texts and always answers empty.
std::string system_error_text(std::uint32_t code);

// A short English reason for a failed call's error code, for messages that
// name what failed: the system's text where it has one, otherwise "error "
// and the code. The POSIX stand-in takes errno values and strerror's texts.
std::string error_reason(std::uint32_t code);

} // namespace platform
