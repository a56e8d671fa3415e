// The item tree, its caches and the folder listing.
#include "core/items.h"

#include "core/long_path.h"
#include "core/platform/network_shares.h"
#include "core/shell_property.h"
#include "core/spare_blocks.h"
#include "core/unicode_tables.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

// --- NVItemInfo -------------------------------------------------------------

NVItemInfo::NVItemInfo(std::u16string name, std::uint64_t modified, std::uint64_t created,
                       std::uint64_t accessed, std::uint64_t size, std::int32_t folder, bool link)
    : name(std::move(name)), modified(modified), created(created), accessed(accessed), size(size),
      folder(folder), link(link) {}

NVItemInfo::NVItemInfo(std::u16string name) : name(std::move(name)) {}

// --- NVItemBase -------------------------------------------------------------

NVItemBase::NVItemBase(const NVItemInfo &info, std::u16string_view held_name)
    : name_(held_name.data()), name_size_(static_cast<std::uint32_t>(held_name.size())),
      modified_(info.modified), created_(info.created), accessed_(info.accessed), size_(info.size),
      folder_(info.folder), link_(info.link), attributes_pending_(info.attributes_pending) {}

namespace {

// A copy of the units the caller owns from then on; an empty name takes none.
std::u16string_view owned_copy(std::u16string_view name) {
  if (name.empty()) return u"";
  auto *units = new char16_t[name.size()];
  std::copy(name.begin(), name.end(), units);
  return {units, name.size()};
}

} // namespace

NVItemBase::NVItemBase(const NVItemInfo &info) : NVItemBase(info, owned_copy(info.name)) {
  owns_name_ = !info.name.empty();
}

NVItemBase::~NVItemBase() {
  if (owns_name_) delete[] name_;
}

std::u16string NVItemBase::name_in_case(CaseType case_type) const {
  return CaseConverter(case_type).convert(std::u16string(name()));
}

bool NVItemBase::is_top_level() const {
  return parent_ && !parent_->parent_;
}

std::u16string NVItemBase::full_path(const std::u16string &separator_text, std::int32_t limit,
                                     bool leave_out_drive, CaseType case_type) const {
  std::u16string text;
  append_full_path(text, separator_text, limit, leave_out_drive, case_type);
  return text;
}

void NVItemBase::append_full_path(std::u16string &text, const std::u16string &separator_text,
                                  std::int32_t limit, bool leave_out_drive,
                                  CaseType case_type) const {
  const std::size_t start = text.size();
  const std::u16string separator = separator_text.empty() ? u"\\" : separator_text;
  const CaseConverter converter(case_type);
  if (is_top_level()) {
    if (!leave_out_drive) {
      text += converter.convert(std::u16string(name()));
      text += separator;
    }
  } else {
    // The ancestors shown run from the parent up to, not including, end: the
    // root, the one the limit stops at, or the top-level folder when the drive
    // is left out.
    const NVItemBase *end = parent_;
    bool drive_left_out = false;
    std::size_t length = name_size_;
    std::size_t shown = 0;
    for (std::int32_t number = 1; end; end = end->parent_, ++number) {
      if (end->name().empty() || number == limit) break;
      if (leave_out_drive && end->is_top_level()) {
        drive_left_out = true;
        break;
      }
      length += end->name().size() + separator.size();
      ++shown;
    }
    if (case_type == CaseType::Unchanged) {
      // Written back to front at its final size: no text per name, no copies.
      if (drive_left_out) length += separator.size();
      text.resize(start + length);
      char16_t *out = text.data() + start + length;
      const auto put = [&out](std::u16string_view piece) {
        out -= piece.size();
        std::copy(piece.begin(), piece.end(), out);
      };
      put(name());
      for (const NVItemBase *ancestor = parent_; ancestor != end; ancestor = ancestor->parent_) {
        put(separator);
        put(ancestor->name());
      }
      if (drive_left_out) put(separator);
    } else {
      std::vector<const NVItemBase *> ancestors;
      ancestors.reserve(shown);
      for (const NVItemBase *ancestor = parent_; ancestor != end; ancestor = ancestor->parent_)
        ancestors.push_back(ancestor);
      if (drive_left_out) text += separator;
      for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) {
        text += converter.convert(std::u16string((*it)->name()));
        text += separator;
      }
      text += converter.convert(std::u16string(name()));
    }
  }
  if (text.size() >= start + 2 && text[start] == u'\\' && text[start + 1] == u'\\' &&
      doubles_server_prefix(separator_text))
    text.replace(start, 2, separator_text + separator_text);
}

