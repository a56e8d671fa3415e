// The console on Windows.
#include "core/platform/console.h"

#include "core/text_conversion.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>

namespace platform {

ConsoleSession::ConsoleSession()
    : input_code_page_(GetConsoleCP()), output_code_page_(GetConsoleOutputCP()) {
  SetConsoleOutputCP(CP_UTF8);
  // Binary: the C runtime's text mode would turn a CR LF already in the text
  // into CR CR LF, so line ends are translated before the bytes get here.
  _setmode(_fileno(stdout), _O_BINARY);
}

ConsoleSession::~ConsoleSession() {
  std::fflush(stdout);
  // 0 means there was no console to begin with.
  if (output_code_page_ != 0) SetConsoleOutputCP(output_code_page_);
  if (input_code_page_ != 0) SetConsoleCP(input_code_page_);
}

void set_console_output_ansi() {
  SetConsoleOutputCP(GetACP());
}

void set_console_input_utf8() {
  SetConsoleCP(CP_UTF8);
}

std::u16string path_text_from_bytes(std::string_view bytes) {
  return utf8_decode(bytes);
}

unsigned console_output_code_page() {
  return GetConsoleOutputCP();
}

unsigned ansi_code_page() {
  return GetACP();
}

bool text_output_uses_crlf() {
  return true;
}

std::string to_ansi_code_page(std::u16string_view text) {
  if (text.empty()) return {};
  // The cast is sound: wchar_t and char16_t are both UTF-16 code units here.
  auto wide = reinterpret_cast<const wchar_t *>(text.data());
  const int length = static_cast<int>(text.size());
  const int count = WideCharToMultiByte(CP_ACP, 0, wide, length, nullptr, 0, nullptr, nullptr);
  if (count <= 0) return {};
  std::string bytes(static_cast<size_t>(count), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide, length, bytes.data(), count, nullptr, nullptr);
  return bytes;
}

} // namespace platform
