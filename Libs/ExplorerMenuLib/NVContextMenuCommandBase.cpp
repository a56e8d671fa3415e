// Menu tree nodes and menu-text escaping.
#include "Libs/ExplorerMenuLib/NVContextMenuCommandBase.h"

#include "Libs/ExplorerMenuLib/NVExplorerCommandContext.h"

// Supplies the behaviour of the menu tree's nodes: defaults for a plain node, a submenu that only
// holds children, and a fallback that forwards to one wrapped node. What depends on the current
// selection arrives in the context argument, so nodes can be shared between calls. Titles are
// returned raw, and the menus pass them through escape_menu_text before display.
NVContextMenuCommandBase::~NVContextMenuCommandBase() = default;

std::u16string NVContextMenuCommandBase::aux_text(NVExplorerCommandContext &) const {
  return {};
}
std::u16string NVContextMenuCommandBase::help_text(NVExplorerCommandContext &) const {
  return {};
}
bool NVContextMenuCommandBase::is_visible(NVExplorerCommandContext &) const {
  return true;
}

NVContextMenuCommandSubmenu::NVContextMenuCommandSubmenu(std::u16string title,
                                                         MenuNodeList children)
    : NVContextMenuCommandBase(-1), title_(std::move(title)), children_(std::move(children)) {}

std::u16string NVContextMenuCommandSubmenu::title(NVExplorerCommandContext &) const {
  return title_;
}
// Does nothing, because a submenu is opened and its children are what gets carried out.
void NVContextMenuCommandSubmenu::invoke(NVExplorerCommandContext &) const {}

// `command` must not be empty, since the forwarding methods use it unchecked. Moving a shared_ptr
// is guaranteed to empty it, so only the list needs clearing.
MenuCommandFallback::MenuCommandFallback(MenuNodePtr &&command, MenuNodeList &&others)
    : NVContextMenuCommandBase(-1), command_(std::move(command)), others_(std::move(others)) {
  // A moved-from vector is only "valid but unspecified"; the caller is promised an empty one.
  others.clear();
}

std::u16string MenuCommandFallback::title(NVExplorerCommandContext &context) const {
  return command_->title(context);
}
void MenuCommandFallback::invoke(NVExplorerCommandContext &context) const {
  command_->invoke(context);
}
std::u16string MenuCommandFallback::aux_text(NVExplorerCommandContext &context) const {
  return command_->aux_text(context);
}
std::u16string MenuCommandFallback::help_text(NVExplorerCommandContext &context) const {
  return command_->help_text(context);
}
bool MenuCommandFallback::is_visible(NVExplorerCommandContext &context) const {
  // Empty entries count as not visible, so with an empty list the fallback shows.
  for (const MenuNodePtr &other : others_)
    if (other && other->is_visible(context)) return false;
  return true;
}

namespace {
bool is_ascii_alnum(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}
} // namespace

std::u16string escape_menu_text(std::u16string_view text) {
  std::u16string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c != u'&') {
      result += c;
      continue;
    }
    // "Save & Exit" becomes "Save && Exit", "R&D" keeps its single "&" as the mnemonic for D, and
    // an "&" at the very end is doubled.
    const bool has_next = i + 1 < text.size();
    if (has_next && text[i + 1] == u'&') {
      result += u"&&";
      // Steps over the second "&" of the pair; otherwise it would be judged again as a lone one
      // and "&& " would grow to four.
      ++i;
    } else if (has_next && is_ascii_alnum(text[i + 1])) {
      result += u'&';
    } else {
      result += u"&&";
    }
  }
  return result;
}
