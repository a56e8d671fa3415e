// Placing selected paths in the item tree, the selection's flags and the
// expansion of selected folders into their files.
#include "core/items_set.h"

#include "core/batch_pipeline.h"
#include "core/folder_listing_ahead.h"
#include "core/item_filter.h"
#include "core/long_path.h"
#include "core/pelorin_runner.h"
#include "core/platform/processors.h"
#include "core/text_conversion.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace {

[[noreturn]] void not_absolute(const std::u16string &path) {
  throw NVItemException(path, NVItemException::PathNotAbsolute);
}

// The components after the top-level name, starting at index: no empty one,
// except that the text may end with one backslash.
bool components_well_formed(const std::u16string &path, std::size_t index) {
  if (index >= path.size()) return true;
  std::size_t end = path.size();
  if (path[end - 1] == u'\\') --end;
  if (end <= index || path[end - 1] == u'\\') return false; // an empty last component
  for (std::size_t i = index; i < end; ++i)
    if (path[i] == u'\\' && (i == index || path[i - 1] == u'\\')) return false;
  return path[index] != u'\\';
}

// The plain absolute form of a selected path, with a trailing backslash after a
// folder removed (a drive or server root keeps its own). Long forms become
// plain; anything that is not a drive or server path is refused. Most paths
// are plain already: they are then taken as they are, without a copy.
struct Selection {
  std::u16string changed; // the plain form when it differs from the path
  bool differs = false;
  bool names_folder = false; // a trailing backslash after a folder was removed

  const std::u16string &plain(const std::u16string &path) const { return differs ? changed : path; }
};

Selection normalised_selection(const std::u16string &path) {
  // The file system would read such a path up to the NUL: another entry.
  if (path.find(u'\0') != std::u16string::npos) not_absolute(path);
  Selection selection;
  if (starts_with(path, u"\\\\?\\UNC\\")) {
    selection.changed = u"\\\\" + path.substr(8);
    selection.differs = true;
  } else if (starts_with(path, u"\\\\?\\")) {
    selection.changed = path.substr(4);
    selection.differs = true;
    if (selection.changed.size() < 2 || selection.changed[1] != u':') not_absolute(path);
  }
  const std::u16string &plain = selection.plain(path);
  if (plain.size() < 3) not_absolute(path);

  std::size_t rest = 0; // index of the first component after the top-level name
  if (plain[1] == u':' && is_drive_letter(plain[0])) {
    if (plain[2] != u'\\') not_absolute(path);
    rest = 3;
  } else if (plain[0] == u'\\' && plain[1] == u'\\' && plain[2] != u'\\') {
    const std::size_t end = plain.find(u'\\', 2);
    const std::u16string_view server =
        std::u16string_view(plain).substr(2, end == std::u16string::npos ? end : end - 2);
    // "\\.\..." and "\\?\..." are device paths, not servers.
    if (server == u"." || server == u"?") not_absolute(path);
    if (end == std::u16string::npos) return selection;
    rest = end + 1;
  } else {
    not_absolute(path);
  }
  if (!components_well_formed(plain, rest)) not_absolute(path);
  if (plain.size() > rest && plain.back() == u'\\') {
    if (selection.differs)
      selection.changed.pop_back();
    else
      selection.changed.assign(path, 0, path.size() - 1);
    selection.differs = true;
    selection.names_folder = true;
  }
  return selection;
}

} // namespace

void NVItemsSet::set_walk_processors(unsigned count) {
  FolderListingAhead::set_processors(count);
}

NVItemsSet::NVItemsSet() : root_(std::make_shared<NVItemFolder>(std::u16string())) {}

NVItemsSet::NVItemsSet(const std::u16string &path) : NVItemsSet() {
  add(path);
}

NVItemsSet::NVItemsSet(const std::vector<std::u16string> &paths) : NVItemsSet() {
  for (const auto &path : paths)
    add(path);
}