bool NVItemBase::doubles_server_prefix(const std::u16string &separator) {
  return separator == u"/" || separator == u"\\\\";
}

std::uint64_t NVItemBase::full_path_length() const {
  std::uint64_t length = name_size_;
  for (const NVItemBase *ancestor = parent_; ancestor; ancestor = ancestor->parent_)
    if (!ancestor->name().empty()) length += ancestor->name().size() + 1;
  return length;
}

std::u16string NVItemBase::top_folder_name() const {
  for (const NVItemBase *item = this; item && item->parent_; item = item->parent_)
    if (!item->parent_->parent_) return std::u16string(item->name());
  return {};
}

std::u16string NVItemBase::drive_letter() const {
  const std::u16string top = top_folder_name();
  return top.size() >= 2 && top[1] == u':' ? top.substr(0, 1) : std::u16string();
}

std::u16string NVItemBase::link_target() const {
  return get_link_target(full_path());
}

std::u16string NVItemBase::selector_part(std::int32_t) const {
  return {};
}

std::u16string NVItemBase::get_property(const std::u16string &canonical_name) {
  {
    std::lock_guard<std::mutex> guard(lock());
    if (caches_)
      if (auto found = caches_->properties.find(canonical_name); found != caches_->properties.end())
        return found->second;
  }
  // The shell can take long (it may open the file); other threads keep using
  // the caches meanwhile.
  ShellPropertyReader reader(full_path());
  reader.load({canonical_name});
  std::u16string text = reader.get(canonical_name);
  std::lock_guard<std::mutex> guard(lock());
  return caches().properties.emplace(canonical_name, std::move(text)).first->second;
}

void NVItemBase::set_property(const std::u16string &canonical_name, const std::u16string &text) {
  std::lock_guard<std::mutex> guard(lock());
  caches().properties[canonical_name] = text;
}

bool NVItemBase::has_property(const std::u16string &canonical_name) const {
  std::lock_guard<std::mutex> guard(lock());
  return caches_ && caches_->properties.count(canonical_name) != 0;
}

std::u16string NVItemBase::get_checksum(int type) const {
  std::lock_guard<std::mutex> guard(lock());
  if (!caches_) return {};
  const auto found = caches_->checksums.find(type);
  return found == caches_->checksums.end() ? std::u16string() : found->second;
}

void NVItemBase::set_checksum(int type, const std::u16string &digest) {
  std::lock_guard<std::mutex> guard(lock());
  caches().checksums[type] = digest;
}

std::mutex &NVItemBase::lock() const {
  // Padded apart, so that the locks of items on different threads do not
  // share a cache line.
  struct alignas(64) Padded {
    std::mutex mutex;
  };
  constexpr std::size_t count = 256;
  // Never destroyed: items may be let go of while the process ends.
  static Padded *const locks = new Padded[count];
  const auto at = reinterpret_cast<std::uintptr_t>(this);
  return locks[(at >> 6 ^ at >> 14) % count].mutex;
}

NVItemBase::Caches &NVItemBase::caches() {
  if (!caches_) caches_ = std::make_unique<Caches>();
  return *caches_;
}

