// Per-user DWORD settings of one product below HKEY_CURRENT_USER.
#include "Libs/DialogSettingsLib/registry.h"

#include <stdexcept>
#include <utility>

#include <windows.h>

#include "core/platform/win32_handle.h"
#include "core/platform/win32_text.h"
#include "core/text_conversion.h"

using platform::RegKey;

// Reads and writes 32-bit values in a per-product key of the current user's registry. Reading and
// writing both go through key_path, so the same value reference reaches the same key and value
// name either way. Only the product name is kept between calls; each read or write opens the key
// anew.
Registry::Registry(std::u16string product_name) : product_name_(std::move(product_name)) {
  // An empty name would put the values straight into base_key, the parent that products share.
  if (product_name_.empty())
    throw std::invalid_argument("Registry::Registry(): Product name cannot be empty");
}

std::u16string Registry::key_path(const std::u16string &value_spec,
                                  std::u16string &value_name) const {
  std::u16string subkey;
  // Splits at the last backslash: "A\B\C" gives subkey "A\B" and name "C". "Dialogs\" gives an
  // empty name, which the registry takes as the key's default value.
  const auto slash = value_spec.rfind(u'\\');
  if (slash == std::u16string::npos) {
    value_name = value_spec;
  } else {
    subkey = value_spec.substr(0, slash);
    value_name = value_spec.substr(slash + 1);
  }
  std::u16string path = std::u16string(base_key) + product_name_;
  // "\Width" has an empty subkey; skipping it keeps a trailing backslash off the path.
  if (!subkey.empty()) path += u'\\' + subkey;
  return path;
}

bool Registry::get_dword(const std::u16string &value_spec, std::uint32_t &value) const {
  std::u16string name;
  const std::u16string path = key_path(value_spec, name);
  RegKey key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, platform::as_wide(path), 0, KEY_READ, key.put()) !=
      ERROR_SUCCESS)
    return false;
  DWORD type = 0;
  DWORD data = 0;
  DWORD size = sizeof(data);
  const LONG rc = RegQueryValueExW(key.get(), platform::as_wide(name), nullptr, &type,
                                   reinterpret_cast<BYTE *>(&data), &size);
  // Data longer than four bytes already fails the query. The type test is still needed, because a
  // short string can fit in four bytes.
  if (rc != ERROR_SUCCESS || type != REG_DWORD || size != sizeof(data)) return false;
  value = data;
  return true;
}

bool Registry::set_dword(const std::u16string &value_spec, std::uint32_t value) const {
  std::u16string name;
  const std::u16string path = key_path(value_spec, name);
  RegKey key;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, platform::as_wide(path), 0, nullptr,
                      REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, key.put(),
                      nullptr) != ERROR_SUCCESS)
    return false;
  const DWORD data = value;
  return RegSetValueExW(key.get(), platform::as_wide(name), 0, REG_DWORD,
                        reinterpret_cast<const BYTE *>(&data), sizeof(data)) == ERROR_SUCCESS;
}