void NVItemsSet::add(const std::u16string &path) {
  const Selection selection = normalised_selection(path);
  add_plain(path, selection.plain(path), selection.names_folder);
}

void NVItemsSet::add_plain(const std::u16string &path, const std::u16string &plain,
                           bool names_folder) {
  has_files_ = has_folders_ = has_links_ = -1;
  const std::size_t selected_before = selected_.size();
  if (!add_below_placed_parent(plain)) {
    if (plain[1] == u':')
      add_drive_path(plain);
    else
      add_unc_path(plain);
  }
  // "C:\a.txt\" names a folder that is not there.
  if (names_folder && selected_.size() > selected_before && !selected_.back()->is_folder()) {
    selected_.pop_back();
    throw NVItemException(path, NVItemException::SubfolderNotFolder);
  }
}

namespace {

std::atomic<const GivenPathReader *> replaced_reader{nullptr};

} // namespace

// What add reads of a path, read ahead: the attributes of the last component
// of its plain form, when the path goes below a drive or server folder (never
// a root itself), and the item made from them, so that the placing thread
// only places it. One buffer and one reader serve a run of paths: the paths
// of one folder that come one after another are looked up from that folder.
struct NVItemsSet::PathReading {
  std::u16string long_path;
  std::u16string given;
  platform::AttributeReader reader;
  // The run's items share one storage: a few allocations instead of one an
  // item, and its items lie together in the order they are placed.
  std::shared_ptr<NVItemStorage> storage;
  // Folders made on their own, so that a folder kept in the tree does not
  // keep the storage of files let go.
  bool folders_apart = false;

  // `left` paths of the run are still to be read, this one with them; the
  // line it was made of when full_path_of_plain_line made it.
  void read(std::u16string_view path, ReadAhead &read, std::size_t left,
            std::string_view plain_line) {
    read = ReadAhead();
    try {
      const GivenPathReader *replaced = replaced_reader.load(std::memory_order_relaxed);
      // A plain line's path is plain by its making, and taken as it lies.
      Selection selection;
      std::u16string_view plain = path;
      if (!plain_line.empty() && !replaced) {
        read.data = reader.read_plain_line(plain_line, path);
      } else {
        given.assign(path);
        selection = normalised_selection(given);
        const std::u16string &plain_text = selection.plain(given);
        plain = plain_text;
        add_long_path_prefix(plain_text, long_path);
        read.data = replaced ? (*replaced)(long_path) : reader.read(long_path);
      }
      read.plain_as_given = !selection.differs;
      const std::size_t separator = plain.rfind(u'\\');
      if (!read.data || separator + 1 >= plain.size()) return;
      const std::u16string_view name = plain.substr(separator + 1);
      NVItemInfo info = item_info_from_attributes(*read.data, {});
      if (folders_apart && info.folder) {
        info.name = name;
        read.item = NVItemBase::create_shared(info);
        return;
      }
      // Room for the rest of the run, their names taken as long as this one.
      if (!storage)
        storage = std::make_shared<NVItemStorage>(
            left * NVItemFolder::entry_bytes(false, name.size()), left);
      read.item = std::shared_ptr<NVItemBase>(storage, storage->make_item(info, name));
    } catch (const std::exception &) {
      // add refuses it again, with its own error.
      read.plain_as_given = false;
    }
  }
};

std::shared_ptr<NVItemStorage>
NVItemsSet::ReadPaths::read(const PathList &paths, std::size_t first, std::size_t last,
                            bool folders_apart, std::span<const std::string_view> plain_lines) {
  entries_.resize(last - first);
  PathReading reading;
  reading.folders_apart = folders_apart;
  for (std::size_t i = first; i < last; ++i)
    reading.read(paths[i], entries_[i - first], last - i,
                 i - first < plain_lines.size() ? plain_lines[i - first] : std::string_view());
  return std::move(reading.storage);
}

void NVItemsSet::ReadPaths::read(const PathList &paths, std::size_t first, std::size_t last) {
  read(paths, first, last, true);
}

