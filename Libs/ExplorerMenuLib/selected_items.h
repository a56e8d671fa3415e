// What the menus learn about the selected items, each piece at most once and
// only when a question needs it: the items' file-system paths, their
// attributes, which kinds of item the selection holds, and the answers of the
// filter checks. File Explorer asks about every entry of a menu, several times
// each, over selections of any size; an item is fetched and read once for all.
#pragma once

#include <shobjidl.h>
#include <windows.h>

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Libs/ExplorerMenuLib/com_ptr.h"

enum class SelectionKind { files, folders, reparse_points };

struct SelectionKinds {
  bool has_files = false;
  bool has_folders = false;
  bool has_reparse_points = false; // in addition to counting as a file or folder

  // The flag of `kind`.
  bool has(SelectionKind kind) const;
  bool operator==(const SelectionKinds &) const = default;
};

// How the selection looks at the file system and the clock; tests replace them.
struct SelectionProbe {
  // File attributes of a path (INVALID_FILE_ATTRIBUTES when unreadable).
  std::function<DWORD(const std::u16string &path)> attributes;
  // Milliseconds since some fixed moment.
  std::function<ULONGLONG()> ticks;
};

// GetFileAttributesW on the long-path form of the path, and GetTickCount64.
const SelectionProbe &system_selection_probe();

// The time budget of the walks over a selection: the first 8 items are always
// examined; after that a walk stops once it has taken 500 ms.
inline constexpr std::size_t classify_min_items = 8;
inline constexpr ULONGLONG classify_budget_ms = 500;

// How a search of the selected paths ended.
enum class PathSearch { found, not_found, out_of_time };

// A test of one selected path; `is_folder` comes from its attributes (a path
// whose attributes cannot be read is no folder).
using PathTest = std::function<bool(const std::u16string &path, bool is_folder)>;

class SelectedItems {
public:
  SelectedItems(const SelectedItems &) = delete;
  SelectedItems &operator=(const SelectedItems &) = delete;
  virtual ~SelectedItems() = default;

  virtual std::size_t item_count() = 0;
  // Every selected item's file-system path, in selection order; items without
  // one are left out.
  virtual const std::vector<std::u16string> &paths() = 0;

  // Whether an examined item is of the kind. One walk over the items answers
  // all questions: it goes on only as far as the question asked needs (and
  // stops once all three kinds are found), and its budget counts the time of
  // all its steps together, so the answers are those of a single walk.
  bool has(SelectionKind kind);
  // What the whole budgeted walk finds.
  SelectionKinds kinds();

  // Tests the paths in order until one passes, under the same budget (the
  // first 8 paths always, then until this search has taken 500 ms). A search
  // that tested the last path answers not_found, however long it took. With a
  // key, the search runs once per selection and later ones give its result.
  PathSearch search(const PathTest &test, const void *key = nullptr);

protected:
  explicit SelectedItems(const SelectionProbe &probe) : probe_(probe) {}

  static constexpr std::size_t no_path = static_cast<std::size_t>(-1);
  // The index in `paths` of item `index`'s path (no_path for an item without
  // one), fetching items up to it; nothing past the last item.
  virtual std::optional<std::size_t> item_path(std::size_t index) = 0;
  // Path `index`, fetching items up to it; null past the last path.
  virtual const std::u16string *path(std::size_t index) = 0;

private:
  DWORD attributes(std::size_t path_index);
  bool all_found() const;
  // Walks on until `enough` holds, the items end or the budget is spent.
  void walk_until(const std::function<bool()> &enough);

  const SelectionProbe &probe_;
  std::vector<std::optional<DWORD>> attributes_; // by path index, read on first need
  SelectionKinds kinds_;
  std::size_t walked_ = 0; // items examined (or passed over for want of a path)
  ULONGLONG walk_ms_ = 0;
  bool walk_over_ = false;
  std::map<const void *, PathSearch> searches_;
};

// A selection handed over as a list of paths (the classic menu's).
class PathListSelection final : public SelectedItems {
public:
  explicit PathListSelection(std::shared_ptr<const std::vector<std::u16string>> paths,
                             const SelectionProbe &probe = system_selection_probe());

  std::size_t item_count() override { return paths_->size(); }
  const std::vector<std::u16string> &paths() override { return *paths_; }

protected:
  std::optional<std::size_t> item_path(std::size_t index) override;
  const std::u16string *path(std::size_t index) override;

private:
  std::shared_ptr<const std::vector<std::u16string>> paths_;
};

// A selection handed over as a shell item array (the Windows 11 menu's). The
// items are enumerated once, one at a time as questions need them, and each
// is turned into its path (SIGDN_FILESYSPATH, without long-path prefix) once.
class ShellItemSelection final : public SelectedItems {
public:
  // Holds a reference to `items` (which may be null: an empty selection).
  explicit ShellItemSelection(IShellItemArray *items,
                              const SelectionProbe &probe = system_selection_probe());

  IShellItemArray *items() const noexcept { return items_.get(); }
  // IShellItemArray::GetCount, asked once; 0 when it fails.
  std::size_t item_count() override;
  const std::vector<std::u16string> &paths() override;

protected:
  std::optional<std::size_t> item_path(std::size_t index) override;
  const std::u16string *path(std::size_t index) override;

private:
  // Fetches and converts the next item; false when there is none.
  bool fetch_next();

  ComPtr<IShellItemArray> items_;
  ComPtr<IEnumShellItems> enum_;
  bool enumerated_ = false; // EnumItems was asked
  bool fetched_all_ = false;
  std::vector<std::u16string> paths_;
  std::vector<std::size_t> item_paths_; // by item index
  std::optional<std::size_t> count_;
};

// The item's file-system path as the shell gives it (SIGDN_FILESYSPATH), or
// nothing for an item that has none.
std::optional<std::u16string> shell_item_file_system_path(IShellItem *item);
