// Messages held in memory, then in a scratch file, then counted.
#include "cl/held_lines.h"

#include "cl/pelorin_cl.h"
#include "core/platform/console.h"

#include <algorithm>
#include <vector>

HeldLines::HeldLines(MoreLine more, std::size_t held_bytes, std::size_t memory_bytes)
    : more_(more), held_bytes_(held_bytes), memory_bytes_(memory_bytes) {}

HeldLines::~HeldLines() {
  if (file_) std::fclose(file_);
}

void HeldLines::add(std::string_view message) {
  // Once one message was counted, every later one is: what is written stays
  // a run of the first messages.
  if (dropped_ != 0 || file_bytes_ + memory_.size() + message.size() > held_bytes_) {
    ++dropped_;
    return;
  }
  memory_ += message;
  if (memory_.size() >= memory_bytes_ && !file_failed_) spill();
}

void HeldLines::spill() {
  if (!file_) file_ = platform::open_scratch_file();
  // Unbuffered: a write that returns whole is in the file.
  if (file_ && std::fwrite(memory_.data(), 1, memory_.size(), file_) == memory_.size()) {
    file_bytes_ += memory_.size();
    memory_.clear();
    return;
  }
  // What the file holds up to file_bytes_ stays good; the rest is kept here.
  file_failed_ = true;
}

bool HeldLines::write() {
  bool read_back = true;
  if (file_) {
    std::vector<char> piece(std::max<std::size_t>(memory_bytes_, 4096));
    read_back = std::fseek(file_, 0, SEEK_SET) == 0;
    for (std::size_t left = file_bytes_; read_back && left != 0;) {
      const std::size_t count = std::fread(piece.data(), 1, std::min(left, piece.size()), file_);
      if (count == 0) read_back = false;
      write_error(std::string_view(piece.data(), count));
      left -= count;
    }
    std::fclose(file_);
    file_ = nullptr;
    file_bytes_ = 0;
    if (!read_back) write_error("Error: Some held warnings could not be read back.\n");
  }
  write_error(memory_);
  std::string().swap(memory_);
  if (dropped_ != 0) write_error(more_(dropped_));
  dropped_ = 0;
  return read_back;
}
