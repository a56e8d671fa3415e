// Folders listed ahead of a walk on worker threads.
#include "core/folder_listing_ahead.h"

#include "core/item_filter.h"
#include "core/platform/processors.h"
#include "core/platform/property_system.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>

namespace {

std::atomic<unsigned> replaced_processors{0};

} // namespace

unsigned FolderListingAhead::processors() {
  const unsigned replaced = replaced_processors.load(std::memory_order_relaxed);
  return replaced != 0 ? replaced : platform::usable_processor_count();
}

void FolderListingAhead::set_processors(unsigned count) {
  replaced_processors.store(count, std::memory_order_relaxed);
}

bool FolderListingAhead::enters(const NVItemBase &child, std::int32_t depth, std::int32_t max_depth,
                                const ItemFilter *folder_filter) {
  if (!child.is_folder() || child.is_link()) return false;
  if (max_depth > 0 && depth >= max_depth) return false;
  if (!folder_filter || folder_filter->pattern().empty()) return true;
  const bool excluding = folder_filter->action() == ItemFilter::FilterAction::Exclude;
  return folder_filter->matches(child.name()) != excluding;
}

class FolderListingAhead::Impl {
public:
  Impl(std::int32_t max_depth, const ItemFilter *folder_filter)
      : max_threads_(FolderListingAhead::processors()), max_depth_(max_depth),
        folder_filter_(folder_filter && !folder_filter->pattern().empty()
                           ? std::optional<ItemFilter>(*folder_filter)
                           : std::nullopt) {}
  Impl(const Impl &) = delete;
  Impl &operator=(const Impl &) = delete;

  // A listing being made is finished and dropped; nothing queued is started.
  ~Impl() {
    {
      std::lock_guard<std::mutex> guard(lock_);
      stopping_ = true;
    }
    work_ready_.notify_all();
    for (auto &thread : threads_)
      thread.join();
  }

  void set_with_attributes(bool with_attributes) { with_attributes_ = with_attributes; }

  // Queues the subfolders the walk enters below the folder of that key, at
  // that depth, in their order, unless they are queued already.
  void request(const Key &parent_key, std::int32_t depth,
               const std::vector<NVItemFolder *> &entered) {
    std::size_t added = 0;
    {
      std::lock_guard<std::mutex> guard(lock_);
      Key key = parent_key;
      key.push_back(0);
      for (std::size_t i = 0; i < entered.size(); ++i) {
        NVItemFolder *child = entered[i];
        if (child->is_loaded() || jobs_.count(child)) continue;
        key.back() = static_cast<std::uint32_t>(i);
        // A folder with children of its own (placed there by selected paths)
        // keeps those objects when it is listed, not the listing's: its
        // listing's subfolders are not the tree's, so none is queued ahead.
        queue(child, child->full_path(), key, depth, child->children().empty());
        ++added;
      }
      start_workers();
    }
    wake(added);
  }

  // The folder's listing: a worker's result, waited for while a worker makes
  // it, or made here when no worker has started it (or it was not requested).
  // queued_ahead tells whether the worker has queued the subfolders the walk
  // enters, so that the walk need not request them.
  // made_by is the worker that made the listing, or -1 when it was made here.
  Listing take(const NVItemFolder &folder, const std::u16string &path, bool &queued_ahead,
               int &made_by) {
    queued_ahead = false;
    made_by = -1;
    std::unique_lock<std::mutex> guard(lock_);
    const auto found = jobs_.find(&folder);
    if (found == jobs_.end() || found->second.state == Job::Queued) {
      // Freed once the lock is let go, as everything the lock need not cover.
      Queue::node_type queued;
      Jobs::node_type dropped;
      if (found != jobs_.end()) {
        queued = queue_.extract(found->second.key);
        dropped = jobs_.extract(found);
      }
      guard.unlock();
      return prepared_listing(folder, path);
    }
    awaited_ = &folder;
    job_done_.wait(guard, [&] { return found->second.state == Job::Done; });
    awaited_ = nullptr;
    Listing listing = std::move(found->second.listing);
    const std::exception_ptr error = found->second.error;
    queued_ahead = found->second.fresh && listing && !error;
    made_by = static_cast<int>(found->second.worker);
    const bool was_full = !has_room();
    waiting_entries_ -= found->second.entries;
    const Jobs::node_type done = jobs_.extract(found);
    --waiting_;
    guard.unlock();
    // A listing taken from a full look-ahead frees room: wake a worker for it,
    // or the workers that stopped there would stay asleep while the walk
    // drains it. Otherwise no worker waits for room, and waking one for
    // nothing costs a system call and a switch per folder.
    if (was_full) work_ready_.notify_one();
    if (error) std::rethrow_exception(error);
    return listing;
  }

