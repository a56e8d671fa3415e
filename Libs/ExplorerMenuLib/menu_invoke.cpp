// Message boxes for failing menu nodes.
#include "Libs/ExplorerMenuLib/menu_invoke.h"

#include <atomic>
#include <exception>

#include "core/platform/win32_text.h"
#include "core/text_conversion.h"

namespace {

void show_message_box(HWND owner, const std::u16string &text, const std::u16string &caption) {
  MessageBoxW(owner, platform::as_wide(text), platform::as_wide(caption), MB_OK);
}

std::atomic<InvokeErrorReporter> reporter{&show_message_box};

} // namespace

InvokeErrorReporter set_invoke_error_reporter(InvokeErrorReporter replacement) noexcept {
  // Null is swapped for the default before it is stored, so the pointer loaded in
  // invoke_reporting_errors can be called without a check.
  return reporter.exchange(replacement ? replacement : &show_message_box);
}

void invoke_reporting_errors(const NVContextMenuCommandBase &node,
                             NVExplorerCommandContext &context, const std::u16string &caption) {
  std::u16string message;
  try {
    node.invoke(context);
    return;
  } catch (const std::exception &e) {
    // The text is converted into a string of its own here, because what() may not outlive the
    // handler.
    message = utf8_to_wstring(e.what());
  } catch (...) {
    message = invoke_error_fallback_text;
  }
  // Reached only after a failure, so a successful invoke never asks the context for its owner
  // window here.
  reporter.load()(context.owner_window(), message, caption);
}
