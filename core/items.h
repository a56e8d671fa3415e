// The item model: selected and listed files and folders as a tree of items
// with cached shell-property texts and checksums, and the folder listing and
// attribute reading that make items from the file system.
#pragma once

#include "core/case_conversion.h"
#include "core/file_checksum.h"
#include "core/folded_name_set.h"
#include "core/platform/file_system.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

class NVItemFolder;

// One file-system entry as the file system reported it. Times are FILETIME
// values (100-nanosecond intervals since 1601-01-01 UTC).
struct NVItemInfo {
  std::u16string name;
  std::uint64_t modified = 0;
  std::uint64_t created = 0;
  std::uint64_t accessed = 0;
  std::uint64_t size = 0;  // 0 for a folder
  std::int32_t folder = 1; // 1 for a folder, 0 otherwise
  bool link = false;       // a reparse point: symbolic link, junction, ...
  // The listing gave only the name and type: the times and size are read
  // from the file system when first asked for.
  bool attributes_pending = false;

  NVItemInfo(std::u16string name, std::uint64_t modified, std::uint64_t created,
             std::uint64_t accessed, std::uint64_t size, std::int32_t folder, bool link);
  // A folder with zero times, as a network share found on a server.
  explicit NVItemInfo(std::u16string name);
};

// A node of the tree. The property and checksum caches are guarded by the
// item's own lock, held only for a lookup or a store; everything else is read
// without a lock (it is fixed when the item is placed, except the times and
// size, which only a listing of the parent refreshes).
class NVItemBase {
public:
  virtual ~NVItemBase();
  NVItemBase(const NVItemBase &) = delete;
  NVItemBase &operator=(const NVItemBase &) = delete;

  virtual bool is_folder() const = 0;

  // Fixed for the item's life; the units lie in the item's storage or in a
  // copy the item owns.
  std::u16string_view name() const { return {name_, name_size_}; }
  bool is_link() const { return link_; }
  std::int32_t folder_flag() const { return folder_; }
  // The times and size are read on the first ask when the listing left them
  // out (safe from several threads at once); 0 when they cannot be read.
  std::uint64_t modified() const {
    read_pending_attributes();
    return modified_;
  }
  std::uint64_t created() const {
    read_pending_attributes();
    return created_;
  }
  std::uint64_t accessed() const {
    read_pending_attributes();
    return accessed_;
  }
  std::uint64_t size() const {
    read_pending_attributes();
    return size_;
  }
  NVItemFolder *parent() const { return parent_; }

  std::u16string name_in_case(CaseType case_type) const;

  // The path built from the parent chain. An empty separator means "\". The
  // limit counts names from the item upwards (1: the name alone; 0 or less:
  // all). With leave_out_drive the top-level folder is replaced by the
  // separator alone (a drive root then gives empty text). A leading "\\" of a
  // network path becomes the separator twice when the separator is "/" or "\\".
  std::u16string full_path(const std::u16string &separator = {}, std::int32_t limit = 0,
                           bool leave_out_drive = false,
                           CaseType case_type = CaseType::Unchanged) const;
  // Whether a leading "\\" of a network path is written as the separator
  // twice, as full_path does: for "/" and "\\" only.
  static bool doubles_server_prefix(const std::u16string &separator);
  // full_path appended to the text.
  void append_full_path(std::u16string &text, const std::u16string &separator,
                        std::int32_t limit = 0, bool leave_out_drive = false,
                        CaseType case_type = CaseType::Unchanged) const;
  // The name's length plus, for each named ancestor, its length and one: the
  // default full path's length (a drive root counts without its backslash).
  std::uint64_t full_path_length() const;
  // "C:" or "\\srv" above the item (the item's own name for a top-level
  // folder); empty for the root.
  std::u16string top_folder_name() const;
  // "C" for an item on drive C:, empty on a network server.
  std::u16string drive_letter() const;
  // Whether the item is a drive or server folder (its parent is the root).
  bool is_top_level() const;
  // The final target of a link; empty for anything else.
  std::u16string link_target() const;
  // The selector's text at the index. Nothing hands items a selector's parts,
  // so every index is out of range and the text is empty.
  std::u16string selector_part(std::int32_t index) const;

