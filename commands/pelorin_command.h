// The stored text command: which text a selection of files and folders becomes.
#pragma once

#include "commands/nv_command_base.h"
#include "commands/parallel_work.h"
#include "core/folder_contents_source.h"
#include "core/item_filter.h"
#include "core/item_part.h"
#include "core/items.h"

#include <boost/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class FolderListingAhead;
class HashingAhead;
class HeldText;
class NVItemBase;
class NVItemsSet;
class PelorinRunner;

// When the File Explorer menu offers a command.
enum ShowRule : int {
  AtLeastOneFile = 0,
  AtLeastOneFolder = 1,
  AtLeastOneLink = 2,
  AtLeastOneItem = 3,
  ExactlyOneFile = 4,
  ExactlyOneFolder = 5,
  ExactlyOneLink = 6,
  ExactlyOneItem = 7,
  MoreThanOneItem = 8,
};

// Whether `rule` holds for a selection. The menu and the run see a selection
// through different types, so `selection` is any object answering count(),
// has_files(), has_folders() and has_links(); each is asked only when the rule
// needs it, because the menu's answers may cost a look at the disk.
template <class Selection> bool show_rule_holds(ShowRule rule, Selection &&selection) {
  switch (rule) {
  case AtLeastOneFile:
    return selection.has_files();
  case AtLeastOneFolder:
    return selection.has_folders();
  case AtLeastOneLink:
    return selection.has_links();
  case AtLeastOneItem:
    return selection.has_files() || selection.has_folders();
  case ExactlyOneFile:
    return selection.count() == 1 && selection.has_files();
  case ExactlyOneFolder:
    return selection.count() == 1 && selection.has_folders();
  case ExactlyOneLink:
    return selection.count() == 1 && selection.has_links();
  case ExactlyOneItem:
    return selection.count() == 1;
  case MoreThanOneItem:
    return selection.count() > 1;
  }
  return false;
}

class PelorinCommand final : public NVCommandBase, public FolderContentsSource {
public:
  // Order of the listed items.
  enum Sort : int {
    AsSelected = 0,
    ByName = 1,
    ByNameRev = 2,
    BySize = 3,
    BySizeRev = 4,
    ByModDate = 5,
    ByModDateRev = 6,
    ByPathLength = 7,
    ByPathLengthRev = 8,
  };

  using ItemList = std::vector<std::shared_ptr<NVItemBase>>;

  explicit PelorinCommand(std::u16string name = {});
  // Throws on a missing required key, a value of the wrong JSON kind, or a
  // part that cannot be read. A part of a type this version does not know is
  // skipped, with a line in skipped when it is given ("\"fileParts\" part 2
  // is of the unknown \"item-type\" \"x\"").
  explicit PelorinCommand(const boost::json::object &json,
                          std::vector<std::string> *skipped = nullptr);
  // Deep copy: the part lists are the copy's own.
  PelorinCommand(const PelorinCommand &other);
  PelorinCommand &operator=(const PelorinCommand &other);
  ~PelorinCommand() override;

  CommandType command_type() const override { return Pelorin; }
  std::shared_ptr<NVCommandBase> clone() const override;
  void assign(const NVCommandBase &other) override;
  boost::json::object to_json() const override;
  bool equals(const NVCommandBase &other) const override;
  bool differs_from_original() const override;

  // Every setting but the names.
  bool same_settings(const PelorinCommand &other) const;

  // One part array: "item-type" after each part's own keys.
  static void parts_to_json(boost::json::object &json, std::string_view key,
                            const ItemPartsList &parts);
  // Unknown or empty "item-type" names are skipped, each with a line in
  // skipped when it is given ("part 2 is of the unknown ...").
  static void parts_from_json(const boost::json::value &value, ItemPartsList &parts,
                              std::vector<std::string> *skipped = nullptr);

  static const char *sort_name(Sort sort);
  static Sort sort_from_name(std::string_view name);
  static const char *show_rule_name(ShowRule rule);
  static ShowRule show_rule_from_name(std::string_view name);

  // --- The show test ---------------------------------------------------
  ShowRule default_show_rule() const;
  bool should_show(NVItemsSet &items) const;
  // The filter half of the test, for paths classified by their attributes.
  bool any_path_passes_filters(const std::vector<std::u16string> &paths) const;
  // One path of that test, whose attributes said folder or not: its name
  // against the folder or the file filter.
  bool path_passes_filters(const std::u16string &path, bool is_folder) const;
  // Enabled and with a pattern.
  bool file_filter_active() const { return file_filter_enabled_ && !file_filter_.is_empty(); }
  bool folder_filter_active() const { return folder_filter_enabled_ && !folder_filter_.is_empty(); }
  // Not active, or the name passes.
  bool passes_file_filter(std::u16string_view name) const;
  bool passes_folder_filter(std::u16string_view name) const;

