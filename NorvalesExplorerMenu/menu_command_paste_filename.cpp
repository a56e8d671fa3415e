// The entries that paste the clipboard text as the selected item's new name.
#include "NorvalesExplorerMenu/menu_command_paste_filename.h"

#include <stdexcept>

#include "NorvalesExplorerMenu/menu_command_file_operations.h"
#include "commands/nv_command_base.h"
#include "core/clipboard.h"
#include "core/number_text.h"

namespace {

// Renames the single selected item to the text on the clipboard. Visibility depends on an answer
// cached in the context, whereas execute reads and checks the text anew before it hands the name
// to rename_item. Two command types share the class and differ only in whether the item's
// extension is appended.
constexpr std::size_t longest_name = 254;

// The clipboard's text, read and released at once.
bool read_clipboard_text(std::u16string &text) {
  Clipboard clipboard;
  if (!clipboard.open()) return false;
  text = clipboard.get_text();
  return true;
}

} // namespace

bool is_usable_file_name(const std::u16string &text) {
  if (text.empty() || text.size() > longest_name) return false;
  for (const char16_t c : text) {
    // Line breaks fall in this range, so a name copied with a trailing newline is refused.
    if (c < 32) return false;
    // The colon and slashes rule out paths too: "C:\a.txt" fails at its second character.
    if (std::u16string_view(u"\"*/:<>?\\|").find(c) != std::u16string_view::npos) return false;
  }
  return true;
}

bool clipboard_holds_file_name(NVExplorerCommandContext &context) {
  // Tests whether an answer is stored, not what it is, so a cached false also saves another look
  // at the clipboard.
  if (const auto cached = context.clipboard_holds_file_name_cache()) return *cached;
  bool usable = false;
  std::u16string text;
  // The clipboard is opened only if it has text; when opening fails, the answer stays false and is
  // cached as such.
  if (Clipboard().has_text() && read_clipboard_text(text)) usable = is_usable_file_name(text);
  context.set_clipboard_holds_file_name_cache(usable);
  return usable;
}

MenuCommandPasteFilename::MenuCommandPasteFilename(std::shared_ptr<const NVCommandBase> command,
                                                   std::int32_t index, bool keep_extension)
    : MenuCommandBase(std::move(command), index), keep_extension_(keep_extension) {}

bool MenuCommandPasteFilename::is_visible(NVExplorerCommandContext &context) const {
  // The count comes first, so a selection of several items never touches the clipboard.
  return context.item_count() == 1 && clipboard_holds_file_name(context);
}

void MenuCommandPasteFilename::execute(NVExplorerCommandContext &context) const {
  const auto &paths = context.paths();
  if (paths.empty()) return;
  // The clipboard may have changed since the menu was shown, so its text is
  // read and checked again; it is released before the shell renames.
  std::u16string text;
  if (!read_clipboard_text(text)) throw std::runtime_error("Failed to open Windows clipboard");
  if (!is_usable_file_name(text))
    throw std::runtime_error("The clipboard does not hold a usable file name");
  const std::u16string &path = paths.front();
  // Nothing is put between the two parts, so the extension has to bring its own dot.
  const std::u16string new_name = keep_extension_ ? text + get_extension(path) : text;
  // The comparison is exact, so a change of letter case alone still goes on to the rename.
  if (new_name == get_file_name(path)) return;
  rename_item(path, new_name);
}

void MenuCommandPasteFilename::install() {
  for (const bool keep : {false, true}) {
    register_menu_command_factory(
        keep ? NVCommandBase::PasteFilenameNoExt : NVCommandBase::PasteFilename,
        [keep](std::shared_ptr<const NVCommandBase> command, std::int32_t index) -> MenuNodePtr {
          return std::make_shared<MenuCommandPasteFilename>(std::move(command), index, keep);
        });
  }
}