  // The shell's display text for the property, read on the first ask and
  // cached (an empty text too). The shell is read without holding the lock;
  // when two threads read at once the first stored text wins. The calling
  // thread must have COM initialised.
  std::u16string get_property(const std::u16string &canonical_name);
  void set_property(const std::u16string &canonical_name, const std::u16string &text);
  bool has_property(const std::u16string &canonical_name) const;

  // The cached lower-case digest for a checksum type id, or empty text.
  std::u16string get_checksum(int type) const;
  void set_checksum(int type, const std::u16string &digest);
  std::u16string get_checksum(ChecksumType type) const {
    return get_checksum(static_cast<int>(type));
  }
  void set_checksum(ChecksumType type, const std::u16string &digest) {
    set_checksum(static_cast<int>(type), digest);
  }

  // The times and size of the same entry as another listing made it.
  void set_times_and_size(const NVItemBase &listed);
  void set_parent(NVItemFolder *parent) { parent_ = parent; }

  // An NVItemFolder when the record's folder flag is 1, else an NVItemFile;
  // no parent.
  static std::unique_ptr<NVItemBase> create(const NVItemInfo &info);
  // The same, shared, in one allocation with its count.
  static std::shared_ptr<NVItemBase> create_shared(const NVItemInfo &info);

protected:
  // Under a copy of the record's name, which the item owns.
  explicit NVItemBase(const NVItemInfo &info);
  // Under a name whose units outlive the item (a storage's); the record's
  // own name is not read.
  NVItemBase(const NVItemInfo &info, std::u16string_view held_name);

private:
  void read_pending_attributes() const {
    if (attributes_pending_.load(std::memory_order_acquire)) read_attributes_now();
  }
  void read_attributes_now() const;

  const char16_t *name_ = u"";
  std::uint32_t name_size_ = 0;
  bool owns_name_ = false;
  mutable std::uint64_t modified_ = 0;
  mutable std::uint64_t created_ = 0;
  mutable std::uint64_t accessed_ = 0;
  mutable std::uint64_t size_ = 0;
  std::int32_t folder_ = 0;
  bool link_ = false;
  mutable std::atomic<bool> attributes_pending_{false};
  NVItemFolder *parent_ = nullptr;

  // Made on the first store: most listed items never get a property or a
  // checksum, and a large listing holds many items.
  struct Caches {
    std::map<std::u16string, std::u16string> properties;
    std::map<int, std::u16string> checksums;
  };
  Caches &caches(); // lock() held
  // The lock of the caches and of the attributes read late: one of a set
  // that all items share, picked by the item's place in memory, so that an
  // item does not carry a lock of its own. It is held only for a lookup, a
  // store or one attribute read, and never together with another.
  std::mutex &lock() const;

  std::unique_ptr<Caches> caches_;
};

class NVItemFile final : public NVItemBase {
public:
  explicit NVItemFile(const NVItemInfo &info);
  NVItemFile(const NVItemInfo &info, std::u16string_view held_name);
  bool is_folder() const override { return false; }
};

// The memory of one folder's listing: its items and the nodes of its children
// map, carved out of a few large blocks and freed together once nothing refers
// to any of them. A listing of a thousand entries then costs a few allocations
// instead of two per entry, and freeing it, on whichever thread lets go of it
// last, a few calls. Only one thread at a time makes items or nodes here (the
// one that lists the folder, then the one that owns its children).
class NVItemStorage {
public:
  // Room for that many bytes and items in the first block; more blocks are
  // added as needed.
  NVItemStorage(std::size_t expected_bytes, std::size_t expected_items);
  ~NVItemStorage();
  NVItemStorage(const NVItemStorage &) = delete;
  NVItemStorage &operator=(const NVItemStorage &) = delete;

