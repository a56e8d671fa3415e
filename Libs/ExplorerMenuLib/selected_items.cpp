// The selected items, fetched, converted and read at most once each.
#include "Libs/ExplorerMenuLib/selected_items.h"

#include <algorithm>

#include "core/long_path.h"
#include "core/platform/win32_handle.h"
#include "core/platform/win32_text.h"

// Answers questions about a menu's selection with as little file access as it can: what kinds of
// item it holds, and whether one of its paths passes a test. SelectedItems runs the walk and the
// searches and reaches the items through the virtual item_path and path, which the list version
// answers by index and the shell version by enumerating further on demand. Walk and searches read
// attributes through one cache, so a path examined by one is not read again by the other. Asking a
// question changes this state, and nothing here locks it.
const SelectionProbe &system_selection_probe() {
  static const SelectionProbe probe{[](const std::u16string &path) {
                                      return GetFileAttributesW(
                                          platform::as_wide(add_long_path_prefix(path)));
                                    },
                                    [] { return GetTickCount64(); }};
  return probe;
}

// Caches by path index, not item index. An unreadable path is cached as INVALID_FILE_ATTRIBUTES,
// so it is not tried again. The index must name an existing path, since the pointer from path() is
// dereferenced.
DWORD SelectedItems::attributes(std::size_t path_index) {
  if (path_index >= attributes_.size()) attributes_.resize(path_index + 1);
  std::optional<DWORD> &cached = attributes_[path_index];
  if (!cached) cached = probe_.attributes(*path(path_index));
  return *cached;
}

bool SelectionKinds::has(SelectionKind kind) const {
  switch (kind) {
  case SelectionKind::files:
    return has_files;
  case SelectionKind::folders:
    return has_folders;
  case SelectionKind::reparse_points:
    return has_reparse_points;
  }
  return false;
}

bool SelectedItems::all_found() const {
  return kinds_.has_files && kinds_.has_folders && kinds_.has_reparse_points;
}

// Resumes at item walked_ with the time of earlier steps in walk_ms_. If a first question took 300
// ms over 8 items, a later one goes on from item 8 and ends the walk for good once 200 ms more
// have passed.
void SelectedItems::walk_until(const std::function<bool()> &enough) {
  if (walk_over_ || enough() || all_found()) return;
  const ULONGLONG start = probe_.ticks();
  while (!enough() && !all_found()) {
    const std::optional<std::size_t> item = item_path(walked_);
    if (!item) {
      walk_over_ = true;
      break;
    }
    if (*item != no_path) {
      const DWORD found = attributes(*item);
      // INVALID_FILE_ATTRIBUTES has all bits set, so without this test an unreadable path would
      // count as a folder and a reparse point.
      if (found != INVALID_FILE_ATTRIBUTES) {
        if (found & FILE_ATTRIBUTE_DIRECTORY)
          kinds_.has_folders = true;
        else
          kinds_.has_files = true;
        if (found & FILE_ATTRIBUTE_REPARSE_POINT) kinds_.has_reparse_points = true;
      }
    }
    // An item without a path is not examined but counts all the same.
    ++walked_;
    if (walked_ >= classify_min_items &&
        walk_ms_ + (probe_.ticks() - start) >= classify_budget_ms) {
      walk_over_ = true;
      break;
    }
  }
  walk_ms_ += probe_.ticks() - start;
}

bool SelectedItems::has(SelectionKind kind) {
  walk_until([&] { return kinds_.has(kind); });
  return kinds_.has(kind);
}

SelectionKinds SelectedItems::kinds() {
  walk_until([] { return false; });
  return kinds_;
}

