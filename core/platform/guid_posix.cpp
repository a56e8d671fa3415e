// Stand-in GUIDs: random (version 4) ids from the system's random source.
#include "core/platform/guid.h"

#include "core/platform/guid_format.h"

#include <fstream>
#include <stdexcept>

namespace platform {

// Reads sixteen random bytes, stamps the version and variant bits and joins the bytes high byte
// first, so the text shows them in the order read.
std::u16string new_guid_text() {
  std::array<std::uint8_t, 16> bytes{};
  std::ifstream random("/dev/urandom", std::ios::binary);
  // A device that did not open fails here too, as does a short read.
  if (!random.read(reinterpret_cast<char *>(bytes.data()), bytes.size()))
    throw std::runtime_error("CoCreateGuid() failed");
  // The low four bits stay random: 0xAB becomes 0x4B, so the third group starts with 4.
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40); // version 4
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
  const std::uint32_t data1 = (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
                              (std::uint32_t{bytes[2]} << 8) | bytes[3];
  const auto data2 = static_cast<std::uint16_t>((bytes[4] << 8) | bytes[5]);
  const auto data3 = static_cast<std::uint16_t>((bytes[6] << 8) | bytes[7]);
  std::array<std::uint8_t, 8> data4{};
  for (int i = 0; i < 8; ++i)
    data4[i] = bytes[8 + i];
  return detail::format_guid(data1, data2, data3, data4);
}

} // namespace platform
