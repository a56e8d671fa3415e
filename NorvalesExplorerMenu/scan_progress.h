// Folds the paths a run reports between two timer ticks into one text to show.
#pragma once

#include <mutex>
#include <string>

class ScanProgress {
public:
  // Runner side: may be called from several threads at once.
  void set(const std::u16string &path);
  // Dialog side: the one path reported since the last take, or the part that
  // several reported paths share followed by an ellipsis; empty when nothing came.
  std::u16string take();

private:
  std::mutex mutex_;
  std::u16string latest_;
  std::u16string shown_;
  bool pending_ = false;
};
