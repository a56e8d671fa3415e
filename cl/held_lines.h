// Messages held in order until the steps of a run before them have told
// theirs: in memory up to a bound, then in a scratch file of their own, and
// past a bound on what is held at all, only counted.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

class HeldLines {
public:
  // The line that stands for the messages past the bound, given their count.
  using MoreLine = std::string (*)(std::size_t count);

  static constexpr std::size_t default_memory_bytes = 256 * 1024;
  // An endless input of refused paths whose reader waits must not fill the
  // disk: some million lines, then a count.
  static constexpr std::size_t default_held_bytes = 128 * 1024 * 1024;

  explicit HeldLines(MoreLine more, std::size_t held_bytes = default_held_bytes,
                     std::size_t memory_bytes = default_memory_bytes);
  HeldLines(const HeldLines &) = delete;
  HeldLines &operator=(const HeldLines &) = delete;
  ~HeldLines();

  // One message, ending with its line feed. Without a scratch file (none can
  // be made, or a write to it failed) the rest stays in memory, within the
  // same bound: a message is either kept or counted.
  void add(std::string_view message);
  bool empty() const { return file_bytes_ == 0 && memory_.empty() && dropped_ == 0; }

  // Writes them all to standard error, in order, the count of those past the
  // bound last, and forgets them; false when some could not be read back
  // from the scratch file (which is said).
  bool write();

private:
  void spill();

  const MoreLine more_;
  const std::size_t held_bytes_;
  const std::size_t memory_bytes_;
  std::string memory_;
  std::FILE *file_ = nullptr;
  std::size_t file_bytes_ = 0;
  bool file_failed_ = false;
  std::size_t dropped_ = 0;
};