  // The children of a walked folder, freed by the worker that listed it: its
  // items' memory came from that worker's heap, and goes back there without
  // the heap's lock being fought over. A worker that has many waiting (it
  // sleeps while the look-ahead is full) leaves them to this thread.
  //
  // No job may outlive the folders it points into: a walk that stopped
  // early (an abort, a failed listing, a folder it did not enter) leaves
  // jobs below the folders it lets go, and a worker would list a freed
  // folder and read its path through freed parents. They are dropped here
  // first, a job under way once it is done.
  void discard(int made_by, NVItemFolder::ChildMap children) {
    if (children.empty()) return;
    std::vector<const NVItemFolder *> below;
    for (const auto &[name_key, child] : children)
      if (child->is_folder()) below.push_back(static_cast<const NVItemFolder *>(child.get()));
    // Freed once the lock is let go, with the children when they stay here.
    std::vector<Listing> dropped;
    std::unique_lock<std::mutex> guard(lock_);
    if (!below.empty() && !jobs_.empty()) drop_jobs_below(below, guard, dropped);
    if (made_by < 0) return;
    auto &waiting = discarded_[static_cast<unsigned>(made_by)];
    if (waiting.size() < max_discarded) waiting.push_back(std::move(children));
  }

private:
  // lock_ held (it is let go while a job under way is waited for). Drops
  // the jobs of the folders and of every folder below them: those their
  // listings hold, made ahead or placed in the tree.
  void drop_jobs_below(std::vector<const NVItemFolder *> &below,
                       std::unique_lock<std::mutex> &guard, std::vector<Listing> &dropped) {
    bool room_freed = false;
    while (!below.empty()) {
      const NVItemFolder *folder = below.back();
      below.pop_back();
      const auto found = jobs_.find(folder);
      if (found == jobs_.end()) {
        // Taken by the walk (or never asked for): what it placed may have
        // been asked for in turn. Only the walk's thread changes the tree.
        for (const auto &[name_key, child] : folder->children())
          if (child->is_folder()) below.push_back(static_cast<const NVItemFolder *>(child.get()));
        continue;
      }
      // The job stays in place while the lock is let go: only this thread
      // erases jobs.
      Job &job = found->second;
      if (job.state == Job::Running) {
        awaited_ = folder;
        job_done_.wait(guard, [&] { return job.state == Job::Done; });
        awaited_ = nullptr;
      }
      if (job.state == Job::Queued) {
        const auto queued = queue_.find(job.key);
        if (queued != queue_.end() && queued->second == folder) queue_.erase(queued);
      } else {
        if (job.listing)
          for (const auto &[name_key, child] : *job.listing)
            if (child->is_folder()) below.push_back(static_cast<const NVItemFolder *>(child.get()));
        --waiting_;
        waiting_entries_ -= job.entries;
        room_freed = true;
        dropped.push_back(std::move(job.listing));
      }
      jobs_.erase(folder);
    }
    if (room_freed) work_ready_.notify_all();
  }

