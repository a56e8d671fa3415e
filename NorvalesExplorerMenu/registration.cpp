// DllRegisterServer and DllUnregisterServer, and the rows they write and remove.
#include "NorvalesExplorerMenu/registration.h"

#include <olectl.h>
#include <shlobj.h>

#include <cstdio>

#include "Libs/ExplorerMenuLib/com_object.h"
#include "Libs/ExplorerMenuLib/module_path.h"
#include "NorvalesExplorerMenu/com_server.h"
#include "NorvalesExplorerMenu/dll_main.h"
#include "core/platform/win32_handle.h"
#include "core/platform/win32_text.h"

namespace {

// Registers the context menu handler with File Explorer and removes it again. Registration first
// builds its registry rows as plain data, then writes them in order through a RegistrationTarget,
// while removal calls the registry directly. Both directions share the key names below and the
// CLSID text, so a new row also needs its own deletion in unregister_context_menu_handler.
constexpr char16_t handler_description[] = u"Pelorin Shell Extension";
constexpr char16_t files_handler_key[] = u"*\\shellex\\ContextMenuHandlers\\Pelorin";
constexpr char16_t folders_handler_key[] = u"Directory\\shellex\\ContextMenuHandlers\\Pelorin";
constexpr char16_t approved_key[] =
    u"Software\\Microsoft\\Windows\\CurrentVersion\\Shell Extensions\\Approved";

std::u16string clsid_key() {
  return u"CLSID\\" + context_menu_clsid_text();
}
std::u16string in_proc_server_key() {
  return clsid_key() + u"\\InProcServer32";
}

class SystemRegistrationTarget final : public RegistrationTarget {
public:
  // RegCreateKeyExW opens a key that already exists, so registering again overwrites the old
  // values instead of failing.
  bool write(const RegistryStringRow &row) override {
    platform::RegKey key;
    if (RegCreateKeyExW(row.root, platform::as_wide(row.subkey), 0, nullptr,
                        REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, key.put(),
                        nullptr) != ERROR_SUCCESS)
      return false;
    // REG_SZ data is written with its terminating NUL.
    const auto bytes = static_cast<DWORD>((row.data.size() + 1) * sizeof(char16_t));
    // A null name selects the key's default value. For the data "Apartment" the size passed is (9
    // + 1) * 2 = 20 bytes.
    const LSTATUS status =
        RegSetValueExW(key.get(), row.name.empty() ? nullptr : platform::as_wide(row.name), 0,
                       REG_SZ, reinterpret_cast<const BYTE *>(row.data.c_str()), bytes);
    return status == ERROR_SUCCESS;
  }
  void notify_associations_changed() override {
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
  }
};

} // namespace

std::u16string context_menu_clsid_text() {
  const CLSID &id = clsid_context_menu_root;
  // 32 hex digits, 4 hyphens and 2 braces make 38 characters, and the terminating NUL makes 39.
  char text[39];
  std::snprintf(text, sizeof text, "{%08lx-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}",
                static_cast<unsigned long>(id.Data1), id.Data2, id.Data3, id.Data4[0], id.Data4[1],
                id.Data4[2], id.Data4[3], id.Data4[4], id.Data4[5], id.Data4[6], id.Data4[7]);
  // Copies the 38 characters without the NUL; all are ASCII, so widening each one gives valid
  // UTF-16.
  return std::u16string(text, text + 38);
}

// The "Approved" row must stay last, because write_registration forgives a failed write only at
// the final position.
std::vector<RegistryStringRow> registration_rows(const std::u16string &module_path) {
  const std::u16string clsid = context_menu_clsid_text();
  return {
      {HKEY_CLASSES_ROOT, clsid_key(), u"", handler_description},
      {HKEY_CLASSES_ROOT, in_proc_server_key(), u"", module_path},
      {HKEY_CLASSES_ROOT, in_proc_server_key(), u"ThreadingModel", u"Apartment"},
      {HKEY_CLASSES_ROOT, files_handler_key, u"", clsid},
      {HKEY_CLASSES_ROOT, folders_handler_key, u"", clsid},
      {HKEY_LOCAL_MACHINE, approved_key, clsid, handler_description},
  };
}

RegistrationTarget &system_registration_target() {
  static SystemRegistrationTarget target;
  return target;
}

// Stops at the first failure that counts: if the third of six rows fails, the first two stay
// written and no change is announced.
HRESULT write_registration(const std::vector<RegistryStringRow> &rows, RegistrationTarget &target) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const bool last = i + 1 == rows.size();
    // The "Approved" list may be closed to this user; registration still holds.
    if (!target.write(rows[i]) && !last) return SELFREG_E_CLASS;
  }
  target.notify_associations_changed();
  return S_OK;
}

// The size excludes the terminating NUL, so 259 characters is the longest path accepted; 260 is
// refused before any row is written.
HRESULT register_context_menu_handler(const std::u16string &module_path,
                                      RegistrationTarget &target) {
  // File Explorer cannot be relied on to load a handler from a path past the
  // old limit, so such a module registers nothing rather than a broken handler.
  if (module_path.size() >= MAX_PATH) return HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
  return write_registration(registration_rows(module_path), target);
}

// Results of the deletions are ignored, so a key that is already gone does not keep the later ones
// from being tried.
void unregister_context_menu_handler() {
  RegDeleteKeyW(HKEY_CLASSES_ROOT, platform::as_wide(files_handler_key));
  RegDeleteKeyW(HKEY_CLASSES_ROOT, platform::as_wide(folders_handler_key));
  platform::RegKey approved;
  // Other extensions list themselves under this key too, so only the value named by this CLSID is
  // removed, never the key.
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, platform::as_wide(approved_key), 0, KEY_WRITE,
                    approved.put()) == ERROR_SUCCESS)
    RegDeleteValueW(approved.get(), platform::as_wide(context_menu_clsid_text()));
  // RegDeleteKeyW refuses a key that still has subkeys, so InProcServer32 has to go before its
  // parent CLSID key.
  RegDeleteKeyW(HKEY_CLASSES_ROOT, platform::as_wide(in_proc_server_key()));
  RegDeleteKeyW(HKEY_CLASSES_ROOT, platform::as_wide(clsid_key()));
  SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
}

extern "C" HRESULT STDAPICALLTYPE DllRegisterServer() {
  return guarded_com_call([]() -> HRESULT {
    std::u16string path;
    // Read in full, so that a path past the limit is told from one that fits.
    PELORIN_RETURN_IF_FAILED(module_file_path(module_instance, path));
    return register_context_menu_handler(path, system_registration_target());
  });
}

extern "C" HRESULT STDAPICALLTYPE DllUnregisterServer() {
  // Reports success even when some keys could not be deleted.
  return guarded_com_call([] {
    unregister_context_menu_handler();
    return S_OK;
  });
}