  // --- Text generation -------------------------------------------------
  std::u16string generate_text(NVItemsSet &items, PelorinRunner &runner);
  // Receives finished text in order while a run is still making the rest;
  // never a piece that ends inside a surrogate pair.
  using TextSink = std::function<void(std::u16string_view)>;
  // The same run handing finished text to the sink as it goes where it can
  // (a listing written as the walk reaches each item); the result is what
  // is left after what the sink got. The text is the same either way.
  std::u16string generate_text(NVItemsSet &items, PelorinRunner &runner, const TextSink &sink);
  void generate_item(GenerateContext &context, NVItemBase &item, int depth) override;

  // A run over items handed over one at a time in the order of the text, for
  // a caller that makes the selection as it goes (paths placed as they are
  // read, a walk reaching them): each item that passes the filters is written
  // when it comes, and finished text goes to the sink in blocks, so that
  // neither the items nor the text are held. With checksum parts, the digests
  // are computed on worker threads a bounded number of items ahead of the
  // text. The text is that of generate_text over the same items.
  class ItemStream {
  public:
    // The items set tells whether listed folders keep their items.
    ItemStream(PelorinCommand &command, PelorinRunner &runner, TextSink sink,
               const NVItemsSet &items);
    ItemStream(const ItemStream &) = delete;
    ItemStream &operator=(const ItemStream &) = delete;
    ~ItemStream();

    // The item is held until it is written.
    void write(const std::shared_ptr<NVItemBase> &item);
    // Whether items wait for their digests after write returns; a caller
    // then frees a folder's children only through release.
    bool holds_items() const { return ahead_ != nullptr; }
    // Children a walk is done with, freed once every item handed over before
    // them is written.
    void release(NVItemFolder::ChildMap children);
    // Whether the runner stopped the run: later items are not written.
    bool stopped() const { return stopped_; }
    // The end text after the rest, when the frame was written; the text the
    // sink has not had. Raises what failed on the workers.
    std::u16string finish();

  private:
    void write_now(NVItemBase &item);

    PelorinCommand &command_;
    PelorinRunner &runner_;
    TextSink sink_;
    GenerateContext context_;
    // Without the frame for a single item, the start text waits for a second.
    bool framed_;
    std::size_t written_ = 0;
    bool stopped_ = false;
    std::unique_ptr<HashingAhead> ahead_;
    std::unique_ptr<FolderListingAhead> listing_ahead_;
    // The first item's text, while it is not known whether the start text
    // goes before it (a second item comes): held, in memory up to a bound,
    // then in a scratch file.
    std::unique_ptr<HeldText> held_;
    TextSink hold_;
  };
  // Whether a run over a selection can write each item as it is placed
  // (ItemStream): in selection order, no folder expanded.
  bool writes_items_as_placed() const;

  // Whether a part lists folder contents.
  bool lists_folder_contents() const;
  // Whether every part writes from its item alone (text, name, path, size,
  // date): no counter, cache, shell or nested listing, so items can be
  // written on several threads at once. With checksums_cached, checksum parts
  // count too: every digest they show is in its item's cache already, which
  // they then only read, under the item's own lock.
  bool parts_read_only_items(bool checksums_cached = false) const;
  // Whether the text shows items' sizes or times, or is sorted by them.
  bool reads_sizes_or_times() const;
  // The items' texts with the separator between them, appended to the output:
  // blocks of items written on worker threads, then joined in order. With a
  // sink, the output so far and each block go to it instead, so that a long
  // text is not held twice.
  void generate_items_parallel(GenerateContext &context, const ItemList &items,
                               PelorinRunner &runner, const TextSink &sink);
  // The text of a run that expands folders and keeps the walk's order, each
  // item written (through an ItemStream) as soon as the walk reaches it: the
  // text is made while later folders are still being listed.
  std::u16string generate_text_while_listing(NVItemsSet &items, PelorinRunner &runner,
                                             const TextSink &sink);
  // Whether an item of the listing stays in the text: files by the file
  // filter, folders by the folder filter when they take the file parts.
  bool passes_filters(const NVItemBase &item) const;
  // Whether collect_items may leave items out: an active file filter, or an
  // active folder filter over folders that take the file parts.
  bool filters_leave_out_items() const;
  // The items filtered and sorted for the text.
  ItemList collect_items(ItemList items) const;
  static bool compare_items(Sort sort, const NVItemBase &a, const NVItemBase &b);
  static bool less_by_name(const NVItemBase &a, const NVItemBase &b);
  static bool less_by_size(const NVItemBase &a, const NVItemBase &b);
  static bool less_by_modified(const NVItemBase &a, const NVItemBase &b);
  static bool less_by_path_length(const NVItemBase &a, const NVItemBase &b);