  Listing prepared_listing(const NVItemFolder &folder, const std::u16string &path) const {
    auto listing = try_list_folder(path, with_attributes_);
    if (!listing) return std::nullopt;
    return folder.prepare_children(std::move(*listing));
  }

  struct Job {
    enum State { Queued, Running, Done };
    std::u16string path;
    Key key;
    std::int32_t depth = 0;
    bool fresh = false; // its listing's items are the ones the tree keeps
    State state = Queued;
    unsigned worker = 0; // the one that ran it
    Listing listing;
    std::exception_ptr error;
    std::size_t entries = 0;
  };

  // lock_ held.
  void queue(const NVItemFolder *folder, std::u16string path, const Key &key, std::int32_t depth,
             bool fresh) {
    add_job(jobs_, queue_, folder, std::move(path), key, depth, fresh);
  }

  using Jobs = std::unordered_map<const NVItemFolder *, Job>;
  using Queue = std::map<Key, const NVItemFolder *>;
  static void add_job(Jobs &jobs, Queue &queue, const NVItemFolder *folder, std::u16string path,
                      const Key &key, std::int32_t depth, bool fresh) {
    Job &job = jobs[folder];
    job.path = std::move(path);
    job.key = key;
    job.depth = depth;
    job.fresh = fresh;
    queue.emplace(key, folder);
  }

  // lock_ held. As many workers as usable processors, never more than the
  // work queued.
  void start_workers() {
    while (threads_.size() < max_threads_ && threads_.size() < queue_.size()) {
      const unsigned index = static_cast<unsigned>(threads_.size());
      threads_.emplace_back([this, index] { work(index); });
    }
  }

  // One worker woken per job: waking them all makes them fight over one lock
  // for work only one of them gets.
  void wake(std::size_t jobs) {
    for (std::size_t i = 0; i < std::min<std::size_t>(jobs, max_threads_); ++i)
      work_ready_.notify_one();
  }

  // Finished listings wait for the walk: enough of them that the workers do
  // not stall while the walk is busy elsewhere in the tree, few enough (by
  // their entries) that the look-ahead's memory stays small.
  bool has_room() const {
    return waiting_ < max_waiting_listings && waiting_entries_ < max_waiting_entries;
  }

  // Nothing leaves a worker: a failure is handed to the walk with the job in
  // hand, as the walk would have met it listing the folder itself.
  void work(unsigned index) noexcept {
    // Like every thread of a run, in a COM apartment of its own, so that no
    // call made here depends on the host having one.
    const platform::ComApartment com;
    std::unique_lock<std::mutex> guard(lock_, std::defer_lock);
    Job *job = nullptr;
    const NVItemFolder *folder = nullptr;
    try {
      // Each worker tests names against its own copy: a filter caches its
      // compiled expression and is not shared between threads.
      const std::optional<ItemFilter> filter = folder_filter_;
      const ItemFilter *filter_used = filter ? &*filter : nullptr;
      guard.lock();
      for (;;) {
        if (!discarded_[index].empty()) {
          std::vector<NVItemFolder::ChildMap> freed;
          freed.swap(discarded_[index]);
          guard.unlock();
          freed.clear();
          guard.lock();
        }
        work_ready_.wait(guard, [&] { return stopping_ || (!queue_.empty() && has_room()); });
        if (stopping_) return;
        Queue::node_type taken = queue_.extract(queue_.begin());
        folder = taken.mapped();
        const auto found = jobs_.find(folder);
        if (found == jobs_.end() || found->second.state != Job::Queued) continue;
        job = &found->second; // stays in place: the walk erases only queued or done jobs
        job->state = Job::Running;
        job->worker = index;
        guard.unlock();
        // Everything below until the lock is taken again touches only this job,
        // which nobody else changes while it runs; the workers and the walk
        // wait on one lock, so nothing is made or freed while it is held.
        taken = {};
        const std::int32_t depth = job->depth;
        Listing listing;
        std::exception_ptr error;
        Jobs ahead_jobs;
        Queue ahead_queue;
        try {
          // The path stays as it is while the job runs: no copy is needed.
          listing = prepared_listing(*folder, job->path);
          if (listing && job->fresh) {
            std::uint32_t place = 0;
            for (const auto &[name_key, child] : *listing) {
              if (!FolderListingAhead::enters(*child, depth, max_depth_, filter_used)) continue;
              const auto *subfolder = static_cast<const NVItemFolder *>(child.get());
              Key key = job->key;
              key.push_back(place++);
              add_job(ahead_jobs, ahead_queue, subfolder, child->full_path(), key, depth + 1, true);
            }
          }
        } catch (...) {
          error = std::current_exception();
          ahead_jobs.clear();
          ahead_queue.clear();
        }
        const std::size_t ahead = ahead_queue.size();
        guard.lock();
        jobs_.merge(ahead_jobs);
        queue_.merge(ahead_queue);
        finish(*job, folder, std::move(listing), error);
        job = nullptr;
        if (ahead != 0) {
          start_workers();
          // This worker takes one of them itself.
          wake(ahead - 1);
        }
      }
    } catch (...) {
      if (job == nullptr) return;
      if (!guard.owns_lock()) guard.lock();
      finish(*job, folder, std::nullopt, std::current_exception());
    }
  }