void NVItemsSet::ReadPaths::read(const PathList &paths, std::size_t first, std::size_t last,
                                 std::span<const std::string_view> plain_lines) {
  read(paths, first, last, true, plain_lines);
}

// However a placing call ends (refused may raise), nothing is left pointing
// into it.
struct NVItemsSet::Placing {
  NVItemsSet &set;
  ~Placing() {
    set.read_ahead_ = nullptr;
    set.placed_parent_ = nullptr;
    set.files_by_name_ = false;
    set.placing_nodes_ = {};
  }
};

bool NVItemsSet::place_entry(ReadAhead &entry, const std::u16string &path,
                             const RefusedPath &refused) {
  read_ahead_ = &entry;
  try {
    // A path the workers found plain needs no second look.
    if (entry.plain_as_given)
      add_plain(path, path, false);
    else
      add(path);
  } catch (const std::exception &error) {
    read_ahead_ = nullptr;
    placed_parent_->folder = nullptr;
    refused(path, error);
    return false;
  }
  read_ahead_ = nullptr;
  return true;
}

void NVItemsSet::place_read(ReadPaths &read, std::size_t index, const std::u16string &path,
                            const RefusedPath &refused, const ItemVisitor &visit) {
  ReadAhead &entry = read.entries_[index];
  const std::size_t before = selected_.size();
  Placing placing{*this};
  placed_parent_ = &placed_between_reads_;
  files_by_name_ = true;
  if (!place_entry(entry, path, refused) || selected_.size() == before) return;
  // The batch holds it from here on, as it held the item made ahead.
  entry.item = std::move(selected_.back());
  selected_.pop_back();
  visit(entry.item);
}

void set_given_path_reader(const GivenPathReader *reader) {
  replaced_reader.store(reader);
}

void NVItemsSet::add_all(const std::vector<std::u16string> &paths, const RefusedPath &refused) {
  add_all(PathList(paths), refused);
}

void NVItemsSet::add_all(PathList paths, const RefusedPath &refused) {
  // What add reads of each path is read ahead on worker threads, a batch at a
  // time, while this thread places the paths before it; the read-ahead lives
  // in a ring of a few batches, whatever the number of paths.
  constexpr std::size_t batch = 256;
  constexpr std::size_t window = 32;
  struct Batch {
    std::size_t first = 0;
    std::size_t last = 0;
    ReadPaths paths_read;
    // Room for the map nodes that place the batch's items, made in the
    // batch's storage by the worker that filled it, its pages touched there:
    // the placing thread then never waits on fresh memory for them.
    void *node_room = nullptr;
    std::size_t node_bytes = 0;
    std::shared_ptr<NVItemStorage> owner;
  };
  std::vector<Batch> ring(window);
  std::size_t next = 0;
  BatchPipeline steps;
  steps.fill = [&](std::size_t slot) {
    if (next == paths.size()) return false;
    ring[slot].first = next;
    next = ring[slot].last = std::min(paths.size(), next + batch);
    return true;
  };
  steps.work = [&](std::size_t slot) {
    Batch &ahead = ring[slot];
    ahead.owner = ahead.paths_read.read(paths, ahead.first, ahead.last, false);
    ahead.node_room = nullptr;
    if (ahead.owner) {
      ahead.node_bytes = (ahead.last - ahead.first) * NVItemFolder::node_bytes;
      ahead.node_room = ahead.owner->allocate(ahead.node_bytes, alignof(std::max_align_t));
      std::memset(ahead.node_room, 0, ahead.node_bytes);
    }
  };

  // Paths of one folder mostly come one after another: the folder found for
  // one is taken again for the next without looking up each of its names.
  selected_.reserve(selected_.size() + paths.size());
  // The folders made here take their children's nodes from one storage, which
  // takes the room the workers made.
  const auto nodes = std::make_shared<NVItemStorage>(0, 0);
  Placing placing{*this};
  placing_nodes_ = NVItemFolder::ChildMap::allocator_type(nodes);
  PlacedParent placed;
  placed_parent_ = &placed;
  std::u16string path;
  steps.take = [&](std::size_t slot) {
    Batch &ahead = ring[slot];
    // The paths of the batches placed are read no more, by this thread or the
    // workers (they are past them): their memory goes to the items to come.
    paths.release_before(ahead.first);
    if (ahead.node_room) {
      try {
        nodes->take_room(ahead.node_room, ahead.node_bytes, std::move(ahead.owner));
      } catch (const std::bad_alloc &) {
        // The nodes then take memory of their own.
      }
    }
    for (std::size_t i = ahead.first; i < ahead.last; ++i) {
      path.assign(paths[i]);
      place_entry(ahead.paths_read.entries_[i - ahead.first], path, refused);
    }
    return true;
  };
  // As many workers as keep busy: one for every four batches.
  steps.run(window, static_cast<unsigned>(
                        std::clamp<std::size_t>((paths.size() + 4 * batch - 1) / (4 * batch), 1,
                                                platform::usable_processor_count())));
}

