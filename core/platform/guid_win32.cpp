// GUIDs from COM.
#include "core/platform/guid.h"

#include "core/platform/guid_format.h"

#include <windows.h>

#include <objbase.h>

#include <stdexcept>

namespace platform {

// COM fills the GUID, and a failure throws before anything is formatted; Data4 is copied because
// format_guid takes a std::array.
std::u16string new_guid_text() {
  GUID guid{};
  if (FAILED(CoCreateGuid(&guid))) throw std::runtime_error("CoCreateGuid() failed");
  std::array<std::uint8_t, 8> data4{};
  for (int i = 0; i < 8; ++i)
    data4[i] = guid.Data4[i];
  return detail::format_guid(guid.Data1, guid.Data2, guid.Data3, data4);
}

} // namespace platform