  // Under the lock: the listing is ready for the walk.
  void finish(Job &job, const NVItemFolder *folder, Listing listing, std::exception_ptr error) {
    job.entries = listing ? listing->size() : 0;
    job.listing = std::move(listing);
    job.error = std::move(error);
    job.state = Job::Done;
    ++waiting_;
    waiting_entries_ += job.entries;
    // Only the walk waits for a listing, and only for the one it needs next.
    if (awaited_ == folder) job_done_.notify_one();
  }

  static constexpr std::size_t max_waiting_listings = 4096;
  static constexpr std::size_t max_discarded = 16;
  static constexpr std::size_t max_waiting_entries = 16384;

  const unsigned max_threads_;
  const std::int32_t max_depth_;
  const std::optional<ItemFilter> folder_filter_;
  // Set before any worker starts.
  bool with_attributes_ = false;
  std::mutex lock_;
  std::condition_variable work_ready_; // queued work or room for a finished listing
  std::condition_variable job_done_;   // the listing the walk waits for is made
  Queue queue_;
  Jobs jobs_;
  std::vector<std::thread> threads_;
  // Per worker, by index: walked listings it made, for it to free.
  std::vector<std::vector<NVItemFolder::ChildMap>> discarded_ =
      std::vector<std::vector<NVItemFolder::ChildMap>>(max_threads_);
  std::size_t waiting_ = 0;         // done jobs not yet taken
  std::size_t waiting_entries_ = 0; // the entries of their listings
  const NVItemFolder *awaited_ = nullptr;
  bool stopping_ = false;
};

FolderListingAhead::FolderListingAhead(std::int32_t max_depth, const ItemFilter *folder_filter)
    : impl_(std::make_unique<Impl>(max_depth, folder_filter)) {}

FolderListingAhead::~FolderListingAhead() = default;

void FolderListingAhead::set_with_attributes(bool with_attributes) {
  impl_->set_with_attributes(with_attributes);
}

void FolderListingAhead::request(const Key &parent_key, std::int32_t depth,
                                 const std::vector<NVItemFolder *> &entered) {
  impl_->request(parent_key, depth, entered);
}

FolderListingAhead::Listing FolderListingAhead::take(const NVItemFolder &folder,
                                                     const std::u16string &path, bool &queued_ahead,
                                                     int &made_by) {
  return impl_->take(folder, path, queued_ahead, made_by);
}

void FolderListingAhead::discard(int made_by, NVItemFolder::ChildMap children) {
  impl_->discard(made_by, std::move(children));
}