PathSearch SelectedItems::search(const PathTest &test, const void *key) {
  if (key) {
    // Keys are compared by address alone, so two different tests must not share one.
    if (const auto known = searches_.find(key); known != searches_.end()) return known->second;
  }
  PathSearch result = PathSearch::not_found;
  const ULONGLONG start = probe_.ticks();
  for (std::size_t i = 0;; ++i) {
    // The end of the list first: a search that tested every path has its
    // answer, however long it took.
    const std::u16string *candidate = path(i);
    if (!candidate) break;
    // `i` paths are tested by now. If the first 8 took 600 ms, a ninth path gives out_of_time,
    // while a list of just 8 has already ended as not_found.
    if (i >= classify_min_items && probe_.ticks() - start >= classify_budget_ms) {
      result = PathSearch::out_of_time;
      break;
    }
    // The path is fetched already, so reading its attributes leaves `candidate` valid.
    const DWORD found = attributes(i);
    const bool is_folder = found != INVALID_FILE_ATTRIBUTES && (found & FILE_ATTRIBUTE_DIRECTORY);
    if (test(*candidate, is_folder)) {
      result = PathSearch::found;
      break;
    }
  }
  // out_of_time is kept too, so a slow search is not started again for the same key.
  if (key) searches_.emplace(key, result);
  return result;
}

PathListSelection::PathListSelection(std::shared_ptr<const std::vector<std::u16string>> paths,
                                     const SelectionProbe &probe)
    : SelectedItems(probe), paths_(std::move(paths)) {}

// Each entry of the list is a path, so item index and path index are the same and no_path does not
// occur.
std::optional<std::size_t> PathListSelection::item_path(std::size_t index) {
  if (index >= paths_->size()) return std::nullopt;
  return index;
}

const std::u16string *PathListSelection::path(std::size_t index) {
  return index < paths_->size() ? &(*paths_)[index] : nullptr;
}

std::optional<std::u16string> shell_item_file_system_path(IShellItem *item) {
  platform::CoTaskText name;
  if (FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, name.put())) || !name.get())
    return std::nullopt;
  return name.str();
}

ShellItemSelection::ShellItemSelection(IShellItemArray *items, const SelectionProbe &probe)
    : SelectedItems(probe), items_(items) {}

std::size_t ShellItemSelection::item_count() {
  if (!count_) {
    DWORD count = 0;
    if (items_ && FAILED(items_->GetCount(&count))) count = 0;
    // A failed count is stored as 0 and not asked again. Larger counts are capped, so 0x80000000
    // becomes 0x7FFFFFFF.
    count_ = std::min<DWORD>(count, 0x7FFFFFFF);
  }
  return *count_;
}

bool ShellItemSelection::fetch_next() {
  if (fetched_all_) return false;
  if (!enumerated_) {
    // Set before the call, so an EnumItems that fails is not repeated; the selection then counts
    // as fully fetched.
    enumerated_ = true;
    if (!items_ || FAILED(items_->EnumItems(enum_.put()))) enum_.reset();
  }
  ComPtr<IShellItem> item;
  if (!enum_ || enum_->Next(1, item.put(), nullptr) != S_OK || !item) {
    fetched_all_ = true;
    enum_.reset();
    return false;
  }
  if (std::optional<std::u16string> name = shell_item_file_system_path(item.get())) {
    // The size before the push is the new path's index. Items with, without and with a path give
    // item_paths_ 0, no_path, 1 and two entries in paths_.
    item_paths_.push_back(paths_.size());
    paths_.push_back(remove_long_path_prefix(*name));
  } else {
    item_paths_.push_back(no_path);
  }
  return true;
}

const std::vector<std::u16string> &ShellItemSelection::paths() {
  while (fetch_next()) {
  }
  return paths_;
}

std::optional<std::size_t> ShellItemSelection::item_path(std::size_t index) {
  while (index >= item_paths_.size())
    if (!fetch_next()) return std::nullopt;
  return item_paths_[index];
}

// One call may fetch several items, as those without a path add nothing to paths_. The pointer
// holds until a later fetch makes the vector grow.
const std::u16string *ShellItemSelection::path(std::size_t index) {
  while (index >= paths_.size())
    if (!fetch_next()) return nullptr;
  return &paths_[index];
}
