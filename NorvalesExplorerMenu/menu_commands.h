// Registers the factories of every menu command the extension serves.
#pragma once

#include <string>

// Called once per process by the module set-up, after resource_instance is set.
// `module_folder` is the extension's folder, ending with a backslash.
void register_menu_commands(const std::u16string &module_folder);
