// Writes the sixteen bytes of a GUID in its usual text form (shared by both builds).
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace platform::detail {

// Data1 (32 bits), Data2 and Data3 (16 bits each) as numbers, then Data4's
// eight bytes, in lower-case hexadecimal: xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx.
inline std::u16string format_guid(std::uint32_t data1, std::uint16_t data2, std::uint16_t data3,
                                  const std::array<std::uint8_t, 8> &data4) {
  static constexpr char16_t digits[] = u"0123456789abcdef";
  std::u16string text;
  text.reserve(36);
  const auto put = [&](std::uint64_t value, int width) {
    for (int shift = (width - 1) * 4; shift >= 0; shift -= 4)
      text.push_back(digits[(value >> shift) & 0xF]);
  };
  put(data1, 8);
  text.push_back(u'-');
  put(data2, 4);
  text.push_back(u'-');
  put(data3, 4);
  text.push_back(u'-');
  put(data4[0], 2);
  put(data4[1], 2);
  text.push_back(u'-');
  for (int i = 2; i < 8; ++i)
    put(data4[i], 2);
  return text;
}

} // namespace platform::detail
