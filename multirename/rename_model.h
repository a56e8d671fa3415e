// What the multi-rename dialog works on: the selected entries as rows, and
// each of their folders with all its entries, so that new names can be
// checked against the names that stay.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "multirename/platform/folder_listing.h"

namespace tessaly {

struct RenameFolder;

// One entry of a listed folder, selected or not.
struct Filename {
  enum class Status : std::uint32_t {
    pending = 0,       // passed the single-entry tests; only during validation
    fine = 2,          // will be renamed, or needs no test (not included)
    unchanged = 3,     // the new name equals the present name
    duplicate = 4,     // another included entry of the folder gets the same new name
    exists = 5,        // the new name belongs to an entry that keeps it, or a cycle
    empty = 6,         // the new name is empty
    bad_edges = 7,     // leading space, trailing space or trailing period
    too_long = 8,      // 256 or more UTF-16 code units
    bad_part_text = 9, // a text part of the current pattern holds invalid text
    // A selected entry whose name the current pattern does not fit (or that
    // the include filter let through): it would not be renamed with the rest.
    no_fit = 10,
  };

  bool is_folder = false;
  std::u16string name_key; // `name` upper-cased: the sort and lookup key
  std::u16string name;
  std::uint64_t date = 0;    // FILETIME (UTC) the tag <D> formats: the last-write time
  std::uint64_t created = 0; // FILETIME (UTC)
  std::uint64_t size = 0;
  bool read_only = false;
  bool included = false;  // takes part in renaming
  bool unselected = true; // no path named it (or its row was removed)
  bool pasted = false;    // new_name came from Paste Names
  bool fits = true;       // the name fits the current pattern (or new_name was pasted)
  Status status = Status::pending;
  std::uint32_t row = 0;
  std::uint32_t row_in_folder = 0;
  std::u16string new_name;
  RenameFolder *folder = nullptr; // the folder whose entries hold it
};

// Orders entries by name_key, ordinal. On a case-sensitive folder two names
// can share a key; the names themselves then keep both entries apart.
struct FilenameSorter {
  using is_transparent = void;
  bool operator()(const std::shared_ptr<Filename> &a, const std::shared_ptr<Filename> &b) const {
    return a->name_key != b->name_key ? a->name_key < b->name_key : a->name < b->name;
  }
  bool operator()(const std::shared_ptr<Filename> &a, std::u16string_view key) const {
    return std::u16string_view(a->name_key) < key;
  }
  bool operator()(std::u16string_view key, const std::shared_ptr<Filename> &b) const {
    return key < std::u16string_view(b->name_key);
  }
};

using FolderEntries = std::set<std::shared_ptr<Filename>, FilenameSorter>;

// One folder that holds selected entries.
struct RenameFolder {
  std::u16string key;  // `path` upper-cased
  std::u16string path; // as the first path that named it gave it, ending with "\"
  std::shared_ptr<FolderEntries> entries; // null until listed
  std::uint32_t row_counter = 0;
  // The order in which this folder's renames can run without collisions.
  std::vector<std::shared_ptr<Filename>> rename_order;
};

struct RenameFolderSorter {
  using is_transparent = void;
  bool operator()(const std::shared_ptr<RenameFolder> &a,
                  const std::shared_ptr<RenameFolder> &b) const {
    return a->key < b->key;
  }
  bool operator()(const std::shared_ptr<RenameFolder> &a, std::u16string_view key) const {
    return std::u16string_view(a->key) < key;
  }
  bool operator()(std::u16string_view key, const std::shared_ptr<RenameFolder> &b) const {
    return key < std::u16string_view(b->key);
  }
};

struct RenameModel {
  std::set<std::shared_ptr<RenameFolder>, RenameFolderSorter> folders;
  Filename::Status overall_status = Filename::Status::fine;
  bool any_changed = false;
  bool has_file = false; // a selected entry is a file
  // One per accepted path, in path order: the rows of the names list.
  std::vector<std::shared_ptr<Filename>> selected;
  // Paths left out for their length (the shell's rename takes no longer
  // paths), in path order; the dialog names them.
  std::vector<std::u16string> too_long_paths;
};

// Calls `visit` with every listed entry: folders in key order, the entries of
// each in name_key order.
template <typename Visit> void for_each_entry(const RenameModel &model, Visit &&visit) {
  for (const auto &folder : model.folders) {
    if (!folder->entries) continue;
    for (const auto &entry : *folder->entries)
      visit(*entry);
  }
}

// Where the model's folder listings come from: the system, or a test's own.
class FolderReader {
public:
  virtual ~FolderReader() = default;
  // `folder_path` ends with "\"; nothing when the folder cannot be listed.
  virtual std::optional<std::vector<platform::FolderEntry>>
  list(const std::u16string &folder_path) = 0;
};

// The real folders, through the core's file-system service.
FolderReader &system_folder_reader();

// Upper-casing of this library: one UTF-16 unit at a time through the core's
// Unicode table, the same in every build and locale.
std::u16string upper_key(std::u16string_view text);

// Paths of this many UTF-16 units or more are skipped.
inline constexpr std::size_t max_selected_path = 260;

// Fills an empty model; true when at least one path was accepted. A path of
// max_selected_path units or more goes to `too_long_paths`. A bare name
// (no backslash) is looked up in the folder of the path before it, and skipped
// as the first path: the process's current directory is not the user's folder.
bool build_rename_model(RenameModel &model, const std::vector<std::u16string> &paths,
                        FolderReader &reader = system_folder_reader());
std::shared_ptr<RenameFolder> get_or_add_folder(RenameModel &model, const std::u16string &path);
void read_folder_entries(RenameFolder &folder, FolderReader &reader = system_folder_reader());
// The entry whose key equals the upper-cased name; of two such entries (a
// case-sensitive folder) the one spelt exactly as given.
std::shared_ptr<Filename> find_entry(const RenameFolder &folder, std::u16string_view name);

struct IncludeFilter {
  std::u16string pattern;       // a pattern text of the pattern engine
  std::u16string pattern_upper; // the same, upper-cased
  bool with_extension = false;  // names are tested whole, else without their extension
};

IncludeFilter make_include_filter(std::u16string pattern, bool with_extension);
// Sets `included` of every selected entry; true when a flag changed.
bool apply_include_filter(RenameModel &model, const IncludeFilter &filter);

struct PatternNames {
  std::vector<std::u16string> names;
  std::u16string extension; // common extension: ".jpg", ".*" or empty
};

// The input of the pattern engine: the stems (or whole names) of the selected
// entries, folders in key order, entries in name_key order.
PatternNames names_for_pattern(const RenameModel &model, bool whole_names);

// Sets row, row_in_folder and the folders' counters for the rows in list order.
void number_rows(RenameModel &model, std::span<Filename *const> rows);
// The model's selected entries as rows, in order.
std::vector<Filename *> selected_rows(const RenameModel &model);

// Where a name's extension starts (its last "."), or npos.
std::size_t extension_start(std::u16string_view name);

} // namespace tessaly
