// Module state set when the extension's DLL is loaded.
#pragma once

#include <windows.h>

// The module's own handle, stored at process attach.
extern HINSTANCE module_instance;
