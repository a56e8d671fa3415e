// Invocation contexts and the time-bounded classification of a selection.
#include "Libs/ExplorerMenuLib/NVExplorerCommandContext.h"

#include <memory>

#include "Libs/ExplorerMenuLib/com_ptr.h"
#include "core/long_path.h"
#include "core/platform/win32_text.h"

bool NVExplorerCommandContext::has_files() {
  return kinds().has_files;
}
bool NVExplorerCommandContext::has_folders() {
  return kinds().has_folders;
}
bool NVExplorerCommandContext::has_reparse_points() {
  return kinds().has_reparse_points;
}

const SelectionKinds &NVExplorerCommandContext::kinds() {
  if (!kinds_) kinds_ = classify_selection();
  return *kinds_;
}

std::optional<bool> NVExplorerCommandContext::clipboard_holds_file_name_cache() const noexcept {
  return clipboard_holds_file_name_;
}
void NVExplorerCommandContext::set_clipboard_holds_file_name_cache(bool value) noexcept {
  clipboard_holds_file_name_ = value;
}

const SelectionProbe &system_selection_probe() {
  static const SelectionProbe probe{[](const std::u16string &path) {
                                      return GetFileAttributesW(
                                          platform::as_wide(add_long_path_prefix(path)));
                                    },
                                    [] { return GetTickCount64(); }};
  return probe;
}

namespace {

// One walk over a selection under the budget. The caller fetches items; before
// examining each it asks done(), then hands over the item's path (or nothing when
// the item has none) to examine(), which says whether to go on.
class Classifier {
public:
  explicit Classifier(const SelectionProbe &probe) : probe_(probe), start_(probe.ticks()) {}

  bool done() const { return kinds_.has_files && kinds_.has_folders && kinds_.has_reparse_points; }

  bool examine(const std::u16string *path) {
    if (path) {
      const DWORD attributes = probe_.attributes(*path);
      if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (attributes & FILE_ATTRIBUTE_DIRECTORY)
          kinds_.has_folders = true;
        else
          kinds_.has_files = true;
        if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) kinds_.has_reparse_points = true;
      }
    }
    ++examined_;
    return !(examined_ >= classify_min_items && probe_.ticks() - start_ >= classify_budget_ms);
  }

  const SelectionKinds &kinds() const { return kinds_; }

private:
  const SelectionProbe &probe_;
  ULONGLONG start_;
  SelectionKinds kinds_;
  std::size_t examined_ = 0;
};

ComPtr<IEnumShellItems> enum_items(IShellItemArray *items) {
  ComPtr<IEnumShellItems> items_enum;
  if (items && FAILED(items->EnumItems(items_enum.put()))) items_enum.reset();
  return items_enum;
}

} // namespace

std::optional<std::u16string> shell_item_file_system_path(IShellItem *item) {
  PWSTR name = nullptr;
  if (FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, &name)) || !name) return std::nullopt;
  // Freed however the conversion ends.
  const std::unique_ptr<wchar_t, decltype(&CoTaskMemFree)> owned(name, &CoTaskMemFree);
  return platform::from_wide(name);
}

SelectionKinds classify_path_list(const std::vector<std::u16string> &paths,
                                  const SelectionProbe &probe) {
  Classifier classifier(probe);
  for (const std::u16string &path : paths) {
    if (classifier.done() || !classifier.examine(&path)) break;
  }
  return classifier.kinds();
}

SelectionKinds classify_paths(IShellItemArray *items, const SelectionProbe &probe) {
  Classifier classifier(probe);
  const ComPtr<IEnumShellItems> items_enum = enum_items(items);
  if (!items_enum) return {};
  for (;;) {
    ComPtr<IShellItem> item;
    if (items_enum->Next(1, item.put(), nullptr) != S_OK || !item) break;
    if (classifier.done()) break;
    const std::optional<std::u16string> path = shell_item_file_system_path(item.get());
    if (!classifier.examine(path ? &*path : nullptr)) break;
  }
  return classifier.kinds();
}

std::vector<std::u16string> shell_items_to_paths(IShellItemArray *items) {
  std::vector<std::u16string> paths;
  const ComPtr<IEnumShellItems> items_enum = enum_items(items);
  if (!items_enum) return paths;
  for (;;) {
    ComPtr<IShellItem> item;
    if (items_enum->Next(1, item.put(), nullptr) != S_OK || !item) break;
    if (std::optional<std::u16string> path = shell_item_file_system_path(item.get()))
      paths.push_back(remove_long_path_prefix(*path));
  }
  return paths;
}

NVExplorerCommandContextDirect::NVExplorerCommandContextDirect(HWND owner,
                                                               std::vector<std::u16string> paths,
                                                               bool background)
    : owner_(owner), paths_(std::move(paths)), background_(background) {}

std::vector<std::u16string> NVExplorerCommandContextDirect::paths() {
  return paths_;
}
HWND NVExplorerCommandContextDirect::owner_window() {
  return owner_;
}
std::size_t NVExplorerCommandContextDirect::item_count() {
  return paths_.size();
}
bool NVExplorerCommandContextDirect::is_background() {
  return background_;
}
SelectionKinds NVExplorerCommandContextDirect::classify_selection() {
  return classify_path_list(paths_);
}
