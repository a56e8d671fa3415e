// Invocation contexts over the selected items.
#include "Libs/ExplorerMenuLib/NVExplorerCommandContext.h"

#include <utility>

// Answers a menu's questions about its selection by handing them to selection objects that do the
// walking and classifying. The base context calls the virtual classify_selection() on the first
// has() and reads later kinds from the stored kinds_. The direct context forwards has(),
// search_paths() and classify_selection() to its one PathListSelection, so kinds_ stays empty
// there. The free functions build a temporary selection, ask it once and drop it.
bool NVExplorerCommandContext::has(SelectionKind kind) {
  if (!kinds_) kinds_ = classify_selection();
  return kinds_->has(kind);
}

namespace {

// The list, borrowed for as long as the caller keeps it.
std::shared_ptr<const std::vector<std::u16string>>
borrowed(const std::vector<std::u16string> &paths) {
  // The aliasing constructor with an empty owner gives a non-null pointer that counts and frees
  // nothing, so the vector must outlive each selection built on it.
  return {std::shared_ptr<void>(), &paths};
}

} // namespace

PathSearch NVExplorerCommandContext::search_paths(const PathTest &test, const void *) {
  // Without a selection of its own the context has nowhere to keep the answer.
  PathListSelection selection(borrowed(paths()));
  return selection.search(test);
}

std::optional<bool> NVExplorerCommandContext::clipboard_holds_file_name_cache() const noexcept {
  return clipboard_holds_file_name_;
}
void NVExplorerCommandContext::set_clipboard_holds_file_name_cache(bool value) noexcept {
  clipboard_holds_file_name_ = value;
}

SelectionKinds classify_path_list(const std::vector<std::u16string> &paths,
                                  const SelectionProbe &probe) {
  PathListSelection selection(borrowed(paths), probe);
  return selection.kinds();
}

SelectionKinds classify_paths(IShellItemArray *items, const SelectionProbe &probe) {
  ShellItemSelection selection(items, probe);
  return selection.kinds();
}

std::vector<std::u16string> shell_items_to_paths(IShellItemArray *items) {
  ShellItemSelection selection(items);
  // The list is returned by value, so the caller's result does not depend on the local selection.
  return selection.paths();
}

NVExplorerCommandContextDirect::NVExplorerCommandContextDirect(
    HWND owner, std::shared_ptr<const std::vector<std::u16string>> paths, bool background)
    : owner_(owner), selection_(std::move(paths)), background_(background) {}

// Moves the vector into a shared list and delegates, so both constructors store the selection the
// same way.
NVExplorerCommandContextDirect::NVExplorerCommandContextDirect(HWND owner,
                                                               std::vector<std::u16string> paths,
                                                               bool background)
    : NVExplorerCommandContextDirect(
          owner, std::make_shared<const std::vector<std::u16string>>(std::move(paths)),
          background) {}

const std::vector<std::u16string> &NVExplorerCommandContextDirect::paths() {
  return selection_.paths();
}
HWND NVExplorerCommandContextDirect::owner_window() {
  return owner_;
}
std::size_t NVExplorerCommandContextDirect::item_count() {
  return selection_.item_count();
}
bool NVExplorerCommandContextDirect::is_background() {
  return background_;
}
PathSearch NVExplorerCommandContextDirect::search_paths(const PathTest &test, const void *key) {
  return selection_.search(test, key);
}
SelectionKinds NVExplorerCommandContextDirect::classify_selection() {
  return selection_.kinds();
}
bool NVExplorerCommandContextDirect::has(SelectionKind kind) {
  return selection_.has(kind);
}