void NVItemBase::set_times_and_size(const NVItemBase &listed) {
  // Read now when the listing left them out: this item's own spelling may
  // differ in case from the entry's, and only the entry's is sure to be
  // found. Only items placed before their folder was listed come here.
  listed.read_pending_attributes();
  modified_ = listed.modified_;
  created_ = listed.created_;
  accessed_ = listed.accessed_;
  size_ = listed.size_;
  attributes_pending_.store(false, std::memory_order_release);
}

void NVItemBase::read_attributes_now() const {
  std::lock_guard<std::mutex> guard(lock());
  if (!attributes_pending_.load(std::memory_order_relaxed)) return; // another thread read them
  if (const auto data = platform::read_attributes(add_long_path_prefix(full_path()))) {
    const NVItemInfo info = item_info_from_attributes(*data, {});
    modified_ = info.modified;
    created_ = info.created;
    accessed_ = info.accessed;
    size_ = is_folder() ? 0 : info.size;
  }
  attributes_pending_.store(false, std::memory_order_release);
}

std::unique_ptr<NVItemBase> NVItemBase::create(const NVItemInfo &info) {
  if (info.folder == 1) return std::make_unique<NVItemFolder>(info);
  return std::make_unique<NVItemFile>(info);
}

std::shared_ptr<NVItemBase> NVItemBase::create_shared(const NVItemInfo &info) {
  // One allocation for the item and its count: a listing can hold many.
  if (info.folder == 1) return std::make_shared<NVItemFolder>(info);
  return std::make_shared<NVItemFile>(info);
}

NVItemFile::NVItemFile(const NVItemInfo &info) : NVItemBase(info) {}

NVItemFile::NVItemFile(const NVItemInfo &info, std::u16string_view held_name)
    : NVItemBase(info, held_name) {}

// --- NVItemStorage ----------------------------------------------------------

struct NVItemStorage::Block {
  Block *previous;
  std::size_t size;
};

namespace {

// Later blocks of a storage: a listing's own size sets the first.
constexpr std::size_t min_block_bytes = 4096;

std::size_t aligned(std::size_t value, std::size_t alignment) {
  return (value + alignment - 1) / alignment * alignment;
}

// Blocks of storages freed lately, for the next listings to take. A walk
// lists and frees folders at the same pace, so a few blocks serve all of it:
// their pages stay mapped, where freeing and allocating each listing anew
// makes the allocator hand pages back to the system and fault them in again,
// on several threads at once. Smaller blocks are cheap to allocate; the kept
// ones are the size of whole listings.
SpareBlocks &spare_blocks() {
  // Never destroyed: storages may be freed while the process ends.
  static SpareBlocks *const blocks = new SpareBlocks(16 * 1024, 16 * 1024 * 1024, 64);
  return *blocks;
}

} // namespace

NVItemStorage::NVItemStorage(std::size_t expected_bytes, std::size_t expected_items) {
  items_.reserve(expected_items);
  if (expected_bytes != 0) add_block(expected_bytes, alignof(std::max_align_t));
}

NVItemStorage::~NVItemStorage() {
  for (auto it = items_.rbegin(); it != items_.rend(); ++it)
    (*it)->~NVItemBase();
  while (blocks_) {
    Block *previous = blocks_->previous;
    if (!spare_blocks().keep(blocks_, blocks_->size)) ::operator delete(blocks_);
    blocks_ = previous;
  }
}

void NVItemStorage::add_block(std::size_t bytes, std::size_t alignment) {
  const std::size_t header = aligned(sizeof(Block), std::max(alignment, alignof(std::max_align_t)));
  std::size_t size = std::max(min_block_bytes, header + bytes);
  void *memory = spare_blocks().take(size, size);
  if (!memory) memory = ::operator new(size);
  auto *block = static_cast<Block *>(memory);
  block->previous = blocks_;
  block->size = size;
  blocks_ = block;
  next_ = reinterpret_cast<char *>(block) + header;
  end_ = reinterpret_cast<char *>(block) + size;
}

