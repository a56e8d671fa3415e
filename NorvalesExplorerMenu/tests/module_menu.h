// The built extension module loaded by its full path, as File Explorer loads
// it, and its classic menu root made over a selection handed over as CF_HDROP.
#pragma once

#include <windows.h>
// The shell's headers need windows.h first.
#include <shobjidl.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Libs/ExplorerMenuLib/com_ptr.h"
#include "Libs/ExplorerMenuLib/tests/shell_fakes.h"
#include "NorvalesExplorerMenu/com_server.h"

namespace module_menu {

class LoadedModule {
public:
  explicit LoadedModule(const std::filesystem::path &path) : module_(LoadLibraryW(path.c_str())) {
    if (module_)
      get_class_object_ = reinterpret_cast<decltype(get_class_object_)>(
          reinterpret_cast<void *>(GetProcAddress(module_, "DllGetClassObject")));
  }
  ~LoadedModule() {
    if (module_) FreeLibrary(module_);
  }
  LoadedModule(const LoadedModule &) = delete;
  LoadedModule &operator=(const LoadedModule &) = delete;

  bool loaded() const { return get_class_object_ != nullptr; }

  // The classic menu for the selection, and the texts of its submenu's
  // entries in order: an entry's position is its verb offset.
  ComPtr<IContextMenu> classic_menu(const std::vector<std::wstring> &paths,
                                    std::vector<std::wstring> &texts) const {
    ComPtr<IClassFactory> factory;
    ComPtr<IShellExtInit> init;
    if (!loaded() || FAILED(get_class_object_(clsid_context_menu_root, __uuidof(IClassFactory),
                                              factory.put_void())))
      return {};
    factory->CreateInstance(nullptr, __uuidof(IShellExtInit), init.put_void());
    if (!init) return {};
    auto data = shell_fakes::FakeDataObject::make(paths);
    if (init->Initialize(nullptr, data.get(), nullptr) != S_OK) return {};
    auto menu = init.query<IContextMenu>();
    HMENU host = CreatePopupMenu();
    menu->QueryContextMenu(host, 0, 100, 200, CMF_NORMAL);
    HMENU popup = GetSubMenu(host, 0);
    for (int i = 0; popup && i < GetMenuItemCount(popup); ++i) {
      wchar_t text[256] = {};
      GetMenuStringW(popup, i, text, 256, MF_BYPOSITION);
      texts.push_back(text);
    }
    DestroyMenu(host);
    return menu;
  }

private:
  HMODULE module_;
  HRESULT(STDAPICALLTYPE *get_class_object_)(REFCLSID, REFIID, void **) = nullptr;
};

// Picks the entry at `offset` of the menu's submenu, as a click on it does.
inline HRESULT invoke(IContextMenu *menu, UINT offset, HWND owner = nullptr) {
  CMINVOKECOMMANDINFO info{};
  info.cbSize = sizeof info;
  info.hwnd = owner;
  info.lpVerb = MAKEINTRESOURCEA(offset);
  return menu->InvokeCommand(&info);
}

} // namespace module_menu