namespace {

bool same_units(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0;
}

} // namespace

std::uint64_t NVItemsSet::PlacedParent::BySpelling::hash_of(std::u16string_view text) {
  // Never 0, which marks a free slot.
  return XXH3_64bits(text.data(), text.size() * sizeof(char16_t)) | 1;
}

void NVItemsSet::PlacedParent::BySpelling::place(std::vector<Slot> &slots, const Slot &slot) {
  const std::size_t mask = slots.size() - 1;
  std::size_t at = slot.hash & mask;
  while (slots[at].hash != 0)
    at = (at + 1) & mask;
  slots[at] = slot;
}

NVItemFolder *NVItemsSet::PlacedParent::BySpelling::find(std::u16string_view text,
                                                         std::u16string_view *held) const {
  if (count_ == 0) return nullptr;
  const std::uint64_t hash = hash_of(text);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = hash & mask; slots_[at].hash != 0; at = (at + 1) & mask) {
    const Slot &slot = slots_[at];
    if (slot.hash != hash) continue;
    const std::u16string_view stored =
        std::u16string_view(texts_).substr(slot.text + 1, texts_[slot.text]);
    if (!same_units(text, stored)) continue;
    if (held) *held = stored;
    return slot.folder;
  }
  return nullptr;
}

void NVItemsSet::PlacedParent::BySpelling::add(std::u16string_view text, NVItemFolder *folder) {
  // A text longer than a length unit tells is left out: its paths take the
  // walk down from the top-level folder.
  if (text.size() > 0xFFFF) return;
  if (2 * (count_ + 1) > slots_.size()) {
    std::vector<Slot> grown(std::max<std::size_t>(64, 2 * slots_.size()));
    for (const Slot &slot : slots_)
      if (slot.hash != 0) place(grown, slot);
    slots_ = std::move(grown);
  }
  place(slots_, Slot{hash_of(text), folder, texts_.size()});
  texts_.push_back(static_cast<char16_t>(text.size()));
  texts_.append(text);
  ++count_;
}

void NVItemsSet::PlacedParent::BySpelling::clear() {
  slots_.clear();
  texts_.clear();
  count_ = 0;
}

bool NVItemsSet::add_below_placed_parent(const std::u16string &path) {
  if (!placed_parent_) return false;
  PlacedParent &placed = *placed_parent_;
  const std::size_t separator = path.rfind(u'\\');
  if (separator == std::u16string::npos || separator + 1 == path.size()) return false;
  const std::u16string_view prefix(path.data(), separator + 1);
  // Only the tree from the top-level folder down to that folder was looked
  // at, and placing a path changes nothing there but the folder's own
  // children: the same text of folders leads to the same folder again.
  if (!placed.folder || !same_units(prefix, placed.prefix)) {
    NVItemFolder *const known = placed.by_spelling.find(prefix, &placed.prefix);
    if (!known) return false;
    placed.folder = known;
  }
  place_last_component(path, prefix.size(), *placed.folder);
  return true;
}

