// Item parts: the building blocks that render one item as text, their run
// context, factory and lists.
#pragma once

#include <boost/json.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

class NVItemBase;
class PelorinRunner;
class FolderContentsSource;
class FolderListingAhead;
class ListingHashing;

// What a part sees while a command builds its text. A run makes one; each
// folder-contents listing makes a fresh one for its nested items (same command
// and runner, empty output, counter 0).
struct GenerateContext {
  // The command whose text is built; only the folder-contents parts use it. Not
  // owned.
  FolderContentsSource *command = nullptr;
  // The run's abort test and progress reports. Not owned; never null while
  // parts generate.
  PelorinRunner *runner = nullptr;
  // The text built so far; parts only append to it.
  std::u16string output;
  // The running counter of the auto-number parts.
  std::uint64_t counter = 0;
  // What a path part wrote before an item's own name, for each folder met
  // lately: the items of one folder share it, whether they come one after
  // another or between those of other folders. It holds for the part and the
  // folder (by its serial number, which no later folder has) it was made for.
  struct PathPrefix {
    std::uint64_t parent_serial = 0;
    std::u16string separator;
    std::int32_t limit = 0;
    std::u16string text;
  };
  struct PathPrefixKey {
    const void *part = nullptr;
    const void *parent = nullptr;
    bool operator==(const PathPrefixKey &) const = default;
  };
  struct PathPrefixHash {
    std::size_t operator()(const PathPrefixKey &key) const {
      return std::hash<const void *>()(key.parent) * 31 + std::hash<const void *>()(key.part);
    }
  };
  std::unordered_map<PathPrefixKey, PathPrefix, PathPrefixHash> path_prefixes;
  // The texts date parts made last, each for the second it shows (a date
  // shows nothing finer): files written together mostly share one, and
  // making it again takes the time zone's rules and the locale's picture.
  struct DateText {
    const void *part = nullptr;
    std::uint64_t second = 0;
    std::u16string text;
  };
  std::array<DateText, 4> date_texts;
  std::size_t next_date_text = 0; // the one a new text replaces

  // Where a run hands finished text while it is still making the rest, or
  // none: a long part (a folder listing) then need not hold all it writes.
  // Not owned.
  using TextSink = std::function<void(std::u16string_view)>;
  const TextSink *sink = nullptr;
  // Whether the folders a listing lists keep their items once written, for
  // later runs over the same items; a run made once lets them go.
  bool keeps_listings = true;
  // Lists folders ahead of a listing on worker threads; none: each folder is
  // listed when the listing reaches it. Not owned.
  FolderListingAhead *listing_ahead = nullptr;
  // The listings begun with this context, which order the work ahead.
  std::uint32_t listings_walked = 0;
  // Hashes the files a listing writes ahead of it; none: each checksum part
  // computes its file's digest as it writes. Not owned.
  ListingHashing *listing_hashing = nullptr;

  GenerateContext() = default;
  GenerateContext(FolderContentsSource *command_, PelorinRunner *runner_)
      : command(command_), runner(runner_) {}

  void append(std::u16string_view text) { output.append(text); }
  // Whether the output from `start` on can be written as it stands: a name
  // with a surrogate alone (a Linux name's byte that is not UTF-8) would be
  // written as another file's name. Such a text is taken out again, its
  // place left empty, and the runner told of the item.
  bool keep_shown_names(std::size_t start, const NVItemBase &item);
  // Hands the output to the sink once it has grown past a block, never
  // ending inside a surrogate pair.
  void offer_output();

  // Returns the counter, then advances it by one.
  std::uint64_t next_counter() { return counter++; }
};

class ItemPartBase {
public:
  // The part type id; its JSON name is the value of "item-type".
  enum Type : int {
    Text = 0,
    Name = 1,
    Path = 2,
    Size = 3,
    Date = 4,
    Property = 5,
    AutoNumber = 6,
    FolderFiles = 7,
    FolderSubfolders = 8,
    Checksum = 9,
  };

  struct TypeName {
    int id;
    const char *name;
  };

  ItemPartBase() = default;
  ItemPartBase(const ItemPartBase &) = default;
  ItemPartBase &operator=(const ItemPartBase &) = default;
  virtual ~ItemPartBase() = default;

