// Text generation of a stored text command, its two parallel cache steps and the show test.
#include "commands/pelorin_command.h"

#include "commands/parallel_work.h"
#include "commands/platform/file_access.h"
#include "core/batch_pipeline.h"
#include "core/file_checksum.h"
#include "core/folder_contents_source.h"
#include "core/folder_listing_ahead.h"
#include "core/item_part_checksum.h"
#include "core/item_part_folder_contents.h"
#include "core/items.h"
#include "core/items_set.h"
#include "core/number_text.h"
#include "core/pelorin_runner.h"
#include "core/platform/console.h"
#include "core/platform/processors.h"
#include "core/text_conversion.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>
#include <thread>
#include <tuple>
#include <unordered_set>

namespace {

constexpr int max_scan_passes = 1024;

// Items written per block when a long list is written on worker threads; a
// list shorter than two blocks is written on the calling thread.
constexpr std::size_t items_per_block = 2048;

unsigned hardware_threads() {
  return platform::usable_processor_count();
}

// The files below a loaded folder, through loaded folders, depth first in the
// folders' child order.
void append_loaded_files(NVItemFolder &top, std::vector<NVItemBase *> &files) {
  struct Level {
    NVItemFolder *folder;
    NVItemFolder::ChildMap::const_iterator next;
  };
  std::vector<Level> stack{{&top, top.children().begin()}};
  while (!stack.empty()) {
    Level &level = stack.back();
    if (level.next == level.folder->children().end()) {
      stack.pop_back();
      continue;
    }
    NVItemBase &child = *(level.next++)->second;
    if (!child.is_folder()) {
      files.push_back(&child);
    } else {
      auto &folder = static_cast<NVItemFolder &>(child);
      if (folder.is_loaded() && stack.size() < ItemPartFolderContents::max_depth)
        stack.push_back({&folder, folder.children().begin()});
    }
  }
}

// The listing ahead of a command's folder-contents parts; none on one
// processor, where the workers could only take turns with the text.
std::unique_ptr<FolderListingAhead> make_listing_ahead(PelorinCommand &command) {
  if (FolderListingAhead::processors() <= 1) return nullptr;
  // Never a folder deeper than the listings go: a listing lets a folder go
  // once it is written, so nothing below it may still be listed ahead. (A
  // folder listed at a depth lists its entries one deeper.)
  ItemFilter *filter = command.folder_filter_active() ? command.enabled_folder_filter() : nullptr;
  return std::make_unique<FolderListingAhead>(ItemPartFolderContents::max_depth - 1, filter);
}

} // namespace

// Digests computed on worker threads for the items a run hands over (a walk
// reaching them, given paths placed as they come), a bounded number ahead of
// the text that is written from them in their order. The children of folders the walk emptied wait
// in the same queue, so they are freed only once every item before them was written: an item in the
// queue keeps its parent folder alive. A digest that cannot be computed here is left to the
// checksum part, which computes it and reports the failure as it writes.
//
// The files a given folder's listing writes are hashed by the same workers,
// from a queue of their own that they take first: the text waits for them.
class HashingAhead final : public ListingHashing {
public:
  HashingAhead(const std::set<int> &types, PelorinRunner &runner, unsigned workers)
      : types_(types.begin(), types.end()), runner_(runner), workers_(workers) {}
  HashingAhead(const HashingAhead &) = delete;
  HashingAhead &operator=(const HashingAhead &) = delete;
  ~HashingAhead() { stop(); }

  void queue_file(std::shared_ptr<NVItemBase> file, std::u16string path) override {
    start();
    std::lock_guard<std::mutex> guard(lock_);
    listed_.push_back({std::move(file), std::move(path), false});
    // Woken a batch at a time, as for the given items; take_file wakes them
    // all before it waits.
    if (listed_front_ + listed_.size() - listed_next_ >= max_batch) wake_worker();
  }

  void take_file() override {
    Listed taken; // freed once the lock is let go
    std::unique_lock<std::mutex> guard(lock_);
    wait_listed(guard, 1);
    taken = std::move(listed_.front());
    listed_.pop_front();
    ++listed_front_;
    // Taken off unhashed when no worker is left.
    listed_next_ = std::max(listed_next_, listed_front_);
  }

  void drop_files() noexcept override {
    std::deque<Listed> dropped;
    std::unique_lock<std::mutex> guard(lock_);
    // Those no worker took go at once; those being hashed once they are.
    while (listed_front_ + listed_.size() > listed_next_ && !listed_.empty()) {
      dropped.push_back(std::move(listed_.back()));
      listed_.pop_back();
    }
    wait_listed(guard, listed_.size());
    while (!listed_.empty()) {
      dropped.push_back(std::move(listed_.front()));
      listed_.pop_front();
      ++listed_front_;
    }
    listed_next_ = listed_front_;
    guard.unlock();
  }