void *NVItemStorage::allocate(std::size_t bytes, std::size_t alignment) {
  for (;;) {
    if (next_) {
      const auto at = reinterpret_cast<std::uintptr_t>(next_);
      const std::size_t padding = aligned(at, alignment) - at;
      if (padding + bytes <= static_cast<std::size_t>(end_ - next_)) {
        char *result = next_ + padding;
        next_ = result + bytes;
        return result;
      }
    }
    // A new block always has room for the request, aligned.
    add_block(bytes, alignment);
  }
}

void NVItemStorage::take_room(void *memory, std::size_t bytes,
                              std::shared_ptr<NVItemStorage> owner) {
  lenders_.push_back(std::move(owner));
  next_ = static_cast<char *>(memory);
  end_ = next_ + bytes;
}

NVItemBase *NVItemStorage::make_item(const NVItemInfo &info) {
  return make_item(info, info.name);
}

NVItemBase *NVItemStorage::make_item(const NVItemInfo &info, std::u16string_view name) {
  // The name after the item: the two are read together.
  NVItemBase *item;
  void *room = info.folder == 1 ? allocate(sizeof(NVItemFolder), alignof(NVItemFolder))
                                : allocate(sizeof(NVItemFile), alignof(NVItemFile));
  auto *units =
      static_cast<char16_t *>(allocate(name.size() * sizeof(char16_t), alignof(char16_t)));
  std::copy(name.begin(), name.end(), units);
  const std::u16string_view held(units, name.size());
  if (info.folder == 1)
    item = new (room) NVItemFolder(info, held);
  else
    item = new (room) NVItemFile(info, held);
  // Noted for the destructor; should the note fail, the item goes at once.
  try {
    items_.push_back(item);
  } catch (...) {
    item->~NVItemBase();
    throw;
  }
  return item;
}

// --- NVItemFolder -----------------------------------------------------------

