// Registers the factories of every menu command the extension serves.
#pragma once

// Called once per process by the module set-up, after resource_instance is set.
void register_menu_commands();
