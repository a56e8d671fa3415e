// The folder-contents parts.
//
// A listing writes each entry with the command's part lists, and those lists may hold
// folder-contents parts again, down to 1,024 levels. Recursing through the command for every
// level would need a deep stack on whichever thread runs the command (File Explorer's own
// threads among them), so the nested levels are walked here with an explicit stack of frames.
#include "core/item_part_folder_contents.h"

#include "core/folder_contents_source.h"
#include "core/folder_listing_ahead.h"
#include "core/item_filter.h"
#include "core/item_part_json.h"
#include "core/items.h"
#include "core/pelorin_runner.h"

#include <cstdint>
#include <vector>

namespace json = item_part_json;

namespace {

std::u16string optional_text(const boost::json::object &json, std::string_view key) {
  const auto *value = json::optional(json, key);
  return value ? json::as_text(*value) : std::u16string();
}

bool lists_subfolders(const ItemPartsList &parts) {
  for (const auto &part : parts) {
    const auto *listing = dynamic_cast<const ItemPartFolderContents *>(part.get());
    if (listing && listing->contents_type() == ItemPartFolderContents::Subfolders) return true;
  }
  return false;
}

bool holds_checksum_part(const ItemPartsList &parts) {
  for (const auto &part : parts)
    if (part->type() == ItemPartBase::Checksum) return true;
  return false;
}

bool holds_folder_contents_part(const ItemPartsList &parts) {
  for (const auto &part : parts)
    if (dynamic_cast<const ItemPartFolderContents *>(part.get())) return true;
  return false;
}

// One folder being listed by one part. Its listing goes to the frame below
// (or the walk's context) as it is made: the start text before its first
// text, the indent before every line, and the end text once it is done when
// it wrote anything, so that a listing of any size is never held whole.
struct Frame {
  const ItemPartFolderContents *part;
  NVItemFolder *folder;
  int depth; // the folder's depth; its entries are one deeper
  // What the parts of the current entry wrote and the frame has not passed on.
  GenerateContext nested;
  NVItemFolder::ChildMap::const_iterator next_entry;
  bool wrote = false;        // the listing is not empty
  bool at_line_start = true; // the next character gets the indent first
  // The indents of this frame and of every frame below it, outermost first.
  std::u16string prefix{};
  // The entry whose parts are being written here, and the next of its parts.
  NVItemBase *entry = nullptr;
  const ItemPartsList *parts = nullptr;
  ItemPartsList::const_iterator next_part{};
  // Whether the entry's listing was made by this walk, to be let go once the
  // entry is written, and the listing ahead's worker that made it (or -1).
  bool entry_listed = false;
  int entry_made_by = -1;
  // The folder's place in the walk, for the listing ahead, and the entries
  // taken so far (the place of the next one).
  FolderListingAhead::Key key{};
  std::uint32_t entries_taken = 0;
  // Whether the parts of a file entry and of a folder entry hold a listing
  // (-1: not asked yet).
  std::int8_t entries_list[2] = {-1, -1};
  // Whether the files of a files listing are hashed ahead (-1: not asked
  // yet), and the next entry to queue for it.
  std::int8_t hashes_files = -1;
  NVItemFolder::ChildMap::const_iterator next_to_hash{};
};

class ListingWalk {
public:
  explicit ListingWalk(GenerateContext &context) : context_(context) {}
  ListingWalk(const ListingWalk &) = delete;
  ListingWalk &operator=(const ListingWalk &) = delete;
  // A walk ended by an error leaves no file queued for the next one.
  ~ListingWalk() {
    if (queued_to_hash_ != 0) context_.listing_hashing->drop_files();
  }

  // Lists the folder with the part, and every listing nested in it, without recursion.
  void run(const ItemPartFolderContents &part, NVItemBase &folder, int depth);

private:
  // Whether the part lists this item at this depth: folders only, links only when selected
  // (depth 0), and no deeper than the nesting bound.
  static bool can_list(const NVItemBase &item, int depth) {
    if (!item.is_folder()) return false;
    if (depth >= 1 && item.is_link()) return false;
    return depth + 1 <= ItemPartFolderContents::max_depth;
  }

  bool aborted() const { return context_.runner && context_.runner->aborted(); }

