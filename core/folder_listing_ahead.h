// Folders listed on worker threads ahead of a walk that goes through them
// depth first on its own thread: the expansion of selected folders into their
// files, and the folder-contents parts' listings.
#pragma once

#include "core/items.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ItemFilter;

// Lists folders ahead of the depth-first walk on worker
// threads and makes their items there. Only the file system and the new items
// are touched there: the walk stays on the calling thread, which places each
// folder's items in the tree, reports the folder being scanned and asks for an
// abort at the same points and in the same order as when it lists every
// folder itself.
//
// A worker that lists a folder queues the subfolders the walk will enter at
// once, so a chain of folders is listed ahead without waiting for the walk to
// reach each link of it. Queued folders are taken in the walk's own order
// (each one's key is the list of child positions from a selected folder), so
// the workers always list what the walk needs soonest.
class FolderListingAhead {
public:
  using Listing = std::optional<NVItemFolder::ChildMap>;
  // A folder's place in the walk: child positions from a folder the walk
  // started at. Listings are made in the order of their keys.
  using Key = std::vector<std::uint32_t>;

  // A worker lists ahead those subfolders of each folder it lists that a walk
  // with that depth limit and folder filter goes into (enters).
  FolderListingAhead(std::int32_t max_depth, const ItemFilter *folder_filter);
  FolderListingAhead(const FolderListingAhead &) = delete;
  FolderListingAhead &operator=(const FolderListingAhead &) = delete;
  // A listing being made is finished and dropped; nothing queued is started.
  ~FolderListingAhead();

  // Queues the subfolders the walk enters below the folder of that key, at
  // that depth, in their order, unless they are queued already.
  void request(const Key &parent_key, std::int32_t depth,
               const std::vector<NVItemFolder *> &entered);
  // The folder's listing: a worker's result, waited for while a worker makes
  // it, or made here when no worker has started it (or it was not requested).
  // queued_ahead tells whether the worker has queued the subfolders the walk
  // enters, so that the walk need not request them. made_by is the worker
  // that made the listing, or -1 when it was made here. Raises what the
  // listing raised on the worker.
  Listing take(const NVItemFolder &folder, const std::u16string &path, bool &queued_ahead,
               int &made_by);
  // The children of a walked folder, freed by the worker that listed it
  // (made_by -1: here). The jobs below them are dropped first, a job under
  // way once it is done: a walk lets a folder's children go only through
  // here while this lists ahead.
  void discard(int made_by, NVItemFolder::ChildMap children);

  // Every listing reads its entries' times and size too (try_list_folder's
  // with_attributes), on the workers; asked before the first request.
  void set_with_attributes(bool with_attributes);

  // Whether a walk enters a child of a folder at the depth: a folder, not a
  // link, that the depth allows (max_depth 0 or less: any) and the filter
  // lets through.
  static bool enters(const NVItemBase &child, std::int32_t depth, std::int32_t max_depth,
                     const ItemFilter *folder_filter);

  // The processors a walk may count on: those the process may run on, unless
  // a test said otherwise (0 goes back to the process's own).
  static unsigned processors();
  static void set_processors(unsigned count);

private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};
