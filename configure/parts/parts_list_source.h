// Where the undo steps of a parts editor find their parts list when they are
// applied: the file or folder list of the command they belong to, looked up
// then, because a command's lists are replaced when it takes other settings
// (Discard Changes and its undo); or, for an editor without a command, the
// list itself.
#pragma once

#include <memory>

class ItemPartsList;
class PelorinCommand;

class PartsListSource {
public:
  PartsListSource() = default;
  PartsListSource(std::shared_ptr<PelorinCommand> command, bool folders);
  explicit PartsListSource(std::shared_ptr<ItemPartsList> list);

  // The list now; null when there is none.
  std::shared_ptr<ItemPartsList> list() const;

  // The same command's same list, or the same list standing alone.
  bool operator==(const PartsListSource &other) const;

private:
  std::shared_ptr<PelorinCommand> command_;
  bool folders_ = false;
  std::shared_ptr<ItemPartsList> list_;
};