  void *allocate(std::size_t bytes, std::size_t alignment);
  // Allocates from that memory of another storage next (what is left of the
  // current block goes unused), and keeps the other storage alive as long as
  // this one: a thread that fills a storage can make room in it for another
  // thread's allocations, its pages touched already.
  void take_room(void *memory, std::size_t bytes, std::shared_ptr<NVItemStorage> owner);
  // An NVItemFolder or NVItemFile as NVItemBase::create makes it, its name
  // among the storage's units, destroyed with the storage.
  NVItemBase *make_item(const NVItemInfo &info);
  // The same under that name in place of the record's.
  NVItemBase *make_item(const NVItemInfo &info, std::u16string_view name);

private:
  struct Block;
  void add_block(std::size_t bytes, std::size_t alignment);

  Block *blocks_ = nullptr;
  char *next_ = nullptr;
  char *end_ = nullptr;
  std::vector<NVItemBase *> items_;
  std::vector<std::shared_ptr<NVItemStorage>> lenders_;
};

// Allocates a children map's nodes from a listing's storage, and keeps the
// storage alive while the map (or a node taken out of it) lives. Without a
// storage it allocates as std::allocator does. Maps that are copied or
// assigned by copy allocate on their own.
template <class T> class NVItemStorageAllocator {
public:
  using value_type = T;
  using propagate_on_container_move_assignment = std::true_type;
  using propagate_on_container_swap = std::true_type;
  using propagate_on_container_copy_assignment = std::false_type;

  NVItemStorageAllocator() noexcept = default;
  explicit NVItemStorageAllocator(std::shared_ptr<NVItemStorage> storage) noexcept
      : storage_(std::move(storage)) {}
  template <class U>
  NVItemStorageAllocator(const NVItemStorageAllocator<U> &other) noexcept
      : storage_(other.storage()) {}

  T *allocate(std::size_t count) {
    if (!storage_) return std::allocator<T>().allocate(count);
    return static_cast<T *>(storage_->allocate(count * sizeof(T), alignof(T)));
  }
  // Storage memory comes back only with the whole storage.
  void deallocate(T *pointer, std::size_t count) noexcept {
    if (!storage_) std::allocator<T>().deallocate(pointer, count);
  }
  NVItemStorageAllocator select_on_container_copy_construction() const { return {}; }

  const std::shared_ptr<NVItemStorage> &storage() const noexcept { return storage_; }
  template <class U> bool operator==(const NVItemStorageAllocator<U> &other) const noexcept {
    return storage_ == other.storage();
  }

private:
  std::shared_ptr<NVItemStorage> storage_;
};

class NVItemFolder final : public NVItemBase {
public:
  // The order of the children: by name lower-cased, then by the name itself,
  // so that names that differ only in letter case sit side by side as
  // separate entries. It is the order of the texts "lower-cased name, NUL,
  // name", compared without making them.
  struct ChildOrder {
    using is_transparent = void;
    // The names of the case variants of a name: those equal to it lower-cased.
    struct Folded {
      std::u16string_view name;
    };
    bool operator()(std::u16string_view a, std::u16string_view b) const;
    bool operator()(std::u16string_view a, Folded b) const;
    bool operator()(Folded a, std::u16string_view b) const;
  };
  // Keyed by a view of the child's own name, which the child keeps unchanged
  // while the map holds it: a listing makes no key text per entry. The items
  // of a listing and the map's nodes live in the listing's storage; each
  // child's pointer shares the ownership of that storage, so a child kept
  // after its folder let go of its children stays whole.
  using ChildMap = std::map<
      std::u16string_view, std::shared_ptr<NVItemBase>, ChildOrder,
      NVItemStorageAllocator<std::pair<const std::u16string_view, std::shared_ptr<NVItemBase>>>>;
  // The memory a node of the map takes: its value after a colour and three
  // links (four words).
  static constexpr std::size_t node_bytes = sizeof(ChildMap::value_type) + 4 * sizeof(void *);
  // The room an entry takes in a storage that holds its item, its name of
  // that many units and its node, with 16 bytes for the padding of the three.
  static constexpr std::size_t entry_bytes(bool folder, std::size_t name_units) {
    return (folder ? sizeof(NVItemFolder) : sizeof(NVItemFile)) + name_units * sizeof(char16_t) +
           node_bytes + 16;
  }