  void add(std::shared_ptr<NVItemBase> item) {
    start();
    std::lock_guard<std::mutex> guard(lock_);
    queue_.push_back({std::move(item), {}, false});
    queue_length_ = queue_.size();
    // A worker is woken for a batch, not for each item: waking costs more
    // than hashing a small file. The writer wakes them all before it waits.
    if (front_ + queue_.size() - next_ >= max_batch) wake_worker();
  }

  void add_released(NVItemFolder::ChildMap children) {
    if (children.empty()) return;
    std::lock_guard<std::mutex> guard(lock_);
    // Passed by a worker like an item, so that no worker still holds it when
    // it is taken off.
    queue_.push_back({nullptr, std::move(children), false});
    queue_length_ = queue_.size();
    wake_worker();
  }

  // Writes the items at the front whose digests are done (and frees the
  // children queued between them). Waits while the queue is full; with all,
  // until it is empty.
  template <class Write> void write_ready(const Write &write, bool all) {
    // Only this thread adds entries and takes them off, so the queue's
    // length is its own to read; while the queue has room and nothing at
    // its front is done, the workers' lock is not taken at all.
    if (!all && queue_length_ < max_queued && hashed_ == front_) return;
    std::unique_lock<std::mutex> guard(lock_);
    for (;;) {
      // Without workers (none started, or all ended) nothing more is hashed.
      const bool no_workers = !pool_ || pool_ended_;
      const std::size_t ready = no_workers ? queue_.size() : hashed_ - front_;
      if (ready == 0) {
        if (queue_.empty() || (!all && queue_.size() < max_queued)) return;
        // Woken once a good part of the queue is done, or all of it at the
        // end, not for each batch: each wake-up costs the writer more than
        // writing a batch does.
        wanted_ = front_ + std::min(queue_.size(), write_batch);
        wake_all_workers();
        ++waiting_;
        front_done_.wait(guard, [&] { return hashed_ >= wanted_ || !pool_ || pool_ended_; });
        --waiting_;
        continue;
      }
      // Only this thread takes entries off the queue, and the workers are
      // done with these: they are read without the lock.
      guard.unlock();
      for (std::size_t i = 0; i < ready; ++i)
        if (queue_[i].item) write(*queue_[i].item);
      std::vector<NVItemFolder::ChildMap> freed;
      guard.lock();
      for (std::size_t i = 0; i < ready; ++i) {
        // Freed without the lock, below.
        if (!queue_.front().item) freed.push_back(std::move(queue_.front().released));
        queue_.pop_front();
        ++front_;
      }
      queue_length_ = queue_.size();
      // Written unhashed when no worker is left.
      if (hashed_ < front_) hashed_ = front_;
      if (!freed.empty()) {
        guard.unlock();
        freed.clear();
        guard.lock();
      }
      if (!all && queue_.size() < max_queued) return;
    }
  }

  // Joins the workers and raises what failed on them.
  void finish() {
    stop();
    if (error_) std::rethrow_exception(error_);
  }

private:
  struct Entry {
    std::shared_ptr<NVItemBase> item; // none for freed children
    NVItemFolder::ChildMap released;
    bool hashed = false;
  };
  // A file of a listing: the item's own storage is held, and its path, so
  // that the listing may let its folder go while a worker hashes it.
  struct Listed {
    std::shared_ptr<NVItemBase> item;
    std::u16string path;
    bool hashed = false;
  };

  // lock_ held. Waits until the first count files of the listing's queue
  // are hashed, or no worker is left to hash them.
  void wait_listed(std::unique_lock<std::mutex> &guard, std::size_t count) {
    const auto ready = [&] {
      if (!pool_ || pool_ended_) return true;
      for (std::size_t i = 0; i < count; ++i)
        if (!listed_[i].hashed) return false;
      return true;
    };
    while (!ready()) {
      wake_all_workers();
      ++waiting_;
      front_done_.wait(guard);
      --waiting_;
    }
  }

  // Enough ahead that the workers never wait for the walk, few enough that
  // the items held stay a small part of a large run's memory.
  static constexpr std::size_t max_queued = 2048;
  // Entries a worker takes at once: it takes the lock twice per batch.
  static constexpr std::size_t max_batch = 16;
  // Done entries at the front the writer waits for while the queue is full.
  static constexpr std::size_t write_batch = max_queued / 4;

  // lock_ held. Wakes an idle worker that no wake-up is on its way to yet:
  // a second call before the first one woke costs a system call for nothing.
  void wake_worker() {
    if (idle_ <= wakes_pending_) return;
    ++wakes_pending_;
    work_ready_.notify_one();
  }

  void wake_all_workers() {
    if (idle_ <= wakes_pending_) return;
    wakes_pending_ = idle_;
    work_ready_.notify_all();
  }