  void open(const ItemPartFolderContents &part, NVItemBase &folder, int depth);
  void close_top();
  // Advances the top frame by one step: one part of its current entry, or its next entry.
  void step();
  // The entry of the top frame is written: its listing goes, when it is ours.
  void end_entry();
  // Passes on what the frame's entry wrote.
  void pass_on(std::size_t index);
  // Text of the listing of the frame at that index, passed to the one below.
  void add_to_listing(std::size_t index, std::u16string_view text);
  // The same, the text passed through each frame in turn.
  void add_through_frames(std::size_t index, std::u16string_view text);
  // Text for the frame at that index, or for the walk's context below them all.
  void write_below(std::size_t index, std::u16string_view text);
  // Before the top frame writes its next file entry: the files from there on
  // queued for hashing, a bounded number ahead, and the entry's digests
  // waited for. A files listing nests nothing, so its files are the only
  // ones queued while it is written.
  void wait_for_digests(Frame &frame);

  // Files queued for hashing ahead of the one being written.
  static constexpr std::size_t files_hashed_ahead = 256;

  GenerateContext &context_;
  std::vector<Frame> frames_;
  std::size_t queued_to_hash_ = 0; // by the top frame, not yet written
};

void ListingWalk::run(const ItemPartFolderContents &part, NVItemBase &folder, int depth) {
  if (!can_list(folder, depth)) return;
  open(part, folder, depth);
  while (!frames_.empty())
    step();
}

void ListingWalk::open(const ItemPartFolderContents &part, NVItemBase &item, int depth) {
  auto &folder = static_cast<NVItemFolder &>(item);
  FolderListingAhead::Key key{};
  if (frames_.empty()) {
    key.assign(1, context_.listings_walked++);
  } else {
    // What the entry wrote before this part comes first.
    pass_on(frames_.size() - 1);
    key = frames_.back().key;
    key.push_back(frames_.back().entries_taken - 1);
  }
  const bool ours = !folder.is_loaded() && folder.children().empty();
  FolderListingAhead *ahead = context_.listing_ahead;
  const std::u16string path = folder.full_path();
  if (context_.runner) context_.runner->scanning_folder(path);
  bool queued_ahead = false;
  int made_by = -1;
  const bool listed = folder.is_loaded() || !ahead
                          ? folder.load_children()
                          : folder.place_children(ahead->take(folder, path, queued_ahead, made_by));
  // Named when the text reaches it, so that the messages follow the text.
  if (!listed && context_.runner) context_.runner->unread(PelorinRunner::Unread::Folder, path, {});
  if (ours && listed && !frames_.empty() && !context_.keeps_listings) {
    frames_.back().entry_listed = true;
    frames_.back().entry_made_by = made_by;
  }
  // Each subfolder this part lists is listed in turn when its parts list
  // subfolders too: the listing ahead makes them on the workers meanwhile.
  if (ahead && listed && !queued_ahead && depth + 2 <= ItemPartFolderContents::max_depth &&
      part.contents_type() == ItemPartFolderContents::Subfolders && context_.command) {
    std::vector<NVItemFolder *> entered;
    for (const auto &[name_key, child] : folder.children()) {
      if (!part.accepts(context_.command, *child)) continue;
      // Every folder takes the same parts: asked of the first.
      if (entered.empty() && !lists_subfolders(context_.command->parts_for_item(*child))) break;
      if (FolderListingAhead::enters(*child, 0, 0, nullptr))
        entered.push_back(static_cast<NVItemFolder *>(child.get()));
    }
    if (!entered.empty()) ahead->request(key, depth + 1, entered);
  }
  Frame frame{&part, &folder, depth, GenerateContext(context_.command, context_.runner),
              folder.children().begin()};
  frame.next_to_hash = frame.next_entry;
  if (!context_.listing_hashing || part.contents_type() != ItemPartFolderContents::Files)
    frame.hashes_files = 0;
  frame.nested.keeps_listings = context_.keeps_listings;
  frame.key = std::move(key);
  frame.prefix = (frames_.empty() ? std::u16string() : frames_.back().prefix) + part.indent_text();
  frames_.push_back(std::move(frame));
}

void ListingWalk::close_top() {
  // The files queued and not written (the run was told to stop) go.
  if (queued_to_hash_ != 0) {
    context_.listing_hashing->drop_files();
    queued_to_hash_ = 0;
  }
  pass_on(frames_.size() - 1);
  const bool wrote = frames_.back().wrote;
  const ItemPartFolderContents &part = *frames_.back().part;
  frames_.pop_back();
  if (wrote) write_below(frames_.size(), part.end_text());
  // The finished listing was one part of the entry below it: an abort ends that entry.
  if (!frames_.empty() && aborted()) end_entry();
}

void ListingWalk::end_entry() {
  Frame &frame = frames_.back();
  if (frame.entry_listed) {
    auto &folder = static_cast<NVItemFolder &>(*frame.entry);
    if (context_.listing_ahead)
      context_.listing_ahead->discard(frame.entry_made_by, folder.take_children());
    else
      folder.release_children();
  }
  frame.entry_listed = false;
  frame.entry = nullptr;
}

void ListingWalk::pass_on(std::size_t index) {
  std::u16string &pending = frames_[index].nested.output;
  if (pending.empty()) return;
  add_to_listing(index, pending);
  pending.clear();
}

void ListingWalk::add_to_listing(std::size_t index, std::u16string_view text) {
  if (text.empty()) return;
  // When every frame below has begun its listing and stands where this one
  // does (all at the start of a line, or all inside one), the text goes to
  // the context at once, each line after the indents of them all, as passing
  // it through them would make it. Otherwise its first line goes through
  // them, after which they all stand at the start of a line.
  const bool at_line_start = frames_[index].at_line_start;
  bool even = true;
  for (std::size_t i = 0; i <= index && even; ++i)
    even = frames_[i].wrote && frames_[i].at_line_start == at_line_start;
  std::size_t at = 0;
  bool line_start = at_line_start;
  if (!even) {
    const std::size_t first_end = text.find(u'\n');
    at = first_end == text.npos ? text.size() : first_end + 1;
    add_through_frames(index, text.substr(0, at));
    if (at == text.size()) return;
    line_start = true;
  }
  const std::u16string &prefix = frames_[index].prefix;
  std::u16string &output = context_.output;
  while (at < text.size()) {
    const std::size_t line_end = text.find(u'\n', at);
    const std::size_t end = line_end == text.npos ? text.size() : line_end + 1;
    if (line_start) output += prefix;
    output.append(text.substr(at, end - at));
    line_start = line_end != text.npos;
    at = end;
  }
  for (std::size_t i = 0; i <= index; ++i)
    frames_[i].at_line_start = line_start;
  context_.offer_output();
}

void ListingWalk::add_through_frames(std::size_t index, std::u16string_view text) {
  // Level by level, without recursion (a listing may nest 1,024 levels on a
  // small stack): what a frame passes on is its start text before its first
  // text, then the text with its indent before every line, none after a line
  // feed that ends it.
  std::u16string piece(text), passed;
  for (std::size_t level = index + 1; level-- != 0 && !piece.empty();) {
    Frame &frame = frames_[level];
    const ItemPartFolderContents &part = *frame.part;
    passed.clear();
    if (!frame.wrote) {
      frame.wrote = true;
      passed += part.start_text();
    }
    const std::u16string &indent = part.indent_text();
    for (std::size_t at = 0; at < piece.size();) {
      if (frame.at_line_start && !indent.empty()) passed += indent;
      const std::size_t line_end = piece.find(u'\n', at);
      frame.at_line_start = line_end != piece.npos;
      const std::size_t end = frame.at_line_start ? line_end + 1 : piece.size();
      passed.append(piece, at, end - at);
      at = end;
    }
    piece.swap(passed);
  }
  if (piece.empty()) return;
  context_.append(piece);
  context_.offer_output();
}

void ListingWalk::write_below(std::size_t index, std::u16string_view text) {
  if (text.empty()) return;
  if (index != 0) {
    add_to_listing(index - 1, text);
    return;
  }
  context_.append(text);
  context_.offer_output();
}

void ListingWalk::step() {
  Frame &frame = frames_.back();
  FolderContentsSource *command = frame.nested.command;
  if (frame.entry) {
    if (frame.next_part == frame.parts->end()) {
      end_entry();
      return;
    }
    const ItemPartBase &part = **frame.next_part;
    ++frame.next_part;
    const int entry_depth = frame.depth + 1;
    if (const auto *listing = dynamic_cast<const ItemPartFolderContents *>(&part)) {
      if (can_list(*frame.entry, entry_depth)) {
        // frame is invalidated by the push; the abort test follows in close_top.
        open(*listing, *frame.entry, entry_depth);
        return;
      }
    } else {
      part.generate(frame.nested, *frame.entry, entry_depth);
    }
    if (aborted()) end_entry();
    return;
  }
  pass_on(frames_.size() - 1);
  // A run told to stop lists no further entry.
  if (aborted()) {
    close_top();
    return;
  }
  const auto &children = frame.folder->children();
  while (frame.next_entry != children.end() &&
         !frame.part->accepts(command, *frame.next_entry->second))
    ++frame.next_entry;
  if (frame.next_entry == children.end() || !command) {
    close_top();
    return;
  }
  NVItemBase &entry = *frame.next_entry->second;
  ++frame.next_entry;
  ++frame.entries_taken;
  if (frame.wrote) frame.nested.append(command->separator());
  const ItemPartsList &parts = command->parts_for_item(entry);
  // Asked once per kind of entry: every file takes the same parts, and so
  // does every folder.
  std::int8_t &holds = frame.entries_list[entry.is_folder() ? 1 : 0];
  if (holds < 0) holds = holds_folder_contents_part(parts) ? 1 : 0;
  if (holds == 0) {
    if (frame.hashes_files < 0) frame.hashes_files = holds_checksum_part(parts) ? 1 : 0;
    if (frame.hashes_files > 0) wait_for_digests(frame);
    command->generate_item(frame.nested, entry, frame.depth + 1);
    return;
  }
  frame.entry = &entry;
  frame.parts = &parts;
  frame.next_part = parts.begin();
}

void ListingWalk::wait_for_digests(Frame &frame) {
  const auto &children = frame.folder->children();
  // The entry itself is queued first, and the files after it in the order
  // the frame takes them.
  while (queued_to_hash_ < files_hashed_ahead && frame.next_to_hash != children.end()) {
    const auto &[name_key, child] = *frame.next_to_hash;
    ++frame.next_to_hash;
    if (!frame.part->accepts(frame.nested.command, *child)) continue;
    context_.listing_hashing->queue_file(child, child->full_path());
    ++queued_to_hash_;
  }
  context_.listing_hashing->take_file();
  --queued_to_hash_;
}

} // namespace

