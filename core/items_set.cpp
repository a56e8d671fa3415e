// Placing selected paths in the item tree, the selection's flags and the
// expansion of selected folders into their files.
#include "core/items_set.h"

#include "commands/pelorin_runner.h"
#include "core/item_filter.h"
#include "core/platform/property_system.h"
#include "core/text_conversion.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>

namespace {

bool is_drive_letter(char16_t c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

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
// plain; anything that is not a drive or server path is refused.
struct Selection {
  std::u16string plain;
  bool names_folder = false; // a trailing backslash after a folder was removed
};

Selection normalised_selection(const std::u16string &path) {
  std::u16string plain = path;
  if (starts_with(path, u"\\\\?\\UNC\\"))
    plain = u"\\\\" + path.substr(8);
  else if (starts_with(path, u"\\\\?\\")) {
    plain = path.substr(4);
    if (plain.size() < 2 || plain[1] != u':') not_absolute(path);
  }
  if (plain.size() < 3) not_absolute(path);

  std::size_t rest = 0; // index of the first component after the top-level name
  if (plain[1] == u':' && is_drive_letter(plain[0])) {
    if (plain[2] != u'\\') not_absolute(path);
    rest = 3;
  } else if (plain[0] == u'\\' && plain[1] == u'\\' && plain[2] != u'\\') {
    const std::size_t end = plain.find(u'\\', 2);
    const std::u16string server = plain.substr(2, end == std::u16string::npos ? end : end - 2);
    // "\\.\..." and "\\?\..." are device paths, not servers.
    if (server == u"." || server == u"?") not_absolute(path);
    if (end == std::u16string::npos) return {plain};
    rest = end + 1;
  } else {
    not_absolute(path);
  }
  if (!components_well_formed(plain, rest)) not_absolute(path);
  if (plain.size() > rest && plain.back() == u'\\') {
    plain.pop_back();
    return {plain, true};
  }
  return {plain};
}

} // namespace

// Lists folders ahead of the depth-first walk of expand_folders on worker
// threads and makes their items there. Only the file system and the new items
// are touched there: the walk stays on the calling thread, which places each
// folder's items in the tree, reports the folder being scanned and asks for an
// abort at the same points and in the same order as when it lists every
// folder itself.
class FolderListingPrefetch {
public:
  using Listing = std::optional<NVItemFolder::ChildMap>;
  using Request = std::pair<const NVItemFolder *, std::u16string>; // folder, full path

  FolderListingPrefetch()
      : max_threads_(std::max(1u, std::thread::hardware_concurrency())),
        max_waiting_(8 * std::size_t(max_threads_)) {}
  FolderListingPrefetch(const FolderListingPrefetch &) = delete;
  FolderListingPrefetch &operator=(const FolderListingPrefetch &) = delete;

  // A listing being made is finished and dropped; nothing queued is started.
  ~FolderListingPrefetch() {
    {
      std::lock_guard<std::mutex> guard(lock_);
      stopping_ = true;
    }
    work_ready_.notify_all();
    for (auto &thread : threads_)
      thread.join();
  }

  // Queues the folders in the given order ahead of those already queued: the
  // walk needs them before the later siblings of their parent.
  void request(std::vector<Request> folders) {
    if (folders.empty()) return;
    {
      std::lock_guard<std::mutex> guard(lock_);
      for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
        const auto [job, added] = jobs_.try_emplace(it->first);
        if (!added) continue;
        job->second.path = std::move(it->second);
        queue_.push_front(it->first);
      }
      // As many workers as hardware threads, never more than the work queued.
      while (threads_.size() < max_threads_ && threads_.size() < queue_.size())
        threads_.emplace_back([this] { work(); });
    }
    work_ready_.notify_all();
  }

  // The folder's listing: a worker's result, waited for while a worker makes
  // it, or made here when no worker has started it (or it was not requested).
  Listing take(const NVItemFolder &folder, const std::u16string &path) {
    std::unique_lock<std::mutex> guard(lock_);
    const auto found = jobs_.find(&folder);
    if (found == jobs_.end() || found->second.state == Job::Queued) {
      if (found != jobs_.end()) jobs_.erase(found); // a worker skips its queue entry
      guard.unlock();
      return prepared_listing(folder, path);
    }
    awaited_ = &folder;
    job_done_.wait(guard, [&] { return found->second.state == Job::Done; });
    awaited_ = nullptr;
    Listing listing = std::move(found->second.listing);
    const std::exception_ptr error = found->second.error;
    jobs_.erase(found);
    --waiting_;
    guard.unlock();
    // Each listing taken frees room for one more: wake a worker for it, or the
    // workers that stopped at a full look-ahead would stay asleep while the
    // walk drains it, and one of them would end up doing all the listing.
    work_ready_.notify_one();
    if (error) std::rethrow_exception(error);
    return listing;
  }

private:
  static Listing prepared_listing(const NVItemFolder &folder, const std::u16string &path) {
    auto listing = try_list_folder(path);
    if (!listing) return std::nullopt;
    return folder.prepare_children(std::move(*listing));
  }

