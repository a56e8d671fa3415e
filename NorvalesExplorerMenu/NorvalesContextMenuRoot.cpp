/*
 * Hands the base class the shared title and a new tree.
 */
#include "NorvalesExplorerMenu/NorvalesContextMenuRoot.h"

#include "NorvalesExplorerMenu/module_setup.h"

NorvalesContextMenuRoot::NorvalesContextMenuRoot()
    : NVClassicContextMenu(menu_title, build_menu_root()) {}