  void start() {
    if (pool_) return;
    runner_.status(u"Computing checksums...");
    pool_.emplace([this] {
      try {
        run_on_workers(workers_, [this](unsigned, const std::atomic<bool> &stop) { work(stop); });
      } catch (...) {
        error_ = std::current_exception();
      }
      std::lock_guard<std::mutex> guard(lock_);
      pool_ended_ = true;
      front_done_.notify_all();
    });
  }

  void stop() {
    if (!pool_) return;
    {
      std::lock_guard<std::mutex> guard(lock_);
      stopping_ = true;
      work_ready_.notify_all();
    }
    pool_->join();
    pool_.reset();
  }

  void work(const std::atomic<bool> &stop) {
    // Each file is opened and closed here: with a table of its own the
    // worker does not wait on the others' opens and closes.
    if (workers_ > 1) platform::use_own_descriptor_table();
    const ChecksumAbort abort = [&] { return stop.load() || runner_.aborted(); };
    std::unique_lock<std::mutex> guard(lock_);
    for (;;) {
      ++idle_;
      while (!stopping_ && listed_next_ >= listed_front_ + listed_.size() &&
             next_ >= front_ + queue_.size()) {
        work_ready_.wait(guard);
        // Counted off on every return from the wait, spurious ones too: a
        // count too low costs a wake-up, one too high would leave work idle.
        if (wakes_pending_ != 0) --wakes_pending_;
      }
      --idle_;
      if (stopping_) return;
      // The listing being written waits for its files: they go first.
      if (listed_next_ < listed_front_ + listed_.size()) {
        hash_listed(guard, stop, abort);
        continue;
      }
      next_ = std::max(next_, front_);
      const std::size_t first = next_ - front_;
      const std::size_t available = queue_.size() - first;
      const std::size_t batch = std::clamp<std::size_t>(available / workers_, 1, max_batch);
      next_ += batch;
      // The entries stay in place while they are not hashed: the writer
      // takes only hashed ones off, and the queue grows at its end.
      Entry *taken[max_batch];
      for (std::size_t i = 0; i < batch; ++i)
        taken[i] = &queue_[first + i];
      guard.unlock();
      // A folder among the given items waits its turn like a file, with
      // nothing to hash.
      for (std::size_t i = 0; i < batch; ++i)
        if (taken[i]->item && !taken[i]->item->is_folder() && !stop && !runner_.aborted())
          hash(*taken[i]->item, {}, abort);
      guard.lock();
      for (std::size_t i = 0; i < batch; ++i)
        taken[i]->hashed = true;
      while (hashed_ < front_ + queue_.size() && queue_[hashed_ - front_].hashed)
        ++hashed_;
      if (waiting_ != 0 && hashed_ >= wanted_) front_done_.notify_one();
    }
  }

  // lock_ held. Hashes a batch of the listing's files.
  void hash_listed(std::unique_lock<std::mutex> &guard, const std::atomic<bool> &stop,
                   const ChecksumAbort &abort) {
    const std::size_t first = listed_next_ - listed_front_;
    const std::size_t available = listed_.size() - first;
    // Taken a few at a time: the text waits for them in order, and a worker
    // that took many would keep the next of them from the others.
    const std::size_t batch = std::clamp<std::size_t>(available / (4 * workers_), 1, max_batch);
    listed_next_ += batch;
    // In place until they are hashed: take_file and drop_files take off
    // only hashed ones, and files are queued at the end.
    Listed *taken[max_batch];
    for (std::size_t i = 0; i < batch; ++i)
      taken[i] = &listed_[first + i];
    guard.unlock();
    for (std::size_t i = 0; i < batch; ++i)
      if (!stop && !runner_.aborted()) hash(*taken[i]->item, taken[i]->path, abort);
    guard.lock();
    for (std::size_t i = 0; i < batch; ++i)
      taken[i]->hashed = true;
    // The writer waits for the files in order: not before the first is done.
    if (waiting_ != 0 && listed_.front().hashed) front_done_.notify_one();
  }

  // The path is made here when none is given.
  void hash(NVItemBase &file, std::u16string path, const ChecksumAbort &abort) {
    try {
      bool told = false;
      for (const int type : types_) {
        if (!file.get_checksum(type).empty()) continue;
        if (path.empty()) path = file.full_path();
        if (!told) runner_.scanning_folder(path);
        told = true;
        const std::u16string digest =
            compute_file_checksum(path, static_cast<ChecksumType>(type), abort);
        if (!digest.empty()) file.set_checksum(type, digest);
      }
    } catch (const std::bad_alloc &) {
      throw;
    } catch (...) {
      // The part computes what is missing itself when it writes.
    }
  }

