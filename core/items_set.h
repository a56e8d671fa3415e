// The selection: absolute paths placed as items in one tree under drive and
// server folders, the selected items in selection order, and the lazily
// computed flags that tell whether it holds files, folders and links.
#pragma once

#include "core/items.h"
#include "core/path_list.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class ItemFilter;
class PelorinRunner;

// Reads the attributes of the paths NVItemsSet::add_all is given in place of
// the file system, for tests that count the reads; null restores the file
// system. Not to be changed while add_all runs.
using GivenPathReader =
    std::function<std::optional<platform::FileAttributeData>(const std::u16string &long_path)>;
void set_given_path_reader(const GivenPathReader *reader);

// Not thread-safe: one thread fills and queries a set (its flags are cached
// without locking).
class NVItemsSet {
public:
  using ItemList = std::vector<std::shared_ptr<NVItemBase>>;

  NVItemsSet();
  explicit NVItemsSet(const std::u16string &path);
  explicit NVItemsSet(const std::vector<std::u16string> &paths);

  const ItemList &selected() const { return selected_; }
  const std::shared_ptr<NVItemFolder> &root() const { return root_; }

  // Places an absolute path: "C:\x\y", "\\srv\share\x", a drive or server
  // root ("C:\", "\\srv", "\\srv\"), a folder with a trailing backslash
  // ("C:\Docs\"), or a long form of those ("\\?\C:\x", "\\?\UNC\srv\x").
  // Raises NVItemException or std::runtime_error "GetFileAttributesEx
  // failed"; the selected list is then as before.
  void add(const std::u16string &path);
  // add for each path in order, the paths' attributes read ahead on worker
  // threads (the file system answers many lookups at once far faster than
  // one after another). A path that add refuses goes to refused with add's
  // error, in order, and the rest are added.
  using RefusedPath = std::function<void(const std::u16string &path, const std::exception &error)>;
  using ItemVisitor = std::function<void(const std::shared_ptr<NVItemBase> &)>;
  void add_all(const std::vector<std::u16string> &paths, const RefusedPath &refused);
  // The same over paths held end to end, whose memory is given back as they
  // are placed.
  void add_all(PathList paths, const RefusedPath &refused);
  // Paths read ahead as add_all reads them, for a caller that places paths
  // as they come in and writes each item as it is placed: a batch is read on
  // any thread, then its paths are placed in order on the set's own thread
  // with place_read.
  class ReadPaths {
  public:
    // Reads the paths from first to last (not including it); what was read
    // before is dropped.
    void read(const PathList &paths, std::size_t first, std::size_t last);
    // The same where paths came of lines of standard input: the line of each
    // path from first on that platform::full_path_of_plain_line made, or an
    // empty view for a path of another road. Such a path is plain as it
    // stands and is looked up by its line.
    void read(const PathList &paths, std::size_t first, std::size_t last,
              std::span<const std::string_view> plain_lines);

  private:
    friend class NVItemsSet;
    // The same keeping a folder's item among those of the batch, or on its
    // own (folders_apart); the batch's storage of items, if any.
    std::shared_ptr<NVItemStorage> read(const PathList &paths, std::size_t first, std::size_t last,
                                        bool folders_apart,
                                        std::span<const std::string_view> plain_lines = {});
    struct Entry {
      std::optional<platform::FileAttributeData> data;
      std::shared_ptr<NVItemBase> item;
      bool plain_as_given = false; // the path is its own plain form
    };
    std::vector<Entry> entries_;
  };
  // Places the path read at that index of the batch (counted from the
  // batch's first) as add does, refused as add_all refuses it. The selected
  // item goes to visit instead of the selection, and a file is kept in the
  // tree by its name alone (NVItemFolder::add_child_by_name): once visit
  // returns, nothing holds it but the batch, until the next read.
  void place_read(ReadPaths &read, std::size_t index, const std::u16string &path,
                  const RefusedPath &refused, const ItemVisitor &visit);
  // The two branches of add on their own, without its checks and without
  // resetting the flags.
  void add_drive_path(const std::u16string &path);
  void add_unc_path(const std::u16string &path);

  // The top-level folder of that name, made by name when missing. Raises
  // NVItemException status 2 when the name is taken by something else.
  std::shared_ptr<NVItemFolder> top_folder(const std::u16string &name);
  // Places the part of the path after the separator at index, below the
  // top-level folder.
  void add_path_below(const std::u16string &path, std::size_t index,
                      const std::shared_ptr<NVItemFolder> &top);

  // Empties the selection; the tree and its caches stay.
  void clear();

  bool has_files();
  bool has_folders();
  bool has_links();

  // The selection with each selected folder replaced by the files below it,
  // depth first in name order, down to max_depth levels (0 or less: no limit;
  // the selected folder is level 1). Links to folders below a selected folder
  // are not entered; the folder filter, when given and not empty, decides
  // which subfolders are entered. Stops early when the runner reports an
  // abort.
  ItemList expand_folders(std::int32_t max_depth, PelorinRunner &runner,
                          ItemFilter *folder_filter = nullptr);
  // The same walk handing each item to visit as soon as it is reached, in the
  // same order, so that a caller can use the first items while later folders
  // are still being listed. When the set does not keep listings, a folder the
  // walk listed is emptied again once the walk leaves it: visit must then be
  // done with an item when it returns.
  void expand_folders(std::int32_t max_depth, PelorinRunner &runner, ItemFilter *folder_filter,
                      const ItemVisitor &visit);
  // The same for a caller that keeps items a while after visit returns (it
  // works on them ahead of the text): when the walk empties a folder it is
  // done with, its children go to release, in the order the walk leaves the
  // folders, so that the caller frees them once it is done with the items
  // visited before (their parents must live as long as they are used).
  using FolderRelease = std::function<void(NVItemFolder::ChildMap children)>;
  void expand_folders(std::int32_t max_depth, PelorinRunner &runner, ItemFilter *folder_filter,
                      const ItemVisitor &visit, const FolderRelease &release);
  void collect_folder_files(ItemList &result, NVItemFolder &folder, std::int32_t depth,
                            std::int32_t max_depth, PelorinRunner &runner,
                            ItemFilter *folder_filter);

