/*
 * Turns the selected paths into a model of folders and entries, then filters, numbers and hands
 * out those entries. build_rename_model comes first: it groups the paths by folder, reads a folder
 * when its first name turns up and marks the entries it finds as selected. The later steps work on
 * those marks and on the upper-case keys made during reading, which is why lookups and the include
 * filter ignore letter case.
 */
#include "multirename/rename_model.h"

#include "core/unicode_tables.h"
#include "multirename/part_transforms.h"

#include <algorithm>

namespace tessaly {
namespace {

class SystemFolderReader final : public FolderReader {
public:
  std::optional<std::vector<platform::FolderEntry>>
  list(const std::u16string &folder_path) override {
    return platform::list_folder(folder_path);
  }
};

} // namespace

// One reader without state serves the whole process; it is made on first use and callers do not
// own it.
FolderReader &system_folder_reader() {
  static SystemFolderReader reader;
  return reader;
}

namespace {

void upper_in_place(std::u16string &text) {
  for (auto &unit : text)
    unit = unicode::to_upper(unit);
}

} // namespace

// Converts unit by unit, so the key is as long as the text and a position in one is valid in the
// other.
std::u16string upper_key(std::u16string_view text) {
  std::u16string upper(text);
  upper_in_place(upper);
  return upper;
}

// Gives the position of the last dot, or npos without one: 5 for "a.tar.gz", and 0 for ".profile",
// whose stem is thus empty.
std::size_t extension_start(std::u16string_view name) {
  return name.rfind(u'.');
}

// When the set already holds an equal folder, insert returns that one and the new object is
// dropped, so the path keeps its first spelling.
std::shared_ptr<RenameFolder> get_or_add_folder(RenameModel &model, const std::u16string &path) {
  auto folder = std::make_shared<RenameFolder>();
  folder->key = upper_key(path);
  folder->path = path;
  return *model.folders.insert(std::move(folder)).first;
}

// A failed listing leaves an empty set rather than a null one, so build_rename_model does not try
// the same folder again for its next name.
void read_folder_entries(RenameFolder &folder, FolderReader &reader) {
  auto entries = std::make_shared<FolderEntries>();
  std::vector<std::shared_ptr<Filename>> made;
  if (auto listed = reader.list(folder.path)) {
    made.reserve(listed->size());
    for (auto &found : *listed) {
      if (found.name.empty() || found.name == u"." || found.name == u"..") continue;
      auto entry = std::make_shared<Filename>();
      entry->is_folder = (found.attributes & platform::attribute_directory) != 0;
      entry->read_only = (found.attributes & platform::attribute_read_only) != 0;
      // The key has to be made before the next line moves the name away.
      entry->name_key = upper_key(found.name);
      entry->name = std::move(found.name);
      entry->date = found.last_write_time;
      entry->created = found.creation_time;
      entry->size = found.size;
      // A plain back pointer: the folder must stay at its address for as long as its entries are
      // used.
      entry->folder = &folder;
      made.push_back(std::move(entry));
    }
  }
  // Sorted first, the set is built by appending at its end.
  std::sort(made.begin(), made.end(), FilenameSorter());
  for (auto &entry : made)
    entries->insert(entries->end(), std::move(entry));
  folder.entries = std::move(entries);
}

// Prefers the entry spelled exactly like `name` and falls back to the first with the same key, as
// "a" and "A" can both exist in a case-sensitive folder. Null when the folder has not been read or
// holds no such key.
std::shared_ptr<Filename> find_entry(const RenameFolder &folder, std::u16string_view name) {
  if (!folder.entries) return nullptr;
  // Validation looks every new name up: the key of a name of usual length is
  // made on the stack instead of in a new string each time. (Not in a
  // thread_local buffer, which would keep the library loaded in its host.)
  char16_t local[512];
  // Declared outside the branch because `key` may view it until the lookup is done. Names of up to
  // 512 units use the local array instead.
  std::u16string long_key;
  std::u16string_view key;
  if (name.size() <= std::size(local)) {
    std::transform(name.begin(), name.end(), local, unicode::to_upper);
    key = std::u16string_view(local, name.size());
  } else {
    long_key = upper_key(name);
    key = long_key;
  }
  auto [first, last] = folder.entries->equal_range(key);
  for (auto it = first; it != last; ++it)
    if ((*it)->name == name) return *it;
  return first != last ? *first : nullptr;
}

// A path without a backslash belongs to the folder of the last path that had one: "C:\A\x.txt"
// followed by "y.txt" selects two entries of "C:\A\". Names that are not found are passed over,
// and the result is true once one entry was selected.
bool build_rename_model(RenameModel &model, const std::vector<std::u16string> &paths,
                        FolderReader &reader) {
  bool accepted = false;
  std::shared_ptr<RenameFolder> current;
  for (const auto &path : paths) {
    if (path.size() >= max_selected_path) {
      model.too_long_paths.push_back(path);
      continue;
    }
    std::u16string name;
    const auto slash = path.rfind(u'\\');
    if (slash != std::u16string::npos) {
      // The backslash stays on the folder path, as the folder listing expects it there.
      current = get_or_add_folder(model, path.substr(0, slash + 1));
      name = path.substr(slash + 1);
    } else {
      if (!current) continue;
      name = path;
    }
    // A path that ends in a backslash adds its folder to the model but selects nothing.
    if (name.empty()) continue;
    if (!current->entries) read_folder_entries(*current, reader);
    auto entry = find_entry(*current, name);
    if (!entry) continue;
    entry->unselected = false;
    model.selected.push_back(entry);
    if (!entry->is_folder) model.has_file = true;
    accepted = true;
  }
  return accepted;
}

IncludeFilter make_include_filter(std::u16string pattern, bool with_extension) {
  IncludeFilter filter;
  // The upper-case copy is taken before the pattern is moved from.
  filter.pattern_upper = upper_key(pattern);
  filter.pattern = std::move(pattern);
  filter.with_extension = with_extension;
  return filter;
}

// Returns whether an entry went in or out, so applying the same filter again gives false. An empty
// pattern includes each selected entry, and an excluded entry loses its new name.
bool apply_include_filter(RenameModel &model, const IncludeFilter &filter) {
  bool changed = false;
  for_each_entry(model, [&](Filename &entry) {
    if (entry.unselected) return;
    bool included = true;
    if (!filter.pattern.empty()) {
      std::u16string_view tested = entry.name_key;
      if (!filter.with_extension) {
        const auto dot = extension_start(tested);
        if (dot != std::u16string_view::npos) tested = tested.substr(0, dot);
      }
      included = wildcard_match(filter.pattern_upper, tested);
    }
    if (included != entry.included) changed = true;
    entry.included = included;
    if (!included) entry.new_name.clear();
  });
  return changed;
}

// Stems and common extension are gathered in one pass. ".jpg" twice gives ".jpg"; ".jpg" then
// ".png", or then a name without a dot, gives ".*"; a first name without a dot gives an empty
// extension whatever follows.
PatternNames names_for_pattern(const RenameModel &model, bool whole_names) {
  PatternNames result;
  // The kept extension while every name so far had the same one; once that
  // breaks, ".*" when one had been kept, else (the first name had none) empty.
  enum class Common { none_yet, same, mixed, empty } common = Common::none_yet;
  std::u16string kept;
  for_each_entry(model, [&](const Filename &entry) {
    if (entry.unselected) return;
    const std::u16string &name = entry.name;
    const auto dot = whole_names ? std::u16string::npos : extension_start(name);
    result.names.push_back(name.substr(0, dot)); // npos keeps the whole name
    if (whole_names) return;
    // A view into the entry's own name, dot included, so nothing is copied until an extension is
    // kept.
    const std::u16string_view extension =
        dot == std::u16string::npos ? std::u16string_view() : std::u16string_view(name).substr(dot);
    switch (common) {
    case Common::none_yet:
      if (dot == std::u16string::npos) {
        common = Common::empty;
      } else {
        kept = extension;
        common = Common::same;
      }
      break;
    case Common::same:
      // The comparison is exact, so ".JPG" after ".jpg" counts as mixed.
      if (dot == std::u16string::npos || extension != kept) common = Common::mixed;
      break;
    case Common::mixed:
    case Common::empty:
      break;
    }
  });
  if (common == Common::same) result.extension = kept;
  if (common == Common::mixed) result.extension = u".*";
  return result;
}

// Rows from folders A, B, A get row 0, 1, 2 and row_in_folder 0, 0, 1. The counters are cleared
// first so that a second call starts afresh; an entry outside `rows` ends with row 0, just like
// the first row.
void number_rows(RenameModel &model, std::span<Filename *const> rows) {
  for (const auto &folder : model.folders)
    folder->row_counter = 0;
  for_each_entry(model, [](Filename &entry) { entry.row = 0; });
  std::uint32_t index = 0;
  for (Filename *entry : rows) {
    entry->row = index++;
    if (entry->folder) entry->row_in_folder = entry->folder->row_counter++;
  }
}

// Keeps the order of selection. The pointers are borrowed and hold only while the model keeps the
// entries.
std::vector<Filename *> selected_rows(const RenameModel &model) {
  std::vector<Filename *> rows;
  rows.reserve(model.selected.size());
  for (const auto &entry : model.selected)
    rows.push_back(entry.get());
  return rows;
}

} // namespace tessaly
