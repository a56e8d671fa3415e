/*
 * Creates a key named after the process id, writes its AppData folder and then redirects
 * HKEY_CURRENT_USER to it. If the key can't be created, the constructor returns early with ok_
 * false and no redirection.
 */
#include "configure/tests/user_key.h"

#ifdef _WIN32

TestUserKey::TestUserKey(const std::filesystem::path &roaming)
    : name_(L"Software\\PelorinConfigureTest-" + std::to_wstring(GetCurrentProcessId())) {
  // Removes what an earlier process with the same id may have left.
  RegDeleteTreeW(HKEY_CURRENT_USER, name_.c_str());
  if (RegCreateKeyExW(HKEY_CURRENT_USER, name_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                      &key_, nullptr) != ERROR_SUCCESS)
    return;
  HKEY folders = nullptr;
  if (RegCreateKeyExW(key_,
                      L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders",
                      0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &folders, nullptr) == ERROR_SUCCESS) {
    // In the system's own form: the window puts "\\?\" before the paths it
    // makes from it, and after that prefix a '/' is no separator.
    const std::wstring value = std::filesystem::path(roaming).make_preferred().wstring();
    // The size is in bytes and includes the terminating null, as registry strings require.
    RegSetValueExW(folders, L"AppData", 0, REG_EXPAND_SZ,
                   reinterpret_cast<const BYTE *>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(folders);
  }
  ok_ = RegOverridePredefKey(HKEY_CURRENT_USER, key_) == ERROR_SUCCESS;
}

TestUserKey::~TestUserKey() {
  // The redirection ends first; otherwise the delete below would look for name_ inside the test
  // key itself.
  RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
  if (key_ != nullptr) RegCloseKey(key_);
  RegDeleteTreeW(HKEY_CURRENT_USER, name_.c_str());
}

#endif