  const std::vector<int> types_;
  PelorinRunner &runner_;
  const unsigned workers_;
  std::optional<std::thread> pool_;
  std::exception_ptr error_;
  std::mutex lock_;
  std::condition_variable work_ready_; // an entry to hash, or the end
  std::condition_variable front_done_; // the front entry is hashed
  std::deque<Entry> queue_;
  // The writer's own count of the queue's entries.
  std::size_t queue_length_ = 0;
  std::size_t front_ = 0; // the number of the queue's first entry
  std::size_t next_ = 0;  // the number of the first entry no worker took
  // The number of the first entry not hashed: all before it are.
  std::atomic<std::size_t> hashed_ = 0;
  std::size_t wanted_ = 0; // hashed_ the waiting writer waits for
  std::size_t wakes_pending_ = 0;
  std::deque<Listed> listed_;
  std::size_t listed_front_ = 0; // as front_ and next_, of listed_
  std::size_t listed_next_ = 0;
  std::size_t idle_ = 0;
  std::size_t waiting_ = 0;
  bool stopping_ = false;
  bool pool_ended_ = false;
};

// Text held in order: in memory up to a bound, then in a scratch file (in
// memory again when none can be made or written).
class HeldText {
public:
  HeldText() = default;
  HeldText(const HeldText &) = delete;
  HeldText &operator=(const HeldText &) = delete;
  ~HeldText() {
    if (file_) std::fclose(file_);
  }

  void add(std::u16string_view text) {
    memory_.append(text);
    if (memory_.size() < memory_units || file_failed_) return;
    if (!file_) file_ = platform::open_scratch_file();
    const std::size_t bytes = memory_.size() * sizeof(char16_t);
    // What a short write left in the file is not read back.
    if (file_ && std::fwrite(memory_.data(), 1, bytes, file_) == bytes) {
      file_units_ += memory_.size();
      std::u16string().swap(memory_);
    } else {
      file_failed_ = true;
    }
  }

  // Hands it all to the sink in order, never a piece that ends inside a
  // surrogate pair, and forgets it. Raises std::runtime_error when the
  // scratch file cannot be read back: the text would be lost.
  void hand_to(const PelorinCommand::TextSink &sink) {
    if (file_units_ != 0) {
      if (std::fseek(file_, 0, SEEK_SET) != 0)
        throw std::runtime_error("Cannot read back the text held in a scratch file");
      std::u16string piece;
      for (std::size_t left = file_units_; left != 0;) {
        const std::size_t kept = piece.size();
        const std::size_t count = std::min<std::size_t>(left, 64 * 1024);
        piece.resize(kept + count);
        if (std::fread(piece.data() + kept, sizeof(char16_t), count, file_) != count)
          throw std::runtime_error("Cannot read back the text held in a scratch file");
        left -= count;
        const bool split = left != 0 && is_high_surrogate(piece.back());
        sink(std::u16string_view(piece).substr(0, piece.size() - (split ? 1 : 0)));
        piece.erase(0, piece.size() - (split ? 1 : 0));
      }
      memory_.insert(0, piece);
      file_units_ = 0;
    }
    if (!memory_.empty()) sink(memory_);
    std::u16string().swap(memory_);
  }

private:
  // Units held in memory: a few megabytes.
  static constexpr std::size_t memory_units = 1 << 20;
  std::u16string memory_;
  std::FILE *file_ = nullptr;
  std::size_t file_units_ = 0;
  bool file_failed_ = false;
};

// --- The show test -----------------------------------------------------------

bool PelorinCommand::passes_file_filter(std::u16string_view name) const {
  return !file_filter_enabled_ || file_filter_.passes(name);
}

bool PelorinCommand::passes_folder_filter(std::u16string_view name) const {
  return !folder_filter_enabled_ || folder_filter_.passes(name);
}

ShowRule PelorinCommand::default_show_rule() const {
  if (!folders_same_as_files_ || add_files_from_folders_) return AtLeastOneFolder;
  for (const auto &part : *file_parts_) {
    const auto type = part->type();
    if (type == ItemPartBase::Size || type == ItemPartBase::Property ||
        type == ItemPartBase::Checksum)
      return AtLeastOneFile;
  }
  return AtLeastOneItem;
}

bool PelorinCommand::should_show(NVItemsSet &items) const {
  struct SetSelection {
    NVItemsSet &items;
    std::size_t count() const { return items.selected().size(); }
    bool has_files() const { return items.has_files(); }
    bool has_folders() const { return items.has_folders(); }
    bool has_links() const { return items.has_links(); }
  };
  if (!show_rule_holds(show_using_default_rules_ ? default_show_rule() : show_rule_,
                       SetSelection{items}))
    return false;
  if (!file_filter_active() && !folder_filter_active()) return true;
  for (const auto &item : items.selected()) {
    const bool passes =
        item->is_folder() ? passes_folder_filter(item->name()) : passes_file_filter(item->name());
    if (passes) return true;
  }
  return false;
}

bool PelorinCommand::any_path_passes_filters(const std::vector<std::u16string> &paths) const {
  if (!file_filter_active() && !folder_filter_active()) return true;
  for (const auto &path : paths) {
    if (path_passes_filters(path, platform::is_folder_path(path))) return true;
  }
  return false;
}

