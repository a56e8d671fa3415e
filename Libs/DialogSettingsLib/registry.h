// Per-user DWORD settings of one product below HKEY_CURRENT_USER.
#pragma once

#include <cstdint>
#include <string>

class Registry {
public:
  // Throws std::invalid_argument for an empty product name.
  explicit Registry(std::u16string product_name);

  // A value reference is a value name, or "subkey\\...\\name": the text after
  // the last backslash names the value, the text before it is a subkey.
  // Returns the key path below HKEY_CURRENT_USER and stores the value name.
  std::u16string key_path(const std::u16string &value_spec, std::u16string &value_name) const;

  // True when a REG_DWORD value was read; otherwise `value` keeps what the
  // caller put there, so callers set their default first.
  bool get_dword(const std::u16string &value_spec, std::uint32_t &value) const;

  // Creates the key when needed; true when the value was written.
  bool set_dword(const std::u16string &value_spec, std::uint32_t value) const;

  static constexpr const char16_t *base_key = u"SOFTWARE\\Norvale Software\\";

private:
  std::u16string product_name_;
};
