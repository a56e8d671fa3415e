// Writes and removes the registry keys that hook the classic menu handler into Explorer.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// The handler's CLSID as registry text: lower-case digits, braces, 38 characters.
std::u16string context_menu_clsid_text();

// One REG_SZ value to write: root key, subkey, value name (empty: the default
// value) and data.
struct RegistryStringRow {
  HKEY root;
  std::u16string subkey;
  std::u16string name;
  std::u16string data;
};

// The six values DllRegisterServer writes, in order. The last one (the
// "Approved" list under HKEY_LOCAL_MACHINE) may fail without failing registration.
std::vector<RegistryStringRow> registration_rows(const std::u16string &module_path);

// What registration needs from the system; tests record and refuse writes.
class RegistrationTarget {
public:
  virtual ~RegistrationTarget() = default;
  // Creates the key and sets the value; false on refusal.
  virtual bool write(const RegistryStringRow &row) = 0;
  // Tells the shell that file associations changed.
  virtual void notify_associations_changed() = 0;
};

// The registry and the shell of this machine.
RegistrationTarget &system_registration_target();

// Writes the rows in order: S_OK, or SELFREG_E_CLASS at the first refused row
// before the last (what was written stays, nothing after it is written and no
// notification is sent). A refused last row is ignored.
HRESULT write_registration(const std::vector<RegistryStringRow> &rows, RegistrationTarget &target);

// Registers the handler for the module at `module_path`. A path of MAX_PATH
// characters or more writes nothing and gives
// HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER) (0x8007007A).
HRESULT register_context_menu_handler(const std::u16string &module_path,
                                      RegistrationTarget &target);

// Removes every value and key registration writes; never fails.
void unregister_context_menu_handler();
