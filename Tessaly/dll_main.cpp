// The library's entry and its one export, run_multirename.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Tessaly/change_text_dialog.h"
#include "Tessaly/win_dialog.h"
#include "core/platform/win32_text.h"
#include "multirename/rename_model.h"

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    tessaly::ui::set_module_instance(instance);
    DisableThreadLibraryCalls(instance);
  }
  return TRUE;
}

extern "C" __declspec(dllexport) void run_multirename(HWND owner, std::int32_t count,
                                                      const wchar_t *const *paths) {
  // Nothing may unwind into File Explorer.
  try {
    const tessaly::ui::ActivationScope activation;
    std::vector<std::u16string> list;
    // A null array, or a null entry in it, stands for no path at all.
    if (count > 0 && paths != nullptr) {
      list.reserve(std::size_t(count));
      for (std::int32_t i = 0; i < count; ++i)
        if (paths[i] != nullptr) list.push_back(::platform::from_wide(paths[i]));
    }
    tessaly::RenameModel model;
    tessaly::build_rename_model(model, list);
    tessaly::ChangeTextDlg dialog(u"Pelorin", owner, model);
    dialog.run_modal();
  } catch (...) {
  }
}