  // Whether folders listed by a walk that hands items to a visitor keep their
  // items (the default), so that later runs over the set reuse them. A caller
  // that runs once over a set and writes the items as they come (the console
  // program) turns it off: the walk's memory then follows the tree's depth and
  // width, not its count of files.
  void set_keeps_listings(bool keeps) { keeps_listings_ = keeps; }
  bool keeps_listings() const { return keeps_listings_; }

  // Whether the folders a walk lists read every entry's times and size with
  // the listing, on the workers that list ahead, for a run that shows or
  // sorts by them; otherwise (the default) they are read when first asked
  // for, by each item's full path, and a run of names reads none.
  void set_listings_read_attributes(bool read) { listings_read_attributes_ = read; }

  // The processors that walks count on in place of those the process may run
  // on (one: every folder listed on the walking thread), for tests; 0 goes
  // back to the process's own.
  static void set_walk_processors(unsigned count);

  // Folders whose listing failed during the last expand_folders, by full path,
  // for callers that report them.
  const std::vector<std::u16string> &unlisted_folders() const { return unlisted_folders_; }

private:
  void compute_flags();
  // add with the path's plain form (the path itself, or its normalised form
  // and whether a trailing backslash was removed from it) known.
  void add_plain(const std::u16string &path, const std::u16string &plain, bool names_folder);
  // Places the path's last component, from start on, in the parent folder.
  void place_last_component(const std::u16string &path, std::size_t start, NVItemFolder &parent);
  // During add_all: places a plain path whose folders are those of the path
  // placed last, without looking them up again; false when they are not.
  bool add_below_placed_parent(const std::u16string &path);
  // The listing ahead, the place of the folder being walked (child positions
  // from a selected folder, which orders the work ahead) and whether listed
  // folders are emptied again once walked.
  struct Walk;
  void expand_folders(std::int32_t max_depth, PelorinRunner &runner, ItemFilter *folder_filter,
                      const ItemVisitor &visit, bool release_listings,
                      const FolderRelease *release = nullptr);
  // collect_folder_files with the subfolders it will enter listed ahead on
  // worker threads when the walk has a listing ahead.
  void collect_folder_files(const ItemVisitor &visit, NVItemFolder &folder, std::int32_t depth,
                            std::int32_t max_depth, PelorinRunner &runner,
                            ItemFilter *folder_filter, Walk &walk);

  std::shared_ptr<NVItemFolder> root_;
  ItemList selected_;
  std::int32_t has_files_ = -1;
  std::int32_t has_folders_ = -1;
  std::int32_t has_links_ = -1;
  std::vector<std::u16string> unlisted_folders_;
  bool keeps_listings_ = true;
  bool listings_read_attributes_ = false;
  struct PathReading;
  struct Placing;
  // During add_all and place_read: the attributes read ahead for the path
  // being added (nothing when they could not be read) and the item made from
  // them.
  using ReadAhead = ReadPaths::Entry;
  ReadAhead *read_ahead_ = nullptr;
  // Places the path read ahead into entry as add places it, or hands it to
  // refused with add's error; whether it was placed. placed_parent_ is set.
  bool place_entry(ReadAhead &entry, const std::u16string &path, const RefusedPath &refused);
  // During place_read: files are kept in the tree by name alone.
  bool files_by_name_ = false;
  // During add_all and place_read: the text of the folders of the path
  // placed last, up to and with its last backslash, and the folder it led to;
  // and the same for earlier paths whose every folder was found (or made) by
  // its very spelling. A child of that spelling goes before its case
  // variants and is never replaced, so later paths cannot lead that text to
  // another folder; paths that visit many folders in turn then find theirs
  // without a walk down from the top-level folder.
  struct PlacedParent {
    // The text of the folders, as by_spelling holds it or in own_prefix.
    std::u16string_view prefix;
    std::u16string own_prefix;
    NVItemFolder *folder = nullptr;
    // Folders by such texts, compared as bytes. Paths of many folders in
    // turn look one up for every path: one slot read tells most texts
    // apart, the slot's hash before the text, and the texts lie end to end.
    class BySpelling {
    public:
      std::size_t size() const { return count_; }
      // The folder of that text, and the text as the table holds it (valid
      // until the next add or clear).
      NVItemFolder *find(std::u16string_view text, std::u16string_view *held = nullptr) const;
      // A text not there yet.
      void add(std::u16string_view text, NVItemFolder *folder);
      void clear();

    private:
      struct Slot {
        std::uint64_t hash = 0; // 0: free
        NVItemFolder *folder = nullptr;
        std::size_t text = 0; // where in texts_
      };
      static std::uint64_t hash_of(std::u16string_view text);
      // Into the first free slot from the one its hash names.
      static void place(std::vector<Slot> &slots, const Slot &slot);
      std::vector<Slot> slots_;
      std::u16string texts_; // each text's length, then its units
      std::size_t count_ = 0;
    };
    BySpelling by_spelling;
  };
  PlacedParent *placed_parent_ = nullptr;
  // The folders of the path place_read placed last: its folders are never
  // freed, so the next call takes them again.
  PlacedParent placed_between_reads_;
  // During add_all: where the children maps of the folders it makes take their
  // nodes from.
  NVItemFolder::ChildMap::allocator_type placing_nodes_;
};
