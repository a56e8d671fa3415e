// The kept blocks: a short list searched in turn, since only a few are kept.
#include "core/spare_blocks.h"

#include <new>

SpareBlocks::SpareBlocks(std::size_t min_bytes, std::size_t max_bytes, std::size_t max_blocks)
    : min_bytes_(min_bytes), max_bytes_(max_bytes), max_blocks_(max_blocks) {}

SpareBlocks::~SpareBlocks() {
  for (const Spare &spare : blocks_)
    ::operator delete(spare.block);
}

void *SpareBlocks::take(std::size_t bytes, std::size_t &size) {
  std::lock_guard<std::mutex> guard(lock_);
  for (auto it = blocks_.begin(); it != blocks_.end(); ++it) {
    if (it->size < bytes || it->size / 2 > bytes) continue;
    void *block = it->block;
    size = it->size;
    kept_bytes_ -= size;
    *it = blocks_.back();
    blocks_.pop_back();
    return block;
  }
  return nullptr;
}

bool SpareBlocks::keep(void *block, std::size_t size) noexcept {
  if (size < min_bytes_) return false;
  try {
    std::lock_guard<std::mutex> guard(lock_);
    if (size > max_bytes_ - kept_bytes_ || blocks_.size() >= max_blocks_) return false;
    blocks_.push_back({block, size});
    kept_bytes_ += size;
    return true;
  } catch (...) {
    return false; // no room to note it: the caller frees the block
  }
}