  // A new object with the part's own keys, in the order they are written
  // ("item-type" is added by the part-list writer).
  virtual boost::json::object to_json() const = 0;
  virtual Type type() const = 0;
  virtual std::unique_ptr<ItemPartBase> clone() const = 0;
  // Appends the part's text for the item; depth is 0 for the run's own items
  // and one more per folder-contents level.
  virtual void generate(GenerateContext &context, NVItemBase &item, int depth) const = 0;
  // Adopts other's settings when both are the same class; does nothing otherwise.
  virtual void assign(const ItemPartBase &other) = 0;
  // Same class and identical settings.
  virtual bool equals(const ItemPartBase &other) const = 0;

  // The JSON name of a type id, or null when the id has none.
  static const char *type_name(int type);
  // The type id whose JSON name equals the text exactly, if any.
  static std::optional<Type> type_from_name(std::string_view name);

protected:
  // assign and equals of a concrete class: the class test is a run-time downcast.
  template <typename Part> static void assign_same(Part &self, const ItemPartBase &other) {
    if (const auto *same = dynamic_cast<const Part *>(&other)) self = *same;
  }
  template <typename Part> static bool equals_same(const Part &self, const ItemPartBase &other) {
    const auto *same = dynamic_cast<const Part *>(&other);
    return same && self == *same;
  }
};

class ItemPartFactory {
public:
  // A new part with default settings; throws "ItemPartFactory::create():
  // Invalid type" for an id outside 0 to 9.
  static std::unique_ptr<ItemPartBase> create(int type);
  // A new part read from its JSON object; the same error for an unknown id, and
  // the part's own reading errors otherwise.
  static std::unique_ptr<ItemPartBase> create(int type, const boost::json::object &json);
};

// An ordered list of shared parts. Copying deep-copies: the copy shares no part
// with its source, so a runner thread can work on its own copy while the user
// edits the original.
class ItemPartsList {
public:
  using List = std::list<std::shared_ptr<ItemPartBase>>;
  using value_type = List::value_type;
  using size_type = List::size_type;
  using difference_type = List::difference_type;
  using reference = List::reference;
  using const_reference = List::const_reference;
  using iterator = List::iterator;
  using const_iterator = List::const_iterator;

  ItemPartsList() = default;
  // Takes the parts as they are (shared, not copied).
  ItemPartsList(std::initializer_list<value_type> parts) : parts_(parts) {}
  template <class Iterator> ItemPartsList(Iterator first, Iterator last) : parts_(first, last) {}
  ItemPartsList(const ItemPartsList &other);
  ItemPartsList &operator=(const ItemPartsList &other);
  ItemPartsList(ItemPartsList &&) noexcept = default;
  ItemPartsList &operator=(ItemPartsList &&) noexcept = default;
  ~ItemPartsList() = default;

  // Same length and pairwise equal parts, in order.
  bool equals(const ItemPartsList &other) const;

  // The list's own operations, as std::list has them.
  iterator begin() noexcept { return parts_.begin(); }
  iterator end() noexcept { return parts_.end(); }
  const_iterator begin() const noexcept { return parts_.begin(); }
  const_iterator end() const noexcept { return parts_.end(); }

  bool empty() const noexcept { return parts_.empty(); }
  size_type size() const noexcept { return parts_.size(); }
  reference front() { return parts_.front(); }
  reference back() { return parts_.back(); }
  const_reference front() const { return parts_.front(); }
  const_reference back() const { return parts_.back(); }

  void clear() noexcept { parts_.clear(); }
  void push_back(value_type part) { parts_.push_back(std::move(part)); }
  void push_front(value_type part) { parts_.push_front(std::move(part)); }
  template <class... Args> reference emplace_back(Args &&...args) {
    return parts_.emplace_back(std::forward<Args>(args)...);
  }
  void pop_back() { parts_.pop_back(); }
  void pop_front() { parts_.pop_front(); }
  iterator insert(const_iterator position, value_type part) {
    return parts_.insert(position, std::move(part));
  }
  template <class Iterator>
  iterator insert(const_iterator position, Iterator first, Iterator last) {
    return parts_.insert(position, first, last);
  }
  iterator erase(const_iterator position) { return parts_.erase(position); }
  template <class Iterator> void assign(Iterator first, Iterator last) {
    parts_.assign(first, last);
  }
  void swap(ItemPartsList &other) noexcept { parts_.swap(other.parts_); }
  void reverse() noexcept { parts_.reverse(); }

private:
  List parts_;
};
