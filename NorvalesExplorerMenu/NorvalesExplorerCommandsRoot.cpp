/*
 * Gives the base class a newly built menu tree and answers icon requests with a reference into the
 * module's own file.
 */
#include "NorvalesExplorerMenu/NorvalesExplorerCommandsRoot.h"

#include <string>

#include "Libs/ExplorerMenuLib/module_path.h"
#include "NorvalesExplorerMenu/dll_main.h"
#include "NorvalesExplorerMenu/module_setup.h"

NorvalesExplorerCommandsRoot::NorvalesExplorerCommandsRoot()
    : NVExplorerCommand(build_menu_root(), menu_title) {}

STDMETHODIMP NorvalesExplorerCommandsRoot::GetIcon(IShellItemArray *, LPWSTR *icon) noexcept {
  if (!icon) return E_POINTER;
  *icon = nullptr;
  return guarded_com_call([&]() -> HRESULT {
    std::u16string path;
    if (FAILED(module_file_path(module_instance, path))) return E_FAIL;
    const std::string number = std::to_string(menu_icon_resource_id);
    // The minus sign marks the number as a resource id; without it the shell would read an index.
    path += u",-";
    path.append(number.begin(), number.end());
    return copy_to_co_task_text(path, icon);
  });
}
