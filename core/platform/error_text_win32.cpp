// The thread's last error and the system's message text for a code.
#include "core/platform/error_text.h"

#include <windows.h>

#include "core/platform/win32_text.h"
#include "core/text_conversion.h"

namespace platform {

std::uint32_t last_error_code() {
  return GetLastError();
}

void set_last_error_code(std::uint32_t code) {
  SetLastError(code);
}

std::string system_error_text(std::uint32_t code) {
  // The wide text converted to UTF-8: the ANSI form garbles on systems whose
  // code page is not the message's.
  wchar_t buffer[1024] = {};
  DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                code, 0, buffer, 1024, nullptr);
  if (length == 0) return {};
  // System texts end with a line break, which has no place inside our one-line
  // messages.
  while (length > 0 && (buffer[length - 1] == L'\r' || buffer[length - 1] == L'\n'))
    --length;
  return utf8_encode(from_wide(buffer, length));
}

std::string error_reason(std::uint32_t code) {
  std::string text = system_error_text(code);
  // A message ends with a full stop; ours add their own punctuation.
  while (!text.empty() && (text.back() == '.' || text.back() == ' '))
    text.pop_back();
  return text.empty() ? "error " + std::to_string(code) : text;
}

} // namespace platform
