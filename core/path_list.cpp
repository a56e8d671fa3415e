#include "core/path_list.h"

#include <algorithm>
#include <iterator>
#include <utility>

PathList::PathList(const std::vector<std::u16string> &paths) {
  for (const auto &path : paths)
    push_back(path);
}

std::u16string_view PathList::operator[](std::size_t index) const {
  const std::size_t piece =
      std::upper_bound(firsts_.begin(), firsts_.end(), index) - firsts_.begin() - 1;
  const Piece &held = pieces_[piece];
  const std::size_t at = index - firsts_[piece];
  const std::size_t begin = at == 0 ? 0 : held.ends[at - 1];
  return std::u16string_view(held.text).substr(begin, held.ends[at] - begin);
}

void PathList::start_piece(std::size_t units) {
  Piece piece;
  piece.text.reserve(units);
  pieces_.push_back(std::move(piece));
  firsts_.push_back(count_);
}

void PathList::reserve(std::size_t units) {
  if (pieces_.empty() || pieces_.back().text.capacity() - pieces_.back().text.size() < units)
    start_piece(units);
}

void PathList::push_back(std::u16string_view path) {
  // A path longer than a piece has one of its own.
  if (pieces_.empty() || pieces_.back().text.size() + path.size() >
                             std::max(piece_units, pieces_.back().text.capacity()))
    start_piece(std::max(piece_units, path.size()));
  Piece &piece = pieces_.back();
  piece.text.append(path);
  piece.ends.push_back(static_cast<std::uint32_t>(piece.text.size()));
  ++count_;
}

void PathList::append(PathList &&other) {
  for (std::size_t i = 0; i < other.pieces_.size(); ++i) {
    if (other.pieces_[i].ends.empty()) continue;
    firsts_.push_back(count_);
    count_ += other.pieces_[i].ends.size();
    pieces_.push_back(std::move(other.pieces_[i]));
  }
  other = PathList();
}

void PathList::release_before(std::size_t index) {
  // A piece is done with once the paths after its own start at the index or
  // before it.
  while (released_ < pieces_.size() &&
         (released_ + 1 < pieces_.size() ? firsts_[released_ + 1] : count_) <= index) {
    // Swapped out, not assigned: an assigned empty string keeps its room.
    Piece &piece = pieces_[released_];
    std::u16string().swap(piece.text);
    std::vector<std::uint32_t>().swap(piece.ends);
    ++released_;
  }
}
