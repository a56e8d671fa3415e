// What every menu-node operation sees: the selection, the owner window for any
// dialog, and a classification of the selection made at most once per context
// (the Windows 11 menu's contexts share one per item array).
#pragma once

#include <shobjidl.h>
#include <windows.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Libs/ExplorerMenuLib/selected_items.h"

// Objects of this type live only as locals of one menu call and are passed to the
// nodes by reference; it is never deleted through a base pointer.
class NVExplorerCommandContext {
public:
  NVExplorerCommandContext(const NVExplorerCommandContext &) = delete;
  NVExplorerCommandContext &operator=(const NVExplorerCommandContext &) = delete;

  // The selected paths, in selection order. The list stays valid, unchanged,
  // while the context lives.
  virtual const std::vector<std::u16string> &paths() = 0;
  // Parent for any box or dialog an entry opens.
  virtual HWND owner_window() = 0;
  virtual std::size_t item_count() = 0;
  // The menu was opened on a folder background; `paths` then yields that folder.
  virtual bool is_background() = 0;

  // Classify the selection as far as the question needs, then answer from the cache.
  bool has_files() { return has(SelectionKind::files); }
  bool has_folders() { return has(SelectionKind::folders); }
  bool has_reparse_points() { return has(SelectionKind::reparse_points); }

  // Tests the selected paths in order until one passes, under the
  // classification's time budget: the first 8 paths always, then until the
  // search has taken 500 ms (out_of_time; a search that tested the last path
  // is not_found however long it took). A search with a key is made once for
  // the selection; asked again with that key it gives the same result.
  virtual PathSearch search_paths(const PathTest &test, const void *key = nullptr);

  // The paste entries' look at the clipboard, shared by all entries of one menu:
  // empty until stored.
  std::optional<bool> clipboard_holds_file_name_cache() const noexcept;
  void set_clipboard_holds_file_name_cache(bool value) noexcept;

protected:
  NVExplorerCommandContext() = default;
  ~NVExplorerCommandContext() = default;

  // Examines the selection under the time budget; reached through the accessors.
  virtual SelectionKinds classify_selection() = 0;
  // One kind of the selection; the default classifies the whole selection once
  // and answers from that. Contexts over selected items walk only as far as needed.
  virtual bool has(SelectionKind kind);

private:
  std::optional<SelectionKinds> kinds_;
  std::optional<bool> clipboard_holds_file_name_;
};

// Classifies a list of paths (the classic menu's selection).
SelectionKinds classify_path_list(const std::vector<std::u16string> &paths,
                                  const SelectionProbe &probe = system_selection_probe());

// Classifies a shell item array; null or unenumerable arrays give all-false.
SelectionKinds classify_paths(IShellItemArray *items,
                              const SelectionProbe &probe = system_selection_probe());

// The file-system paths of the items, without long-path prefix; items without a
// file-system path are left out.
std::vector<std::u16string> shell_items_to_paths(IShellItemArray *items);

// The classic menu's context over a path list given up front. The list is
// shared, not copied: a menu call hands its own list to the context.
class NVExplorerCommandContextDirect final : public NVExplorerCommandContext {
public:
  NVExplorerCommandContextDirect(HWND owner,
                                 std::shared_ptr<const std::vector<std::u16string>> paths,
                                 bool background);
  NVExplorerCommandContextDirect(HWND owner, std::vector<std::u16string> paths, bool background);
  ~NVExplorerCommandContextDirect() = default;

  const std::vector<std::u16string> &paths() override;
  HWND owner_window() override;
  std::size_t item_count() override;
  bool is_background() override;
  PathSearch search_paths(const PathTest &test, const void *key = nullptr) override;

protected:
  SelectionKinds classify_selection() override;
  bool has(SelectionKind kind) override;

private:
  HWND owner_;
  PathListSelection selection_;
  bool background_;
};
