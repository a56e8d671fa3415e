// The side of a stored text command that the folder-contents parts call back
// into.
#pragma once

#include <memory>
#include <string>

class ItemFilter;
class ItemPartsList;
class NVItemBase;
struct GenerateContext;

// Implemented by the stored text command. The folder-contents parts reach it
// through GenerateContext::command to write the entries of a listed folder with
// the command's own part lists, joined by its separator and thinned by its
// filters.
class FolderContentsSource {
public:
  // The text written between two entries of a listing (and between two items of
  // a run).
  virtual const std::u16string &separator() const = 0;

  // The filter when the command has it switched on, otherwise null. A
  // switched-on filter with an empty pattern removes nothing
  // (ItemFilter::passes).
  virtual ItemFilter *enabled_file_filter() = 0;
  virtual ItemFilter *enabled_folder_filter() = 0;

  // Folders use their own part list only when the command defines one;
  // otherwise everything is written with the file parts.
  virtual const ItemPartsList &parts_for_item(const NVItemBase &item) const = 0;

  // Writes one item with parts_for_item(item), asking the context's runner
  // after each part and ending the item at an abort. A listing hands it the
  // entries whose parts hold no listing of their own; it writes the others
  // itself, part by part in the same way, so that nesting never deepens the
  // thread's stack.
  virtual void generate_item(GenerateContext &context, NVItemBase &item, int depth) = 0;

protected:
  FolderContentsSource() = default;
  FolderContentsSource(const FolderContentsSource &) = default;
  FolderContentsSource &operator=(const FolderContentsSource &) = default;
  // Never deleted through this interface.
  ~FolderContentsSource() = default;
};

// Digests of the files a listing writes, computed ahead on worker threads
// while the listing writes the files before them. The listing queues each
// file it will write in the order it writes them, with the file's path made
// on its own thread, so that a worker reads nothing but what it was handed.
class ListingHashing {
public:
  // Queues a file of the listing, after those queued before it.
  virtual void queue_file(std::shared_ptr<NVItemBase> file, std::u16string path) = 0;
  // Waits until the file queued first has its digests (or they were given
  // up), and takes it off the queue.
  virtual void take_file() = 0;
  // Gives up the files queued and not taken, once no worker hashes one.
  virtual void drop_files() noexcept = 0;

protected:
  ListingHashing() = default;
  ListingHashing(const ListingHashing &) = default;
  ListingHashing &operator=(const ListingHashing &) = default;
  // Never deleted through this interface.
  ~ListingHashing() = default;
};
