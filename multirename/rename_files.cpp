/*
 * Collects the entries whose names change, inner folders ahead of the folders that hold them, and
 * passes the list to a RenameProgress. The order matters because renaming an outer folder first
 * would leave the stored paths of its inner entries stale. shell_move_lists turns such a list into
 * the two strings of a shell move.
 */
#include "multirename/rename_files.h"

#include <algorithm>

namespace tessaly {

std::vector<RenameFolder *> rename_folder_order(const RenameModel &model) {
  std::vector<RenameFolder *> order;
  order.reserve(model.folders.size());
  for (const auto &folder : model.folders) {
    const std::u16string &key = folder->key;
    // Just before the first folder above it (a key that is a proper prefix).
    const auto above = std::find_if(order.begin(), order.end(), [&](const RenameFolder *placed) {
      return placed->key.size() < key.size() &&
             key.compare(0, placed->key.size(), placed->key) == 0;
    });
    // With no folder above it placed yet, `above` is the end and the folder is appended; one above
    // it that comes later then lands behind it.
    order.insert(above, folder.get());
  }
  return order;
}

namespace {

// The entries to move, folder by folder; a cancel ends the list where it stands.
std::vector<std::shared_ptr<Filename>> collect_renames(const RenameModel &model,
                                                       RenameProgress &progress) {
  std::vector<std::shared_ptr<Filename>> renames;
  for (RenameFolder *folder : rename_folder_order(model)) {
    if (progress.cancelled()) return renames;
    for (const auto &entry : folder->rename_order) {
      if (progress.cancelled()) return renames;
      if (entry->new_name != entry->name) renames.push_back(entry);
    }
  }
  return renames;
}

} // namespace

// A cancel does not skip the call: `progress` gets the shortened list, and an empty one when
// nothing changes.
void rename_files(OwnerWindow owner, RenameModel &model, RenameProgress &progress) {
  progress.rename(owner, collect_renames(model, progress));
}

ShellMoveLists shell_move_lists(const std::vector<std::shared_ptr<Filename>> &renames) {
  ShellMoveLists lists;
  if (renames.empty()) return lists;
  for (const auto &entry : renames) {
    // The conditional yields a temporary string, which the reference keeps alive for this round of
    // the loop.
    const std::u16string &folder = entry->folder ? entry->folder->path : std::u16string();
    lists.sources += folder + entry->name;
    lists.sources += u'\0';
    lists.targets += folder + entry->new_name;
    lists.targets += u'\0';
  }
  lists.sources += u'\0';
  lists.targets += u'\0';
  return lists;
}

} // namespace tessaly
