// Running a node's invoke for a menu: a failure of the node is shown to the user
// in a message box and the menu call still succeeds.
#pragma once

#include <windows.h>

#include <string>

#include "Libs/ExplorerMenuLib/NVContextMenuCommandBase.h"
#include "Libs/ExplorerMenuLib/NVExplorerCommandContext.h"

// Shows `text` to the user in a box captioned `caption` owned by `owner`.
using InvokeErrorReporter = void (*)(HWND owner, const std::u16string &text,
                                     const std::u16string &caption);

// Replaces the reporter (the default shows a MessageBoxW with MB_OK); returns the
// previous one. Tests install a recorder; pass nullptr to restore the default.
InvokeErrorReporter set_invoke_error_reporter(InvokeErrorReporter reporter) noexcept;

// The text shown for an exception that is not a standard one.
inline constexpr char16_t invoke_error_fallback_text[] = u"An error occurred running the command.";

// Calls node.invoke(context); a standard exception shows its message (UTF-8),
// any other shows the fallback text, captioned `caption` and owned by the
// context's owner window.
void invoke_reporting_errors(const NVContextMenuCommandBase &node,
                             NVExplorerCommandContext &context, const std::u16string &caption);
