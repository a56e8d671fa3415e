// The one-time set-up of the extension and the building of its menu tree.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Libs/ExplorerMenuLib/NVContextMenuCommandBase.h"

class NVCommandBase;
class RetryableOnce;

// The title of both menu roots and of their message boxes.
inline constexpr char16_t menu_title[] = u"Pelorin";

// The name of the extension's own entry that opens the configuration window.
inline constexpr char16_t more_commands_name[] = u"More Commands...";

// The handle the menu commands and dialogs load their resources from; set by the
// module set-up.
extern HINSTANCE resource_instance;

// One-time set-up of the DLL: factories for every menu command, and a
// configuration rooted in the DLL's own folder. Throws on failure.
void init_menu_module();

// The submenu "Pelorin" over one node per entry of `context_menu_list` that has a
// menu command (each with the entry's position in the list), followed by the
// extension's own "More Commands..." entry, shown only when no other node is.
MenuNodePtr build_menu_tree(const std::vector<std::shared_ptr<NVCommandBase>> &context_menu_list);

// Runs the set-up once per process (again after a failed run), reads the stored
// commands afresh and builds a new tree; an empty pointer when anything failed.
MenuNodePtr build_menu_root() noexcept;

// build_menu_root with its steps given: `setup` runs through `once`, `load`
// reads the stored context-menu list. Any exception gives an empty pointer.
MenuNodePtr
build_menu_root(RetryableOnce &once, const std::function<void()> &setup,
                const std::function<std::vector<std::shared_ptr<NVCommandBase>>()> &load) noexcept;