  // What the parts of a run need ahead of the text.
  struct CacheNeeds {
    std::set<int> checksum_types;
    bool scan_folders = false;
  };
  static void scan_parts(const ItemPartsList &parts, CacheNeeds &needs);
  // Loads every folder below the listed folders that folder-contents parts walk.
  static void scan_folders_parallel(const ItemList &items, PelorinRunner &runner,
                                    const ThreadStarter &starter = {});
  // Computes the missing digests of the listed files (and, with
  // include_folder_files, of the files below loaded listed folders). True
  // when every one of them is cached now: none failed and the run went on.
  static bool precache_checksums(const ItemList &items, const std::set<int> &types,
                                 bool include_folder_files, PelorinRunner &runner,
                                 const ThreadStarter &starter = {});
  // True when the checksum parts will find every digest in the caches.
  bool prepare_caches(const ItemList &items, PelorinRunner &runner) const;

  // --- FolderContentsSource ---------------------------------------------
  const std::u16string &separator() const override { return separator_; }
  ItemFilter *enabled_file_filter() override {
    return file_filter_enabled_ ? &file_filter_ : nullptr;
  }
  ItemFilter *enabled_folder_filter() override {
    return folder_filter_enabled_ ? &folder_filter_ : nullptr;
  }
  const ItemPartsList &parts_for_item(const NVItemBase &item) const override;

  // --- Settings ----------------------------------------------------------
  const std::shared_ptr<ItemPartsList> &file_parts() const { return file_parts_; }
  const std::shared_ptr<ItemPartsList> &folder_parts() const { return folder_parts_; }
  const std::u16string &start_text() const { return start_text_; }
  const std::u16string &end_text() const { return end_text_; }
  bool folders_same_as_files() const { return folders_same_as_files_; }
  bool no_start_end_text_if_one_item() const { return no_start_end_text_if_one_item_; }
  Sort sort_order() const { return sort_order_; }
  bool add_files_from_folders() const { return add_files_from_folders_; }
  bool limit_folder_depth() const { return limit_folder_depth_; }
  std::int32_t max_folder_depth() const { return max_folder_depth_; }
  // The depth limit a run uses: 0 (unlimited) when the limit is off, else the
  // maximum depth, at least 1.
  std::int32_t effective_folder_depth() const;
  bool show_using_default_rules() const { return show_using_default_rules_; }
  ShowRule show_rule() const { return show_rule_; }
  bool file_filter_enabled() const { return file_filter_enabled_; }
  const std::u16string &file_filter_preset_uuid() const { return file_filter_preset_uuid_; }
  const ItemFilter &file_filter() const { return file_filter_; }
  bool folder_filter_enabled() const { return folder_filter_enabled_; }
  const ItemFilter &folder_filter() const { return folder_filter_; }

  void set_separator(std::u16string text) { separator_ = std::move(text); }
  void set_start_text(std::u16string text) { start_text_ = std::move(text); }
  void set_end_text(std::u16string text) { end_text_ = std::move(text); }
  void set_sort_order(Sort sort) { sort_order_ = sort; }
  void set_folders_same_as_files(bool same) { folders_same_as_files_ = same; }
  void set_no_start_end_text_if_one_item(bool value) { no_start_end_text_if_one_item_ = value; }
  void set_add_files_from_folders(bool value) { add_files_from_folders_ = value; }
  // Turning the limit on with a maximum depth of 0 or less makes it 1.
  void set_limit_folder_depth(bool value);
  void set_max_folder_depth(std::int32_t depth) { max_folder_depth_ = depth; }
  void set_show_rule(bool use_default_rules, ShowRule rule);
  void set_file_filter(bool enabled, std::u16string preset_uuid, const ItemFilter &filter);
  void set_folder_filter(bool enabled, const ItemFilter &filter);

private:
  std::shared_ptr<ItemPartsList> file_parts_;
  std::shared_ptr<ItemPartsList> folder_parts_;
  std::u16string separator_;
  std::u16string start_text_;
  std::u16string end_text_;
  bool folders_same_as_files_ = true;
  bool no_start_end_text_if_one_item_ = false;
  Sort sort_order_ = AsSelected;
  bool add_files_from_folders_ = false;
  bool limit_folder_depth_ = false;
  std::int32_t max_folder_depth_ = 1;
  bool show_using_default_rules_ = true;
  ShowRule show_rule_ = AtLeastOneItem;
  bool file_filter_enabled_ = false;
  std::u16string file_filter_preset_uuid_;
  ItemFilter file_filter_;
  bool folder_filter_enabled_ = false;
  ItemFilter folder_filter_;
};