  // A folder made by name; its children map's nodes come from the storage
  // of nodes, when it has one.
  explicit NVItemFolder(const std::u16string &name, const ChildMap::allocator_type &nodes = {});
  explicit NVItemFolder(const NVItemInfo &info);
  NVItemFolder(const NVItemInfo &info, std::u16string_view held_name);
  bool is_folder() const override { return true; }

  bool is_loaded() const { return loaded_; }
  const ChildMap &children() const { return children_; }
  // A number that no other folder of the process has had, or will have, so
  // that text kept for a folder can be told from a later folder made where
  // it lay in memory.
  std::uint64_t serial() const { return serial_; }

  // The child of that name: the exact spelling when present, else the first
  // child whose name differs only in letter case; empty when there is none.
  std::shared_ptr<NVItemBase> find_child(const std::u16string &name) const;
  // The child that a path's component of that name leads to: find_child
  // where a case variant is the same entry (the file system's names ignore
  // case, or the folder was listed and its listing did not show that
  // spelling); otherwise the exact spelling alone, so that two folders whose
  // names differ only in case stay two.
  std::shared_ptr<NVItemBase> find_path_child(const std::u16string &name) const;

  // A new folder made by name (no file-system access), with this folder as
  // parent. It is inserted unless a child of that name is already there; the
  // new folder is returned either way.
  std::shared_ptr<NVItemFolder> add_folder(const std::u16string &name,
                                           const ChildMap::allocator_type &nodes = {});
  // A new item read from the file system (read_item_info), with this folder as
  // parent, inserted as add_folder does. Raises "GetFileAttributesEx failed".
  std::shared_ptr<NVItemBase> add_child(const std::u16string &full_path,
                                        const std::u16string &name);
  // The same with the entry's attributes already read.
  std::shared_ptr<NVItemBase> add_child(const NVItemInfo &info);
  std::shared_ptr<NVItemBase> add_child(NVItemInfo &&info);
  // An item made without a parent (create_shared), given this folder as its
  // parent and inserted as add_folder does.
  std::shared_ptr<NVItemBase> add_child(std::shared_ptr<NVItemBase> item);
  // The same for a caller that writes the item and lets it go: a file is
  // kept by its name alone (a folder as add_child keeps it), and a later
  // find_child of that name gives a file of that name in its place.
  std::shared_ptr<NVItemBase> add_child_by_name(std::shared_ptr<NVItemBase> item);