  struct Job {
    enum State { Queued, Running, Done };
    std::u16string path;
    State state = Queued;
    Listing listing;
    std::exception_ptr error;
  };

  // Nothing leaves a worker: a failure is handed to the walk with the job in
  // hand, as the walk would have met it listing the folder itself.
  void work() noexcept {
    // Like every thread of a run, in a COM apartment of its own, so that no
    // call made here depends on the host having one.
    const platform::ComApartment com;
    std::unique_lock<std::mutex> guard(lock_, std::defer_lock);
    Job *job = nullptr;
    const NVItemFolder *folder = nullptr;
    try {
      guard.lock();
      for (;;) {
        // Finished listings wait for the walk: enough of them that the
        // workers do not stall while the walk places one, few enough that an
        // abort leaves little work done for nothing.
        work_ready_.wait(guard,
                         [&] { return stopping_ || (!queue_.empty() && waiting_ < max_waiting_); });
        if (stopping_) return;
        folder = queue_.front();
        queue_.pop_front();
        const auto found = jobs_.find(folder);
        if (found == jobs_.end() || found->second.state != Job::Queued) continue;
        job = &found->second; // stays in place: the walk erases only queued or done jobs
        job->state = Job::Running;
        guard.unlock();
        Listing listing;
        std::exception_ptr error;
        try {
          // The path stays as it is while the job runs: no copy is needed.
          listing = prepared_listing(*folder, job->path);
        } catch (...) {
          error = std::current_exception();
        }
        guard.lock();
        finish(*job, folder, std::move(listing), error);
        job = nullptr;
      }
    } catch (...) {
      if (job == nullptr) return;
      if (!guard.owns_lock()) guard.lock();
      finish(*job, folder, std::nullopt, std::current_exception());
    }
  }

  // Under the lock: the listing is ready for the walk.
  void finish(Job &job, const NVItemFolder *folder, Listing listing, std::exception_ptr error) {
    job.listing = std::move(listing);
    job.error = std::move(error);
    job.state = Job::Done;
    ++waiting_;
    // Only the walk waits for a listing, and only for the one it needs next.
    if (awaited_ == folder) job_done_.notify_one();
  }

  const unsigned max_threads_;
  const std::size_t max_waiting_;
  std::mutex lock_;
  std::condition_variable work_ready_; // queued work or room for a finished listing
  std::condition_variable job_done_;   // the listing the walk waits for is made
  std::deque<const NVItemFolder *> queue_;
  std::unordered_map<const NVItemFolder *, Job> jobs_;
  std::vector<std::thread> threads_;
  std::size_t waiting_ = 0; // done jobs not yet taken
  const NVItemFolder *awaited_ = nullptr;
  bool stopping_ = false;
};

NVItemsSet::NVItemsSet() : root_(std::make_shared<NVItemFolder>(std::u16string())) {}

NVItemsSet::NVItemsSet(const std::u16string &path) : NVItemsSet() {
  add(path);
}

NVItemsSet::NVItemsSet(const std::vector<std::u16string> &paths) : NVItemsSet() {
  for (const auto &path : paths)
    add(path);
}

void NVItemsSet::add(const std::u16string &path) {
  has_files_ = has_folders_ = has_links_ = -1;
  const Selection selection = normalised_selection(path);
  const std::size_t selected_before = selected_.size();
  if (selection.plain[1] == u':')
    add_drive_path(selection.plain);
  else
    add_unc_path(selection.plain);
  // "C:\a.txt\" names a folder that is not there.
  if (selection.names_folder && selected_.size() > selected_before &&
      !selected_.back()->is_folder()) {
    selected_.pop_back();
    throw NVItemException(path, NVItemException::SubfolderNotFolder);
  }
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
  return root_->add_folder(name);
}