bool PelorinCommand::path_passes_filters(const std::u16string &path, bool is_folder) const {
  const std::u16string name = get_file_name(path);
  return is_folder ? passes_folder_filter(name) : passes_file_filter(name);
}

// --- Text generation ---------------------------------------------------------

const ItemPartsList &PelorinCommand::parts_for_item(const NVItemBase &item) const {
  return (!folders_same_as_files_ && item.is_folder()) ? *folder_parts_ : *file_parts_;
}

std::u16string PelorinCommand::generate_text(NVItemsSet &items, PelorinRunner &runner) {
  return generate_text(items, runner, {});
}

std::u16string PelorinCommand::generate_text(NVItemsSet &items, PelorinRunner &runner,
                                             const TextSink &sink) {
  // The files of folders then come with their sizes and times, read with
  // each listing through the open folder on the workers that list ahead,
  // where each one's read by its full path on the thread that writes.
  items.set_listings_read_attributes(add_files_from_folders_ && reads_sizes_or_times());
  const bool read_only_items = parts_read_only_items();
  if (add_files_from_folders_ && sort_order_ == AsSelected && parts_read_only_items(true))
    return generate_text_while_listing(items, runner, sink);
  ItemList collected;
  // The selection as it stands when nothing is left out or moved: a long one
  // is then not copied.
  const ItemList *shown = &collected;
  if (!items.selected().empty()) {
    if (add_files_from_folders_) {
      ItemFilter *filter = folder_filter_active() ? &folder_filter_ : nullptr;
      collected = collect_items(items.expand_folders(effective_folder_depth(), runner, filter));
    } else if (sort_order_ == AsSelected && !filters_leave_out_items()) {
      shown = &items.selected();
    } else {
      collected = collect_items(items.selected());
    }
  }
  const ItemList &listed = *shown;
  const bool checksums_cached =
      !listed.empty() && !runner.aborted() && prepare_caches(listed, runner);

  GenerateContext context(this, &runner);
  context.sink = sink ? &sink : nullptr;
  context.keeps_listings = items.keeps_listings();
  // The listings' folders are listed on the workers ahead of the text; on one
  // processor the workers could only take turns with it.
  const std::unique_ptr<FolderListingAhead> listing_ahead =
      lists_folder_contents() ? make_listing_ahead(*this) : nullptr;
  context.listing_ahead = listing_ahead.get();
  const bool frame = !(no_start_end_text_if_one_item_ && listed.size() <= 1);
  if (frame) context.append(start_text_);
  if (listed.size() >= 2 * items_per_block &&
      (read_only_items || (checksums_cached && parts_read_only_items(true)))) {
    generate_items_parallel(context, listed, runner, sink);
  } else {
    bool first = true;
    // Asked before each item, the first too: a run told to stop while its
    // caches were filled writes nothing more (a checksum part would hash its
    // file anew).
    for (const auto &item : listed) {
      if (runner.aborted()) break;
      if (!first) context.append(separator_);
      first = false;
      generate_item(context, *item, 0);
      context.offer_output();
    }
  }
  if (frame) context.append(end_text_);
  return std::move(context.output);
}

PelorinCommand::ItemStream::ItemStream(PelorinCommand &command, PelorinRunner &runner,
                                       TextSink sink, const NVItemsSet &items)
    : command_(command), runner_(runner), sink_(std::move(sink)), context_(&command, &runner),
      framed_(!command.no_start_end_text_if_one_item_) {
  if (framed_) context_.append(command_.start_text_);
  context_.keeps_listings = items.keeps_listings();
  // A long part (a folder's listing) hands its text on once the frame is
  // settled, or at once when the start text is empty: the frame then changes
  // nothing before the first item. Until then it is held.
  if (sink_ && (framed_ || command_.start_text_.empty())) {
    context_.sink = &sink_;
  } else if (sink_) {
    held_ = std::make_unique<HeldText>();
    hold_ = [this](std::u16string_view text) { held_->add(text); };
    context_.sink = &hold_;
  }
  CacheNeeds needs;
  scan_parts(*command_.file_parts_, needs);
  if (!command_.folders_same_as_files_) scan_parts(*command_.folder_parts_, needs);
  if (!needs.checksum_types.empty())
    ahead_ = std::make_unique<HashingAhead>(needs.checksum_types, runner, hardware_threads());
  if (needs.scan_folders) {
    listing_ahead_ = make_listing_ahead(command_);
    context_.listing_ahead = listing_ahead_.get();
    // A given folder's listing has its files hashed by the same workers.
    context_.listing_hashing = ahead_.get();
  }
}

PelorinCommand::ItemStream::~ItemStream() = default;

void PelorinCommand::ItemStream::write(const std::shared_ptr<NVItemBase> &item) {
  if (stopped_ || !command_.passes_filters(*item)) return;
  if (!ahead_) {
    write_now(*item);
    return;
  }
  ahead_->add(item);
  ahead_->write_ready([this](NVItemBase &ready) { write_now(ready); }, false);
}