  // Lists the folder once and merges the entries into the children: an entry
  // already present (same spelling, or a placed item whose spelling differs
  // only in case) keeps its object and gets the entry's times and size. False
  // when the listing failed; the folder then stays not loaded, so a later call
  // tries again. Not thread-safe: one thread lists a folder at a time and
  // nobody reads its children meanwhile.
  // with_attributes reads every entry's times and size with the listing, for
  // a run that shows them: through the open folder, not by each full path
  // later.
  bool load_children(bool with_attributes = false);
  // The two halves of load_children, so that the costly one can run on
  // another thread. prepare_children makes the items of a listing (from
  // try_list_folder of this folder's full path) with this folder as their
  // parent; it reads and changes nothing of the folder itself, so it may run
  // while another thread walks the tree. place_children merges them in as
  // load_children does; nothing is a failed listing.
  ChildMap prepare_children(std::vector<NVItemInfo> listing) const;
  bool place_children(std::optional<ChildMap> prepared);
  // Drops the children and marks the folder not loaded, as before its first
  // listing: for a walk that is done with them and will not come back.
  void release_children();
  // The same, handing the children over instead of freeing them, for a
  // caller that still uses some of them (or frees them elsewhere).
  ChildMap take_children();
  // Takes the child out of the map when it is the one the map holds: a
  // folder made on the way to a path that was then refused, which may not be
  // on disk at all.
  void remove_child(const NVItemBase &child);

private:
  // Inserts the item under its name's key unless that key is there, or a
  // case variant of the name once the folder is listed (at any time where the
  // file system's names ignore case); files kept by name count as children.
  void insert_unless_taken(const std::shared_ptr<NVItemBase> &item);
  // Whether a child in the map takes the name as insert_unless_taken decides
  // it; where the name would go in the map when not.
  bool name_taken(std::u16string_view name, ChildMap::const_iterator &at) const;
  // Whether a case variant of a name takes it, as the same entry.
  bool variants_take_names() const;
  // A file kept by its name alone, as a file of that name in this folder.
  std::shared_ptr<NVItemBase> file_named(std::u16string_view name) const;
  // Puts the children placed before the folder was listed into its listing,
  // each in place of its entry.
  void merge_placed_children(ChildMap &listed) const;

  static std::uint64_t next_serial();

  bool loaded_ = false;
  std::uint64_t serial_ = next_serial();
  ChildMap children_;
  // The names of the files placed by add_child_by_name, once there is one.
  std::unique_ptr<FoldedNameSet> files_by_name_;
};

// File-system functions behind the items.

// The folder's entries ("." and ".." left out) in the order the file system
// gives them, or the disk shares of a server path (\\srv or \\srv\). Empty
// when the folder cannot be listed.
std::vector<NVItemInfo> list_folder(const std::u16string &folder_path);
// The same, telling a failed listing (nothing) from an empty folder; with
// with_attributes every entry's times and size are read with it.
std::optional<std::vector<NVItemInfo>> try_list_folder(const std::u16string &folder_path,
                                                       bool with_attributes = false);

// Lists folders in place of the file system behind try_list_folder, for tests
// that need a listing to block or fail as a network share can; null restores
// the file system. Not to be changed while a listing is under way.
using FolderLister =
    std::function<std::optional<std::vector<NVItemInfo>>(const std::u16string &folder_path)>;
void set_folder_lister(const FolderLister *lister);

// The attribute, time and size fields of WIN32_FILE_ATTRIBUTE_DATA and
// WIN32_FIND_DATAW.
using FileAttributeData = platform::FileAttributeData;

// The attributes of the entry at the full path, under the given name. Raises
// std::runtime_error "GetFileAttributesEx failed".
NVItemInfo read_item_info(const std::u16string &full_path, const std::u16string &name);
// The same from attributes read already; nothing when they could not be read.
NVItemInfo read_item_info(const std::optional<FileAttributeData> &read, const std::u16string &name);
NVItemInfo item_info_from_attributes(const FileAttributeData &data, std::u16string name);

// Whether the path names a network server itself (\\srv or \\srv\), and if
// so the server name.
std::optional<std::u16string> server_root_name(const std::u16string &path);

// The error for a path that cannot be placed in the selection tree.
class NVItemException : public std::exception {
public:
  enum Status : std::int32_t {
    PathNotAbsolute = 0,
    FileNotFound = 1,
    RootFolderError = 2,
    SubfolderNotFolder = 3,
  };

  NVItemException(std::u16string path, Status status);

  const std::u16string &path() const { return path_; }
  Status status() const { return status_; }
  const char *what() const noexcept override { return message_.c_str(); }

  static const char *status_message(Status status);

private:
  std::u16string path_;
  Status status_;
  std::string message_;
};
