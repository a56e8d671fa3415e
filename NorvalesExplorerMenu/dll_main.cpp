// The DLL entry point: it only keeps the module handle.
#include "NorvalesExplorerMenu/dll_main.h"

HINSTANCE module_instance = nullptr;

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    module_instance = instance;
    DisableThreadLibraryCalls(instance);
  }
  return TRUE;
}