ItemPartFolderContents::ItemPartFolderContents(const boost::json::object &json)
    : indent_text_(optional_text(json, "indentText")),
      start_text_(optional_text(json, "startText")), end_text_(optional_text(json, "endText")) {}

boost::json::object ItemPartFolderContents::to_json() const {
  boost::json::object out;
  out["indentText"] = json::text_value(indent_text_);
  out["startText"] = json::text_value(start_text_);
  out["endText"] = json::text_value(end_text_);
  return out;
}

void ItemPartFolderContents::generate(GenerateContext &context, NVItemBase &item, int depth) const {
  ListingWalk(context).run(*this, item, depth);
}

void ItemPartFolderContents::assign(const ItemPartBase &other) {
  if (const auto *same = dynamic_cast<const ItemPartFolderContents *>(&other)) {
    indent_text_ = same->indent_text_;
    start_text_ = same->start_text_;
    end_text_ = same->end_text_;
  }
}

bool ItemPartFolderContents::equals(const ItemPartBase &other) const {
  const auto *same = dynamic_cast<const ItemPartFolderContents *>(&other);
  return same && same->contents_type() == contents_type() && same_texts(*same);
}

bool ItemPartFolderContents::same_texts(const ItemPartFolderContents &other) const {
  return indent_text_ == other.indent_text_ && start_text_ == other.start_text_ &&
         end_text_ == other.end_text_;
}

bool ItemPartFolderContents::accepts(FolderContentsSource *command, const NVItemBase &item) const {
  const bool folder = item.is_folder();
  if (folder != (contents_type() == Subfolders)) return false;
  if (!command) return true;
  ItemFilter *filter = folder ? command->enabled_folder_filter() : command->enabled_file_filter();
  return !filter || filter->passes(item.name());
}

std::unique_ptr<ItemPartBase> ItemPartFolderFiles::clone() const {
  return std::make_unique<ItemPartFolderFiles>(*this);
}

std::unique_ptr<ItemPartBase> ItemPartFolderSubfolders::clone() const {
  return std::make_unique<ItemPartFolderSubfolders>(*this);
}