void NVItemsSet::place_last_component(const std::u16string &path, std::size_t start,
                                      NVItemFolder &parent) {
  if (!read_ahead_) {
    selected_.push_back(parent.add_child(read_item_info(path, path.substr(start))));
    return;
  }
  // Made ahead unless the attributes could not be read.
  std::shared_ptr<NVItemBase> item = std::move(read_ahead_->item);
  if (!item || item->name() != std::u16string_view(path).substr(start))
    item = NVItemBase::create_shared(read_item_info(read_ahead_->data, path.substr(start)));
  selected_.push_back(files_by_name_ ? parent.add_child_by_name(std::move(item))
                                     : parent.add_child(std::move(item)));
}

void NVItemsSet::add_drive_path(const std::u16string &path) {
  add_path_below(path, 2, top_folder(path.substr(0, 2)));
}

void NVItemsSet::add_unc_path(const std::u16string &path) {
  const std::size_t end = path.find(u'\\', 2);
  auto server = top_folder(path.substr(0, end));
  if (end == std::u16string::npos)
    selected_.push_back(server);
  else
    add_path_below(path, end, server);
}

std::shared_ptr<NVItemFolder> NVItemsSet::top_folder(const std::u16string &name) {
  if (auto found = root_->find_child(name)) {
    if (!found->is_folder()) throw NVItemException(name, NVItemException::RootFolderError);
    return std::static_pointer_cast<NVItemFolder>(found);
  }
  return root_->add_folder(name, placing_nodes_);
}

void NVItemsSet::add_path_below(const std::u16string &path, std::size_t index,
                                const std::shared_ptr<NVItemFolder> &top) {
  if (path.size() == index + 1) {
    selected_.push_back(top);
    return;
  }
  std::shared_ptr<NVItemFolder> current = top;
  std::size_t start = index + 1;
  bool by_spelling = top->name() == std::u16string_view(path).substr(0, index);
  // The first folder made on the way, and the folder it was made in: a path
  // refused leaves the tree as it was, as the folders made for it may not be
  // there at all, and a listing of their parent would then hold a folder
  // that cannot be listed in place of the entry it has on disk.
  std::shared_ptr<NVItemFolder> first_made;
  NVItemFolder *made_in = nullptr;
  try {
    for (;;) {
      const std::size_t next = path.find(u'\\', start);
      if (next == std::u16string::npos) {
        if (start == path.size()) return;
        place_last_component(path, start, *current);
        // Known from here on only once the path was placed: a folder made
        // for a refused one is gone again.
        if (placed_parent_) {
          PlacedParent &placed = *placed_parent_;
          placed.own_prefix.assign(path, 0, start);
          placed.prefix = placed.own_prefix;
          placed.folder = current.get();
          if (by_spelling) {
            // A bound on what a run of paths of ever new folders keeps.
            if (placed.by_spelling.size() >= 4096) placed.by_spelling.clear();
            if (!placed.by_spelling.find(placed.prefix))
              placed.by_spelling.add(placed.prefix, placed.folder);
          }
        }
        return;
      }
      const std::u16string name = path.substr(start, next - start);
      if (auto child = current->find_path_child(name)) {
        if (!child->is_folder()) throw NVItemException(path, NVItemException::SubfolderNotFolder);
        // A folder of another spelling than the path's may give way to one of
        // the path's own spelling later.
        if (child->name() != name) by_spelling = false;
        current = std::static_pointer_cast<NVItemFolder>(child);
      } else {
        NVItemFolder *const parent = current.get();
        current = current->add_folder(name, placing_nodes_);
        if (!first_made) {
          first_made = current;
          made_in = parent;
        }
      }
      start = next + 1;
    }
  } catch (...) {
    if (first_made) made_in->remove_child(*first_made);
    throw;
  }
}