void NVItemsSet::add_path_below(const std::u16string &path, std::size_t index,
                                const std::shared_ptr<NVItemFolder> &top) {
  if (path.size() == index + 1) {
    selected_.push_back(top);
    return;
  }
  std::shared_ptr<NVItemFolder> current = top;
  std::size_t start = index + 1;
  for (;;) {
    const std::size_t next = path.find(u'\\', start);
    if (next == std::u16string::npos) {
      const std::u16string name = path.substr(start);
      if (name.empty()) return;
      selected_.push_back(current->add_child(path, name));
      return;
    }
    const std::u16string name = path.substr(start, next - start);
    if (auto child = current->find_child(name)) {
      if (!child->is_folder()) throw NVItemException(path, NVItemException::SubfolderNotFolder);
      current = std::static_pointer_cast<NVItemFolder>(child);
    } else {
      current = current->add_folder(name);
    }
    start = next + 1;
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

NVItemsSet::ItemList NVItemsSet::expand_folders(std::int32_t max_depth, PelorinRunner &runner,
                                                ItemFilter *folder_filter) {
  ItemList result;
  expand_folders(max_depth, runner, folder_filter,
                 [&result](const std::shared_ptr<NVItemBase> &item) { result.push_back(item); });
  return result;
}

void NVItemsSet::expand_folders(std::int32_t max_depth, PelorinRunner &runner,
                                ItemFilter *folder_filter, const ItemVisitor &visit) {
  unlisted_folders_.clear();
  FolderListingPrefetch prefetch;
  for (const auto &item : selected_) {
    if (item->is_folder())
      collect_folder_files(visit, static_cast<NVItemFolder &>(*item), 1, max_depth, runner,
                           folder_filter, &prefetch);
    else
      visit(item);
    if (runner.aborted()) break;
  }
}

void NVItemsSet::collect_folder_files(ItemList &result, NVItemFolder &folder, std::int32_t depth,
                                      std::int32_t max_depth, PelorinRunner &runner,
                                      ItemFilter *folder_filter) {
  collect_folder_files(
      [&result](const std::shared_ptr<NVItemBase> &item) { result.push_back(item); }, folder, depth,
      max_depth, runner, folder_filter, nullptr);
}

void NVItemsSet::collect_folder_files(const ItemVisitor &visit, NVItemFolder &top,
                                      std::int32_t top_depth, std::int32_t max_depth,
                                      PelorinRunner &runner, ItemFilter *folder_filter,
                                      FolderListingPrefetch *prefetch) {
  const bool filtering = folder_filter && !folder_filter->pattern().empty();
  const bool excluding =
      folder_filter && folder_filter->action() == ItemFilter::FilterAction::Exclude;

  // The walk keeps its own stack, one level per folder being gone through, so
  // that a deep tree costs memory, not the thread's stack: there is no depth
  // at which it has to stop.
  struct Level {
    NVItemFolder *folder;
    std::int32_t depth;
    NVItemFolder::ChildMap::const_iterator next; // the child to go on with
    std::vector<NVItemFolder *> entered;         // its subfolders to enter, in order
    std::size_t next_entered = 0;
  };
  std::vector<Level> levels;

  // Lists the folder when needed and decides once, for the listing ahead and
  // the walk alike, which of its subfolders are entered.
  const auto open_level = [&](NVItemFolder &folder, std::int32_t depth) {
    if (!folder.is_loaded()) {
      const std::u16string path = folder.full_path();
      runner.scanning_folder(path);
      const bool listed = prefetch ? folder.place_children(prefetch->take(folder, path))
                                   : folder.load_children();
      if (!listed) {
        unlisted_folders_.push_back(path);
        runner.unread(PelorinRunner::Unread::Folder, path, {});
      }
    }
    Level level{&folder, depth, folder.children().begin(), {}, 0};
    if (max_depth <= 0 || depth < max_depth) {
      for (const auto &[key, child] : folder.children())
        if (child->is_folder() && !child->is_link() &&
            !(filtering && folder_filter->matches(child->name()) == excluding))
          level.entered.push_back(static_cast<NVItemFolder *>(child.get()));
    }
    if (prefetch) {
      std::vector<FolderListingPrefetch::Request> ahead;
      for (NVItemFolder *child : level.entered)
        if (!child->is_loaded()) ahead.emplace_back(child, child->full_path());
      prefetch->request(std::move(ahead));
    }
    levels.push_back(std::move(level));
  };

  open_level(top, top_depth);
  while (!levels.empty()) {
    Level &level = levels.back();
    if (level.next == level.folder->children().end()) {
      levels.pop_back();
      // The folder just finished was a child of the level below: the abort
      // test after that child.
      if (!levels.empty() && runner.aborted()) return;
      continue;
    }
    const auto &child = level.next->second;
    ++level.next;
    if (child->is_folder()) {
      if (level.next_entered < level.entered.size() &&
          level.entered[level.next_entered] == child.get()) {
        ++level.next_entered;
        open_level(static_cast<NVItemFolder &>(*child), level.depth + 1); // level may move
        continue;
      }
    } else {
      visit(child);
    }
    if (runner.aborted()) return;
  }
}
