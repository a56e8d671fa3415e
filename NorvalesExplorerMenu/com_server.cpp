// The exported COM entry points: class objects, unloading and activation factories.
#include "NorvalesExplorerMenu/com_server.h"

#include <activation.h>
#include <winstring.h>

#include "Libs/ExplorerMenuLib/class_factory.h"
#include "Libs/ExplorerMenuLib/com_object.h"
#include "NorvalesExplorerMenu/NorvalesContextMenuRoot.h"
#include "NorvalesExplorerMenu/NorvalesExplorerCommandsRoot.h"

namespace {

// Maps class ids to creation functions and answers COM's requests for class objects from that
// table, which is built on first use. Requests for class objects and for activation factories
// refuse a null out pointer and clear the caller's pointer before doing anything else, so a
// refusal further on leaves null there. COM may unload the module only while its lock count is
// zero.
const ComClassRow class_rows[] = {
    {&clsid_context_menu_root, &create_com_object<NorvalesContextMenuRoot>},
    {&clsid_explorer_commands_root, &create_com_object<NorvalesExplorerCommandsRoot>},
};

ComClassTable &class_table() {
  static ComClassTable table(class_rows);
  return table;
}

} // namespace

extern "C" HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID riid, LPVOID *object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  return guarded_com_call([&] { return class_table().get_class_object(clsid, riid, object); });
}

extern "C" HRESULT STDAPICALLTYPE DllCanUnloadNow() {
  return module_lock_count() == 0 ? S_OK : S_FALSE;
}

extern "C" HRESULT STDAPICALLTYPE DllGetActivationFactory(HSTRING class_id,
                                                          IActivationFactory **factory) {
  if (!factory) return E_POINTER;
  *factory = nullptr;
  // The module has no Windows Runtime classes.
  UINT32 length = 0;
  // A null HSTRING stands for the empty string, so it gives length 0 as well and is refused as an
  // invalid argument.
  WindowsGetStringRawBuffer(class_id, &length);
  if (length == 0) return E_INVALIDARG;
  BOOL embedded_nul = FALSE;
  if (FAILED(WindowsStringHasEmbeddedNull(class_id, &embedded_nul)) || embedded_nul)
    return E_INVALIDARG;
  return CLASS_E_CLASSNOTAVAILABLE;
}