void PelorinCommand::ItemStream::release(NVItemFolder::ChildMap children) {
  if (ahead_) ahead_->add_released(std::move(children));
}

void PelorinCommand::ItemStream::write_now(NVItemBase &item) {
  // An item whose digests were given up when the run was told to stop is
  // not written either.
  if (stopped_ || (stopped_ = runner_.aborted())) return;
  if (written_ == 1 && !framed_) {
    framed_ = true;
    if (held_) {
      sink_(command_.start_text_);
      held_->hand_to(sink_);
      held_.reset();
    } else {
      context_.output.insert(0, command_.start_text_);
    }
    if (sink_) context_.sink = &sink_;
  }
  if (written_ != 0) context_.append(command_.separator_);
  // A selected folder that its listing lists here is let go with its item.
  auto *folder = item.is_folder() ? static_cast<NVItemFolder *>(&item) : nullptr;
  const bool lists_here = folder && !folder->is_loaded() && folder->children().empty();
  command_.generate_item(context_, item, 0);
  // Through the listing ahead, which first drops what it still has below
  // the folder (a listing stopped early leaves work there).
  if (lists_here && !context_.keeps_listings) {
    if (listing_ahead_)
      listing_ahead_->discard(-1, folder->take_children());
    else
      folder->release_children();
  }
  ++written_;
  // As with a finished list: the item begun is the last.
  stopped_ = runner_.aborted();
  // Text goes to the sink once the frame is settled.
  context_.offer_output();
}

std::u16string PelorinCommand::ItemStream::finish() {
  if (ahead_) {
    ahead_->write_ready([this](NVItemBase &ready) { write_now(ready); }, true);
    ahead_->finish();
  }
  // One item: its text without the frame.
  if (held_) {
    held_->hand_to(sink_);
    held_.reset();
    context_.sink = &sink_;
  }
  if (framed_) context_.append(command_.end_text_);
  return std::move(context_.output);
}

bool PelorinCommand::writes_items_as_placed() const {
  return sort_order_ == AsSelected && !add_files_from_folders_;
}

std::u16string PelorinCommand::generate_text_while_listing(NVItemsSet &items, PelorinRunner &runner,
                                                           const TextSink &sink) {
  ItemStream stream(*this, runner, sink, items);
  const auto write = [&](const std::shared_ptr<NVItemBase> &item) { stream.write(item); };
  ItemFilter *filter = folder_filter_active() ? &folder_filter_ : nullptr;
  if (stream.holds_items())
    items.expand_folders(
        effective_folder_depth(), runner, filter, write,
        [&](NVItemFolder::ChildMap children) { stream.release(std::move(children)); });
  else
    items.expand_folders(effective_folder_depth(), runner, filter, write);
  return stream.finish();
}

void PelorinCommand::generate_item(GenerateContext &context, NVItemBase &item, int depth) {
  for (const auto &part : parts_for_item(item)) {
    part->generate(context, item, depth);
    if (context.runner->aborted()) return;
  }
}

bool PelorinCommand::lists_folder_contents() const {
  CacheNeeds needs;
  scan_parts(*file_parts_, needs);
  if (!folders_same_as_files_) scan_parts(*folder_parts_, needs);
  return needs.scan_folders;
}

bool PelorinCommand::parts_read_only_items(bool checksums_cached) const {
  const auto reads_only_item = [checksums_cached](const ItemPartsList &parts) {
    return std::all_of(parts.begin(), parts.end(), [checksums_cached](const auto &part) {
      const auto type = part->type();
      return type == ItemPartBase::Text || type == ItemPartBase::Name ||
             type == ItemPartBase::Path || type == ItemPartBase::Size ||
             type == ItemPartBase::Date || (checksums_cached && type == ItemPartBase::Checksum);
    });
  };
  return reads_only_item(*file_parts_) &&
         (folders_same_as_files_ || reads_only_item(*folder_parts_));
}

bool PelorinCommand::reads_sizes_or_times() const {
  const auto reads = [](const ItemPartsList &parts) {
    return std::any_of(parts.begin(), parts.end(), [](const auto &part) {
      return part->type() == ItemPartBase::Size || part->type() == ItemPartBase::Date;
    });
  };
  return sort_order_ == BySize || sort_order_ == BySizeRev || sort_order_ == ByModDate ||
         sort_order_ == ByModDateRev || reads(*file_parts_) ||
         (!folders_same_as_files_ && reads(*folder_parts_));
}

