// Memory blocks let go of lately, kept under a lock for the next user that
// needs a block of about the same size.
#pragma once

#include <cstddef>
#include <limits>
#include <mutex>
#include <vector>

// A block the allocator maps afresh for each use (a large one is handed back
// to the system when freed) costs page faults every time it is touched again;
// one kept here keeps its pages. Shared between threads, not thread_local: in
// the mingw-w64 build a thread_local object's destructor runs after the
// thread's storage for it was freed. Blocks come from ::operator new and go
// back with ::operator delete.
class SpareBlocks {
public:
  static constexpr std::size_t unlimited = std::numeric_limits<std::size_t>::max();

  // Blocks below min_bytes are not kept (small ones cost little to allocate),
  // nor any past max_blocks or past max_bytes together.
  explicit SpareBlocks(std::size_t min_bytes = 0, std::size_t max_bytes = unlimited,
                       std::size_t max_blocks = unlimited);
  ~SpareBlocks();
  SpareBlocks(const SpareBlocks &) = delete;
  SpareBlocks &operator=(const SpareBlocks &) = delete;

  // A kept block of at least that many bytes and at most twice as many (a far
  // larger block would sit mostly unused), and its size; null when none is.
  void *take(std::size_t bytes, std::size_t &size);
  // Keeps the block; false when it is not kept, and the caller frees it.
  bool keep(void *block, std::size_t size) noexcept;

private:
  struct Spare {
    void *block;
    std::size_t size;
  };
  const std::size_t min_bytes_;
  const std::size_t max_bytes_;
  const std::size_t max_blocks_;
  std::mutex lock_;
  std::vector<Spare> blocks_;
  std::size_t kept_bytes_ = 0;
};