std::uint64_t NVItemFolder::next_serial() {
  // Workers make folders at once; only uniqueness matters, not order.
  static std::atomic<std::uint64_t> last{0};
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

NVItemFolder::NVItemFolder(const std::u16string &name, const ChildMap::allocator_type &nodes)
    : NVItemBase(NVItemInfo(name)), children_(nodes) {}

NVItemFolder::NVItemFolder(const NVItemInfo &info) : NVItemBase(info) {}

NVItemFolder::NVItemFolder(const NVItemInfo &info, std::u16string_view held_name)
    : NVItemBase(info, held_name) {}

namespace {

// -1, 0 or 1 as the names lower-cased compare, the shorter of two with a
// common start first.
int compare_folded(std::u16string_view a, std::u16string_view b) {
  // Names compared here mostly share a start: equal units need no folding.
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    if (a[i] == b[i]) continue;
    const char16_t x = unicode::to_lower(a[i]);
    const char16_t y = unicode::to_lower(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

} // namespace

bool NVItemFolder::ChildOrder::operator()(std::u16string_view a, std::u16string_view b) const {
  // The lower-cased names first; when one is the start of the other, the NUL
  // after the shorter sorts it first (no name holds a NUL). Equal lower-cased
  // names, of equal length, are then ordered by their own code units.
  if (const int folded = compare_folded(a, b); folded != 0) return folded < 0;
  return a < b;
}

bool NVItemFolder::ChildOrder::operator()(std::u16string_view a, Folded b) const {
  return compare_folded(a, b.name) < 0;
}

bool NVItemFolder::ChildOrder::operator()(Folded a, std::u16string_view b) const {
  return compare_folded(a.name, b) < 0;
}

namespace {

// The children whose names equal the name but for letter case.
template <class Map>
std::pair<typename Map::const_iterator, typename Map::const_iterator>
case_variants(const Map &children, std::u16string_view name) {
  return children.equal_range(NVItemFolder::ChildOrder::Folded{name});
}

} // namespace

std::shared_ptr<NVItemBase> NVItemFolder::find_child(const std::u16string &name) const {
  if (const auto exact = children_.find(std::u16string_view(name)); exact != children_.end())
    return exact->second;
  const auto [first, last] = case_variants(children_, name);
  if (files_by_name_) {
    if (files_by_name_->contains(name)) return file_named(name);
    // Case variants sit in the map's order: by their own code units.
    if (const auto variant = files_by_name_->first_case_variant(name);
        variant && (first == last || *variant < first->first))
      return file_named(*variant);
  }
  return first == last ? nullptr : first->second;
}

std::shared_ptr<NVItemBase> NVItemFolder::find_path_child(const std::u16string &name) const {
  if (variants_take_names()) return find_child(name);
  if (const auto exact = children_.find(std::u16string_view(name)); exact != children_.end())
    return exact->second;
  if (files_by_name_ && files_by_name_->contains(name)) return file_named(name);
  return nullptr;
}

std::shared_ptr<NVItemBase> NVItemFolder::file_named(std::u16string_view name) const {
  // It stands for itself as a file of that name, with nothing read: what a
  // path through it needs to know.
  auto file = std::make_shared<NVItemFile>(NVItemInfo(std::u16string(name), 0, 0, 0, 0, 0, false));
  file->set_parent(const_cast<NVItemFolder *>(this));
  return file;
}

bool NVItemFolder::name_taken(std::u16string_view name, ChildMap::const_iterator &at) const {
  // Selected paths and listings mostly come in name order: a name after the
  // last key goes at the end without a search.
  at = !children_.empty() && children_.key_comp()(children_.rbegin()->first, name)
           ? children_.end()
           : children_.lower_bound(name);
  if (at != children_.end() && at->first == name) return true;
  // Once listed, the children hold every spelling the folder has; a name the
  // listing did not show but the file system still found is the file system
  // folding case, so it is the same entry as its case variant. Where names
  // ignore case that holds before the listing too: a file selected in two
  // spellings is one entry. The name's case variants sit side by side around
  // where the name itself would go.
  if (variants_take_names()) {
    const auto is_variant = [&](ChildMap::const_iterator it) {
      return compare_folded(it->first, name) == 0;
    };
    if ((at != children_.end() && is_variant(at)) ||
        (at != children_.begin() && is_variant(std::prev(at))))
      return true;
  }
  return false;
}

bool NVItemFolder::variants_take_names() const {
  return loaded_ || platform::names_ignore_case();
}

void NVItemFolder::insert_unless_taken(const std::shared_ptr<NVItemBase> &item) {
  ChildMap::const_iterator at;
  const std::u16string_view name = item->name();
  if (name_taken(name, at)) return;
  if (files_by_name_ && (variants_take_names() ? files_by_name_->has_case_variant(name)
                                               : files_by_name_->contains(name)))
    return;
  children_.emplace_hint(at, name, item);
}

std::shared_ptr<NVItemFolder> NVItemFolder::add_folder(const std::u16string &name,
                                                       const ChildMap::allocator_type &nodes) {
  auto folder = std::make_shared<NVItemFolder>(name, nodes);
  folder->set_parent(this);
  insert_unless_taken(folder);
  return folder;
}

std::shared_ptr<NVItemBase> NVItemFolder::add_child(const std::u16string &full_path,
                                                    const std::u16string &name) {
  return add_child(read_item_info(full_path, name));
}

std::shared_ptr<NVItemBase> NVItemFolder::add_child(const NVItemInfo &info) {
  return add_child(NVItemInfo(info));
}

std::shared_ptr<NVItemBase> NVItemFolder::add_child(NVItemInfo &&info) {
  return add_child(NVItemBase::create_shared(std::move(info)));
}

std::shared_ptr<NVItemBase> NVItemFolder::add_child(std::shared_ptr<NVItemBase> item) {
  item->set_parent(this);
  insert_unless_taken(item);
  return item;
}

std::shared_ptr<NVItemBase> NVItemFolder::add_child_by_name(std::shared_ptr<NVItemBase> item) {
  if (item->is_folder()) return add_child(std::move(item));
  item->set_parent(this);
  ChildMap::const_iterator at;
  if (!name_taken(item->name(), at)) {
    if (!files_by_name_) files_by_name_ = std::make_unique<FoldedNameSet>();
    files_by_name_->insert_soon(item->name(), variants_take_names());
  }
  return item;
}

bool NVItemFolder::load_children(bool with_attributes) {
  if (loaded_) return true;
  auto listing = try_list_folder(full_path(), with_attributes);
  if (!listing) return false;
  return place_children(prepare_children(std::move(*listing)));
}

NVItemFolder::ChildMap NVItemFolder::prepare_children(std::vector<NVItemInfo> listing) const {
  if (listing.empty()) return {};
  // Room for every item and node: the listing then takes one block.
  std::size_t bytes = 0;
  for (const NVItemInfo &entry : listing)
    bytes += entry_bytes(entry.folder == 1, entry.name.size());
  auto storage = std::make_shared<NVItemStorage>(bytes, listing.size());
  ChildMap prepared{ChildMap::allocator_type(storage)};
  for (NVItemInfo &entry : listing) {
    NVItemBase *item = storage->make_item(entry);
    item->set_parent(const_cast<NVItemFolder *>(this));
    // The listing comes mostly in key order already: then each insertion
    // at the end costs no search.
    prepared.emplace_hint(prepared.end(), item->name(), std::shared_ptr<NVItemBase>(storage, item));
  }
  return prepared;
}

bool NVItemFolder::place_children(std::optional<ChildMap> prepared) {
  if (loaded_) return true;
  if (!prepared) return false;
  loaded_ = true;
  // The listing's map becomes the folder's, with the children placed before
  // it merged in: its nodes come from the listing's own storage, which no
  // other folder allocates from. The folders that a selection placed share
  // one storage for their maps' nodes, and several threads may list them at
  // once, so nothing is added to the map they had.
  if (!children_.empty()) merge_placed_children(*prepared);
  children_ = std::move(*prepared);
  return true;
}

void NVItemFolder::merge_placed_children(ChildMap &listed) const {
  // A placed child takes the place of the entry of its exact spelling;
  // failing that, of an entry whose spelling differs only in case (a path
  // typed in another case on a case-insensitive file system). Each child
  // takes one entry at most and keeps its object, with the entry's times and
  // size, so two entries that differ only in case stay two.
  std::set<const NVItemBase *> met;
  const auto take_place = [&](ChildMap::iterator entry, const std::shared_ptr<NVItemBase> &placed) {
    placed->set_times_and_size(*entry->second);
    met.insert(placed.get());
    // A new node rather than the entry's own taken out and put back: the
    // standard library this is built with keeps the copy of the allocator
    // that a node handle holds once the node is back in the map, and with
    // it the listing's storage, for good. The key is a view of the child's
    // own name.
    const auto hint = listed.erase(entry);
    listed.emplace_hint(hint, placed->name(), placed);
  };
  for (const auto &[key, placed] : children_)
    if (const auto entry = listed.find(key); entry != listed.end()) take_place(entry, placed);
  std::vector<ChildMap::iterator> unmatched;
  for (auto entry = listed.begin(); entry != listed.end(); ++entry)
    if (!met.contains(entry->second.get())) unmatched.push_back(entry);
  for (const ChildMap::iterator entry : unmatched) {
    const auto [first, last] = case_variants(children_, entry->second->name());
    for (auto it = first; it != last; ++it) {
      if (met.contains(it->second.get())) continue;
      take_place(entry, it->second);
      break;
    }
  }
  // What the listing did not show (gone since it was placed) stays.
  for (const auto &[key, placed] : children_)
    if (!met.contains(placed.get())) listed.emplace(placed->name(), placed);
}

void NVItemFolder::release_children() {
  // The map's allocator holds the listing's storage too: it goes with it.
  children_ = ChildMap();
  loaded_ = false;
}

void NVItemFolder::remove_child(const NVItemBase &child) {
  const auto found = children_.find(child.name());
  if (found != children_.end() && found->second.get() == &child) children_.erase(found);
}

NVItemFolder::ChildMap NVItemFolder::take_children() {
  ChildMap taken;
  taken.swap(children_);
  loaded_ = false;
  return taken;
}

// --- File-system functions --------------------------------------------------

std::optional<std::u16string> server_root_name(const std::u16string &path) {
  if (path.size() < 3 || path[0] != u'\\' || path[1] != u'\\') return std::nullopt;
  const std::size_t next = path.find(u'\\', 2);
  if (next != std::u16string::npos && next != path.size() - 1) return std::nullopt;
  std::u16string name =
      path.substr(2, next == std::u16string::npos ? std::u16string::npos : next - 2);
  if (name.empty()) return std::nullopt;
  return name;
}

namespace {
std::atomic<const FolderLister *> replaced_lister{nullptr};
} // namespace

void set_folder_lister(const FolderLister *lister) {
  replaced_lister.store(lister);
}

std::optional<std::vector<NVItemInfo>> try_list_folder(const std::u16string &folder_path,
                                                       bool with_attributes) {
  if (const FolderLister *lister = replaced_lister.load()) return (*lister)(folder_path);
  std::vector<NVItemInfo> result;
  if (const auto server = server_root_name(folder_path)) {
    auto shares = platform::list_disk_shares(*server);
    if (!shares) return std::nullopt;
    result.reserve(shares->size());
    for (auto &share : *shares)
      result.emplace_back(std::move(share));
    return result;
  }
  auto entries = platform::list_directory(add_long_path_prefix(folder_path), with_attributes);
  if (!entries) return std::nullopt;
  result.reserve(entries->size());
  for (auto &entry : *entries) {
    result.push_back(item_info_from_attributes(entry.data, std::move(entry.name)));
    result.back().attributes_pending = !entry.attributes_known;
  }
  return result;
}

std::vector<NVItemInfo> list_folder(const std::u16string &folder_path) {
  auto listing = try_list_folder(folder_path);
  return listing ? std::move(*listing) : std::vector<NVItemInfo>();
}

NVItemInfo read_item_info(const std::u16string &full_path, const std::u16string &name) {
  return read_item_info(platform::read_attributes(add_long_path_prefix(full_path)), name);
}

NVItemInfo read_item_info(const std::optional<FileAttributeData> &read,
                          const std::u16string &name) {
  if (!read) throw std::runtime_error("GetFileAttributesEx failed");
  return item_info_from_attributes(*read, name);
}

NVItemInfo item_info_from_attributes(const FileAttributeData &data, std::u16string name) {
  const bool folder = (data.attributes & platform::file_attribute_directory) != 0;
  const std::uint64_t size =
      folder ? 0 : (std::uint64_t(data.size_high) << 32) + std::uint64_t(data.size_low);
  return NVItemInfo(std::move(name), data.last_write_time, data.creation_time,
                    data.last_access_time, size, folder ? 1 : 0,
                    (data.attributes & platform::file_attribute_reparse_point) != 0);
}

// --- NVItemException --------------------------------------------------------

const char *NVItemException::status_message(Status status) {
  switch (status) {
  case PathNotAbsolute:
    return "Path not absolute";
  case FileNotFound:
    return "File not found";
  case RootFolderError:
    return "Root folder error";
  case SubfolderNotFolder:
    return "Path subfolder is not a folder";
  }
  return "";
}

NVItemException::NVItemException(std::u16string path, Status status)
    : path_(std::move(path)), status_(status), message_(status_message(status)) {}
