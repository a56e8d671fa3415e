// The disk shares of a server through NetShareEnum.
#include "core/platform/network_shares.h"

#include "core/platform/win32_text.h"

#include <windows.h>
// After windows.h, which it needs.
#include <lm.h>

namespace platform {

std::optional<std::vector<std::u16string>> list_disk_shares(const std::u16string &server_name) {
  std::u16string server = server_name;
  LPBYTE buffer = nullptr;
  DWORD read = 0;
  DWORD total = 0;
  DWORD resume = 0;
  const NET_API_STATUS status = NetShareEnum(as_wide(server.data()), 1, &buffer,
                                             MAX_PREFERRED_LENGTH, &read, &total, &resume);
  if (status != NERR_Success && status != ERROR_MORE_DATA) {
    if (buffer) NetApiBufferFree(buffer);
    return std::nullopt;
  }
  std::vector<std::u16string> shares;
  const auto *entries = reinterpret_cast<const SHARE_INFO_1 *>(buffer);
  for (DWORD i = 0; entries && i < read; ++i)
    // The low byte is the share's kind: 0 is a disk tree, including the
    // special ($) and temporary disk shares.
    if ((entries[i].shi1_type & 0xFF) == STYPE_DISKTREE)
      shares.push_back(from_wide(entries[i].shi1_netname));
  if (buffer) NetApiBufferFree(buffer);
  return shares;
}

} // namespace platform
