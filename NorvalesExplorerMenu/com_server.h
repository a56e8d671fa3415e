// The COM classes this module serves.
#pragma once

#include <windows.h>

// The classic context-menu root, registered for all files and for folders.
inline constexpr CLSID clsid_context_menu_root = {
    0x5e0a7c31, 0x92d4, 0x4b8f, {0xa6, 0xe1, 0x3c, 0x7d, 0x90, 0xb2, 0xf4, 0x18}};
// The Windows 11 menu root; served here, registered by the installer's package.
inline constexpr CLSID clsid_explorer_commands_root = {
    0xb8d2f6a4, 0x1e73, 0x4d58, {0x9a, 0x0d, 0x6f, 0x45, 0xe2, 0xc8, 0x1b, 0x37}};