void NVItemsSet::clear() {
  selected_.clear();
  has_files_ = has_folders_ = has_links_ = -1;
}

void NVItemsSet::compute_flags() {
  if (has_files_ != -1) return;
  has_files_ = has_folders_ = has_links_ = 0;
  for (const auto &item : selected_) {
    if (item->is_folder())
      has_folders_ = 1;
    else
      has_files_ = 1;
    if (item->is_link()) has_links_ = 1;
    if (has_files_ && has_folders_ && has_links_) break;
  }
}

bool NVItemsSet::has_files() {
  if (has_files_ == -1) compute_flags();
  return has_files_ != 0;
}

bool NVItemsSet::has_folders() {
  if (has_folders_ == -1) compute_flags();
  return has_folders_ != 0;
}

bool NVItemsSet::has_links() {
  if (has_links_ == -1) compute_flags();
  return has_links_ != 0;
}

struct NVItemsSet::Walk {
  FolderListingAhead *prefetch = nullptr;
  std::vector<std::uint32_t> key;
  bool release_listings = false;
  const NVItemsSet::FolderRelease *release = nullptr; // empties walked folders when given
};

NVItemsSet::ItemList NVItemsSet::expand_folders(std::int32_t max_depth, PelorinRunner &runner,
                                                ItemFilter *folder_filter) {
  ItemList result;
  // The list holds the items, and their parents must stay: nothing released.
  expand_folders(
      max_depth, runner, folder_filter,
      [&result](const std::shared_ptr<NVItemBase> &item) { result.push_back(item); }, false);
  return result;
}

void NVItemsSet::expand_folders(std::int32_t max_depth, PelorinRunner &runner,
                                ItemFilter *folder_filter, const ItemVisitor &visit) {
  expand_folders(max_depth, runner, folder_filter, visit, !keeps_listings_);
}

void NVItemsSet::expand_folders(std::int32_t max_depth, PelorinRunner &runner,
                                ItemFilter *folder_filter, const ItemVisitor &visit,
                                const FolderRelease &release) {
  expand_folders(max_depth, runner, folder_filter, visit, !keeps_listings_, &release);
}

void NVItemsSet::expand_folders(std::int32_t max_depth, PelorinRunner &runner,
                                ItemFilter *folder_filter, const ItemVisitor &visit,
                                bool release_listings, const FolderRelease *release) {
  unlisted_folders_.clear();
  // A walk that lets listings go may free the folder place_read took last.
  if (release_listings) placed_between_reads_ = PlacedParent();
  // On one processor a worker could only take turns with the walk: handing
  // each listing over (a wake-up, a switch, the items freed on another
  // thread than the one that made them) costs more than it overlaps, so the
  // walk lists each folder itself as it reaches it.
  std::optional<FolderListingAhead> prefetch;
  if (FolderListingAhead::processors() > 1) {
    prefetch.emplace(max_depth, folder_filter);
    prefetch->set_with_attributes(listings_read_attributes_);
  }
  Walk walk{prefetch ? &*prefetch : nullptr, {}, release_listings, release};
  for (std::size_t index = 0; index < selected_.size(); ++index) {
    const auto &item = selected_[index];
    if (item->is_folder()) {
      walk.key.assign(1, static_cast<std::uint32_t>(index));
      collect_folder_files(visit, static_cast<NVItemFolder &>(*item), 1, max_depth, runner,
                           folder_filter, walk);
    } else {
      visit(item);
    }
    if (runner.aborted()) break;
  }
}

void NVItemsSet::collect_folder_files(ItemList &result, NVItemFolder &folder, std::int32_t depth,
                                      std::int32_t max_depth, PelorinRunner &runner,
                                      ItemFilter *folder_filter) {
  Walk walk;
  collect_folder_files(
      [&result](const std::shared_ptr<NVItemBase> &item) { result.push_back(item); }, folder, depth,
      max_depth, runner, folder_filter, walk);
}