void PelorinCommand::generate_items_parallel(GenerateContext &context, const ItemList &items,
                                             PelorinRunner &runner, const TextSink &sink) {
  const std::size_t blocks = (items.size() + items_per_block - 1) / items_per_block;
  const unsigned workers = worker_count(blocks, hardware_threads());
  struct Block {
    std::size_t number = 0;
    std::u16string text;
    bool complete = false; // not cut short by an abort
  };
  // The workers write at most a few blocks past the one this thread takes
  // next: the text is handed on in order as it is made, never held whole
  // twice.
  std::vector<Block> ring(2 * static_cast<std::size_t>(workers) + 2);
  std::size_t next = 0;
  BatchPipeline steps;
  steps.fill = [&](std::size_t slot) {
    if (next == blocks) return false;
    ring[slot].number = next++;
    return true;
  };
  steps.work = [&](std::size_t slot) {
    Block &block = ring[slot];
    GenerateContext block_context(this, &runner);
    const std::size_t first = block.number * items_per_block;
    const std::size_t last = std::min(items.size(), first + items_per_block);
    std::size_t index = first;
    for (; index < last && !runner.aborted(); ++index) {
      if (index != 0) block_context.append(separator_);
      generate_item(block_context, *items[index], 0);
    }
    block.text = std::move(block_context.output);
    block.complete = index == last;
  };
  // As a run on one thread: the text up to where the first unfinished block
  // stopped, never a later block without the ones before it.
  steps.take = [&](std::size_t slot) {
    Block &block = ring[slot];
    context.append(block.text);
    std::u16string().swap(block.text);
    if (sink) {
      // Never a piece that ends inside a surrogate pair: a high surrogate at
      // the end waits for the next block.
      std::size_t end = context.output.size();
      if (end != 0 && is_high_surrogate(context.output[end - 1])) --end;
      if (end != 0) {
        sink(std::u16string_view(context.output).substr(0, end));
        context.output.erase(0, end);
      }
    }
    return block.complete;
  };
  steps.run(ring.size(), workers);
}

bool PelorinCommand::passes_filters(const NVItemBase &item) const {
  if (item.is_folder()) return !folders_same_as_files_ || passes_folder_filter(item.name());
  return passes_file_filter(item.name());
}

bool PelorinCommand::filters_leave_out_items() const {
  return file_filter_active() || (folders_same_as_files_ && folder_filter_active());
}

PelorinCommand::ItemList PelorinCommand::collect_items(ItemList result) const {
  if (filters_leave_out_items())
    std::erase_if(result, [&](const auto &item) { return !passes_filters(*item); });
  if (sort_order_ != AsSelected) {
    const Sort sort = sort_order_;
    std::sort(result.begin(), result.end(),
              [sort](const auto &a, const auto &b) { return compare_items(sort, *a, *b); });
  }
  return result;
}

bool PelorinCommand::compare_items(Sort sort, const NVItemBase &a, const NVItemBase &b) {
  switch (sort) {
  case ByName:
    return less_by_name(a, b);
  case ByNameRev:
    return less_by_name(b, a);
  case BySize:
    return less_by_size(a, b);
  case BySizeRev:
    return less_by_size(b, a);
  case ByModDate:
    return less_by_modified(a, b);
  case ByModDateRev:
    return less_by_modified(b, a);
  case ByPathLength:
    return less_by_path_length(a, b);
  case ByPathLengthRev:
    return less_by_path_length(b, a);
  default:
    return false;
  }
}

bool PelorinCommand::less_by_name(const NVItemBase &a, const NVItemBase &b) {
  // std::u16string compares code units as unsigned numbers, shorter prefix first.
  return a.name() < b.name();
}

bool PelorinCommand::less_by_size(const NVItemBase &a, const NVItemBase &b) {
  if (a.size() != b.size()) return a.size() < b.size();
  return less_by_name(a, b);
}

bool PelorinCommand::less_by_modified(const NVItemBase &a, const NVItemBase &b) {
  if (a.modified() != b.modified()) return a.modified() < b.modified();
  return less_by_name(a, b);
}

bool PelorinCommand::less_by_path_length(const NVItemBase &a, const NVItemBase &b) {
  const auto length_a = a.full_path_length();
  const auto length_b = b.full_path_length();
  if (length_a != length_b) return length_a < length_b;
  return less_by_name(a, b);
}

// --- Cache steps -------------------------------------------------------------

void PelorinCommand::scan_parts(const ItemPartsList &parts, CacheNeeds &needs) {
  for (const auto &part : parts) {
    const auto type = part->type();
    if (type == ItemPartBase::Checksum)
      needs.checksum_types.insert(
          static_cast<int>(static_cast<const ItemPartChecksum &>(*part).checksum_type()));
    else if (type == ItemPartBase::FolderFiles || type == ItemPartBase::FolderSubfolders)
      needs.scan_folders = true;
  }
}

