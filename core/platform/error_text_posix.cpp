// POSIX stand-in: errno as the last error; no Windows message texts.
#include "core/platform/error_text.h"

#include <cerrno>
#include <cstring>

namespace platform {

std::uint32_t last_error_code() {
  return static_cast<std::uint32_t>(errno);
}

void set_last_error_code(std::uint32_t code) {
  errno = static_cast<int>(code);
}

std::string system_error_text(std::uint32_t) {
  return {};
}

std::string error_reason(std::uint32_t code) {
  return std::strerror(static_cast<int>(code));
}

} // namespace platform