void NVItemsSet::collect_folder_files(const ItemVisitor &visit, NVItemFolder &top,
                                      std::int32_t top_depth, std::int32_t max_depth,
                                      PelorinRunner &runner, ItemFilter *folder_filter,
                                      Walk &walk) {
  // The walk keeps its own stack, one level per folder being gone through, so
  // that a deep tree costs memory, not the thread's stack: there is no depth
  // at which it has to stop. walk.key is the place of the innermost level's
  // folder.
  struct Level {
    NVItemFolder *folder;
    std::int32_t depth;
    NVItemFolder::ChildMap::const_iterator next; // the child to go on with
    std::vector<NVItemFolder *> entered;         // its subfolders to enter, in order
    std::size_t next_entered = 0;
    bool release = false; // emptied again once walked
    int listed_by = -1;   // the look-ahead's worker that listed it, or -1
    // Whether entered was made. A folder whose subfolders the look-ahead
    // need not be asked for has each tested as the walk reaches it, which
    // spares a pass over a large listing.
    bool listed_entered = false;
  };
  std::vector<Level> levels;

  // Lists the folder when needed and, when the listing ahead is to be asked
  // for them, decides once which of its subfolders are entered.
  const auto open_level = [&](NVItemFolder &folder, std::int32_t depth) {
    // Only a folder whose every child comes from its listing is emptied
    // again: one that holds items placed by selected paths keeps them, since
    // the selection still points into it.
    const bool release = walk.release_listings && !folder.is_loaded() && folder.children().empty();
    bool queued_ahead = false;
    int listed_by = -1;
    if (!folder.is_loaded()) {
      const std::u16string path = folder.full_path();
      runner.scanning_folder(path);
      const bool listed =
          walk.prefetch
              ? folder.place_children(walk.prefetch->take(folder, path, queued_ahead, listed_by))
              : folder.load_children(listings_read_attributes_);
      if (!listed) {
        unlisted_folders_.push_back(path);
        runner.unread(PelorinRunner::Unread::Folder, path, {});
      }
    }
    Level level{&folder, depth, folder.children().begin(), {}, 0, release, listed_by};
    if (walk.prefetch && !queued_ahead) {
      level.listed_entered = true;
      for (const auto &[name_key, child] : folder.children())
        if (FolderListingAhead::enters(*child, depth, max_depth, folder_filter))
          level.entered.push_back(static_cast<NVItemFolder *>(child.get()));
      // Each request takes the look-ahead's lock: none when there is nothing
      // to ask for.
      if (!level.entered.empty()) walk.prefetch->request(walk.key, depth + 1, level.entered);
    }
    levels.push_back(std::move(level));
  };

  open_level(top, top_depth);
  while (!levels.empty()) {
    Level &level = levels.back();
    if (level.next == level.folder->children().end()) {
      if (level.release) {
        if (walk.release)
          (*walk.release)(level.folder->take_children());
        else if (walk.prefetch)
          walk.prefetch->discard(level.listed_by, level.folder->take_children());
        else
          level.folder->release_children();
      }
      levels.pop_back();
      if (levels.empty()) break;
      walk.key.pop_back();
      // The folder just finished was a child of the level below: the abort
      // test after that child.
      if (runner.aborted()) return;
      continue;
    }
    const auto &child = level.next->second;
    ++level.next;
    if (child->is_folder()) {
      const bool enter =
          level.listed_entered
              ? level.next_entered < level.entered.size() &&
                    level.entered[level.next_entered] == child.get()
              : FolderListingAhead::enters(*child, level.depth, max_depth, folder_filter);
      if (enter) {
        walk.key.push_back(static_cast<std::uint32_t>(level.next_entered));
        ++level.next_entered;
        open_level(static_cast<NVItemFolder &>(*child), level.depth + 1); // level may move
        continue;
      }
    } else {
      visit(child);
    }
    // The listing ahead may still hold work on the folders not reached.
    if (runner.aborted()) return;
  }
}