bool PelorinCommand::prepare_caches(const ItemList &items, PelorinRunner &runner) const {
  CacheNeeds needs;
  scan_parts(*file_parts_, needs);
  if (!folders_same_as_files_) scan_parts(*folder_parts_, needs);
  // The listings list their folders as they reach them, ahead on worker
  // threads, and let them go once written. Only the files' digests, to be
  // computed in bulk ahead of the text, need the whole tree listed first.
  if (needs.scan_folders && !needs.checksum_types.empty() && !runner.aborted())
    scan_folders_parallel(items, runner);
  if (needs.checksum_types.empty() || runner.aborted()) return false;
  return precache_checksums(items, needs.checksum_types, needs.scan_folders, runner);
}

void PelorinCommand::scan_folders_parallel(const ItemList &items, PelorinRunner &runner,
                                           const ThreadStarter &starter) {
  // No two workers touch one folder: a folder listed twice over (a drive
  // selected twice) is listed once, and a worker whose folder holds another
  // one of the same pass (a folder selected beside its parent) leaves it to
  // the worker that lists it, without asking whether it is loaded yet.
  std::vector<NVItemFolder *> pass;
  std::unordered_set<const NVItemFolder *> in_pass;
  for (const auto &item : items) {
    if (!item->is_folder()) continue;
    auto *folder = static_cast<NVItemFolder *>(item.get());
    if (!folder->is_loaded() && in_pass.insert(folder).second) pass.push_back(folder);
  }

  for (int pass_number = 0; !pass.empty() && pass_number < max_scan_passes; ++pass_number) {
    if (runner.aborted()) return;
    const unsigned workers = worker_count(pass.size(), hardware_threads());
    std::vector<std::vector<NVItemFolder *>> found(workers);
    std::atomic<std::size_t> next{0};
    run_on_workers(
        workers,
        [&](unsigned worker, const std::atomic<bool> &stop) {
          while (!stop && !runner.aborted()) {
            const std::size_t index = next.fetch_add(1);
            if (index >= pass.size()) return;
            NVItemFolder &folder = *pass[index];
            try {
              const std::u16string path = folder.full_path();
              runner.scanning_folder(path);
              // A listing that fails leaves the folder unlisted: the part
              // that lists it tries again and names it at its place.
              folder.load_children();
              for (const auto &[key, child] : folder.children()) {
                if (!child->is_folder() || child->is_link()) continue;
                auto *subfolder = static_cast<NVItemFolder *>(child.get());
                if (!in_pass.contains(subfolder) && !subfolder->is_loaded())
                  found[worker].push_back(subfolder);
              }
            } catch (const std::bad_alloc &) {
              throw;
            } catch (...) {
              // A folder that cannot be listed is shown as empty; the scan goes on.
            }
          }
        },
        starter);
    pass.clear();
    in_pass.clear();
    // Each folder has one parent, listed once: a folder is found once.
    for (const auto &list : found)
      pass.insert(pass.end(), list.begin(), list.end());
    in_pass.insert(pass.begin(), pass.end());
  }
}

bool PelorinCommand::precache_checksums(const ItemList &items, const std::set<int> &types,
                                        bool include_folder_files, PelorinRunner &runner,
                                        const ThreadStarter &starter) {
  std::vector<NVItemBase *> files;
  for (const auto &item : items) {
    if (!item->is_folder()) {
      files.push_back(item.get());
    } else if (include_folder_files) {
      auto &folder = static_cast<NVItemFolder &>(*item);
      if (folder.is_loaded()) append_loaded_files(folder, files);
    }
  }
  std::vector<std::pair<NVItemBase *, int>> work;
  for (auto *file : files)
    for (const int type : types)
      if (file->get_checksum(type).empty()) work.emplace_back(file, type);
  if (work.empty()) return true;
  runner.status(u"Computing checksums...");

  const unsigned workers = worker_count(work.size(), hardware_threads());
  std::atomic<std::size_t> next{0};
  std::atomic<bool> all_cached{true};
  run_on_workers(
      workers,
      [&](unsigned, const std::atomic<bool> &stop) {
        // Each file is opened and closed here: with a table of its own the
        // worker does not wait on the others' opens and closes.
        if (workers > 1) platform::use_own_descriptor_table();
        const ChecksumAbort abort = [&] { return stop.load() || runner.aborted(); };
        while (!stop && !runner.aborted()) {
          const std::size_t index = next.fetch_add(1);
          if (index >= work.size()) return;
          const auto [file, type] = work[index];
          try {
            const std::u16string path = file->full_path();
            runner.scanning_folder(path);
            const std::u16string digest =
                compute_file_checksum(path, static_cast<ChecksumType>(type), abort);
            // The item's cache has its own lock: the worker stores the
            // digest itself, and the text pass finds it there.
            if (!digest.empty())
              file->set_checksum(type, digest);
            else
              all_cached = false;
          } catch (const std::bad_alloc &) {
            throw;
          } catch (...) {
            // The part computes what is missing itself when it renders.
            all_cached = false;
          }
        }
      },
      starter);
  return all_cached && next.load() >= work.size() && !runner.aborted();
}
