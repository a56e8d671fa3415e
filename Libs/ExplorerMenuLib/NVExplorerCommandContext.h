// What every menu-node operation sees: the selection, the owner window for any
// dialog, and a classification of the selection computed at most once per context.
#pragma once

#include <shobjidl.h>
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct SelectionKinds {
  bool has_files = false;
  bool has_folders = false;
  bool has_reparse_points = false; // in addition to counting as a file or folder

  bool operator==(const SelectionKinds &) const = default;
};

// Objects of this type live only as locals of one menu call and are passed to the
// nodes by reference; it is never deleted through a base pointer.
class NVExplorerCommandContext {
public:
  NVExplorerCommandContext(const NVExplorerCommandContext &) = delete;
  NVExplorerCommandContext &operator=(const NVExplorerCommandContext &) = delete;

  // The selected paths, in selection order.
  virtual std::vector<std::u16string> paths() = 0;
  // The window that owns dialogs and message boxes started for this selection.
  virtual HWND owner_window() = 0;
  virtual std::size_t item_count() = 0;
  // The menu was opened on a folder background; `paths` then yields that folder.
  virtual bool is_background() = 0;

  // Classify the selection on the first question, then answer from the cache.
  bool has_files();
  bool has_folders();
  bool has_reparse_points();

  // The paste entries' look at the clipboard, shared by all entries of one menu:
  // empty until stored.
  std::optional<bool> clipboard_holds_file_name_cache() const noexcept;
  void set_clipboard_holds_file_name_cache(bool value) noexcept;

protected:
  NVExplorerCommandContext() = default;
  ~NVExplorerCommandContext() = default;

  // Examines the selection under the time budget; reached through the accessors.
  virtual SelectionKinds classify_selection() = 0;

private:
  const SelectionKinds &kinds();

  std::optional<SelectionKinds> kinds_;
  std::optional<bool> clipboard_holds_file_name_;
};

// How the classification looks at the file system and the clock; tests replace them.
struct SelectionProbe {
  // File attributes of a path (INVALID_FILE_ATTRIBUTES when unreadable).
  std::function<DWORD(const std::u16string &path)> attributes;
  // Milliseconds since some fixed moment.
  std::function<ULONGLONG()> ticks;
};

// GetFileAttributesW on the long-path form of the path, and GetTickCount64.
const SelectionProbe &system_selection_probe();

// The classification budget: the first 8 items are always examined; after that
// the walk stops once 500 ms have passed since it began.
inline constexpr std::size_t classify_min_items = 8;
inline constexpr ULONGLONG classify_budget_ms = 500;

// Classifies a list of paths (the classic menu's selection).
SelectionKinds classify_path_list(const std::vector<std::u16string> &paths,
                                  const SelectionProbe &probe = system_selection_probe());

// Classifies a shell item array; null or unenumerable arrays give all-false.
SelectionKinds classify_paths(IShellItemArray *items,
                              const SelectionProbe &probe = system_selection_probe());

// The item's file-system path as the shell gives it (SIGDN_FILESYSPATH), or
// nothing for an item that has none.
std::optional<std::u16string> shell_item_file_system_path(IShellItem *item);

// The file-system paths of the items, without long-path prefix; items without a
// file-system path are left out.
std::vector<std::u16string> shell_items_to_paths(IShellItemArray *items);

// The classic menu's context over a path list given up front.
class NVExplorerCommandContextDirect final : public NVExplorerCommandContext {
public:
  NVExplorerCommandContextDirect(HWND owner, std::vector<std::u16string> paths, bool background);
  ~NVExplorerCommandContextDirect() = default;

  std::vector<std::u16string> paths() override;
  HWND owner_window() override;
  std::size_t item_count() override;
  bool is_background() override;

protected:
  SelectionKinds classify_selection() override;

private:
  HWND owner_;
  std::vector<std::u16string> paths_;
  bool background_;
};
