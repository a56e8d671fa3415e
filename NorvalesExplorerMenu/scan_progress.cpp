// Folds the paths a run reports between two timer ticks into one text to show.
#include "NorvalesExplorerMenu/scan_progress.h"

#include <algorithm>

void ScanProgress::set(const std::u16string &path) {
  std::lock_guard lock(mutex_);
  latest_ = path;
  if (shown_.empty()) {
    shown_ = path;
    return;
  }
  const auto limit = std::min(shown_.size(), path.size());
  std::size_t common = 0;
  while (common < limit && shown_[common] == path[common])
    ++common;
  if (common > 0) {
    shown_.resize(common);
    pending_ = true;
  } else {
    shown_ = path;
    pending_ = false;
  }
}

std::u16string ScanProgress::take() {
  std::lock_guard lock(mutex_);
  std::u16string result = shown_;
  if (pending_) {
    result += u'\u2026';
    shown_ = latest_;
    pending_ = false;
  } else {
    shown_.clear();
  }
  return result;
}
