// The one place where UTF-16 text meets the Win32 API's wide strings.
#pragma once

#if !defined(_WIN32)
#error "win32_text.h is for the Win32 side of the platform layer only"
#endif

#include <string>
#include <string_view>

namespace platform {

// On Windows wchar_t and char16_t are both 16-bit UTF-16 code units with the same
// representation, so the buffers can be viewed as one another without copying.
static_assert(sizeof(wchar_t) == sizeof(char16_t));

inline const wchar_t *as_wide(const std::u16string &text) {
  return reinterpret_cast<const wchar_t *>(text.c_str());
}

inline wchar_t *as_wide(char16_t *text) {
  return reinterpret_cast<wchar_t *>(text);
}

inline std::u16string from_wide(const wchar_t *text) {
  return text ? std::u16string(reinterpret_cast<const char16_t *>(text)) : std::u16string();
}

inline std::u16string from_wide(const wchar_t *text, std::size_t length) {
  return std::u16string(reinterpret_cast<const char16_t *>(text), length);
}

inline std::u16string from_wide(std::wstring_view text) {
  return from_wide(text.data(), text.size());
}

} // namespace platform
