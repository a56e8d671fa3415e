// PelorinCL's -l and -c: the stored text commands listed, or one of them run
// over the paths.
#include "cl/pelorin_cl.h"

#include "commands/nv_config.h"
#include "commands/pelorin_command.h"
#include "commands/stored_commands.h"
#include "core/batch_pipeline.h"
#include "core/items_set.h"
#include "core/pelorin_runner.h"
#include "core/platform/console.h"
#include "core/platform/processors.h"
#include "core/text_conversion.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// As _wcsicmp compares in the default locale: only A-Z and a-z are folded.
char16_t fold_ascii(char16_t c) {
  return c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c;
}

bool equal_ignoring_ascii_case(const std::u16string &a, const std::u16string &b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (fold_ascii(a[i]) != fold_ascii(b[i])) return false;
  return true;
}

// The stored commands beside the program, with the user's own file first. A
// copy of a per-user file that cannot be read is made only once its notice
// is written: a run may end before that ("No paths specified.").
StoredCommands load_stored_commands() {
  NVConfigLive::install(module_folder(nullptr));
  StoredCommands stored;
  stored.load(StoredCommands::OnDroppedEntries::Tell, StoredCommands::CopyAside::WhenTold);
  return stored;
}

void write_notices(StoredCommands &stored) {
  stored.keep_pending_copy();
  for (const std::string &notice : stored.notices)
    write_error("Warning: " + notice + ".\n");
}

bool is_text_command(const std::shared_ptr<NVCommandBase> &command) {
  return command && command->command_type() == NVCommandBase::Pelorin;
}

std::shared_ptr<PelorinCommand> find_command(const StoredCommands &stored,
                                             const std::u16string &name) {
  for (const CommandsList *list : {&stored.menu_commands, &stored.commands_library})
    for (const auto &command : *list)
      if (is_text_command(command) && equal_ignoring_ascii_case(command->name(), name))
        return std::static_pointer_cast<PelorinCommand>(command);
  return nullptr;
}

// A runner that stops only once standard output is gone, and keeps what the
// run could not read so that each item can be named on standard error once
// the text is written.
class ReportingRunner final : public PelorinRunner {
public:
  bool aborted() override { return output_failed(); }
  void scanning_folder(const std::u16string &) override {}
  void status(const std::u16string &) override {}
  void unread(Unread what, const std::u16string &path, const std::string &reason) override {
    std::lock_guard<std::mutex> guard(lock_);
    // A file's checksum is retried by each part that needs it: one line each.
    if (seen_.emplace(what, path).second) reports_.push_back({what, path, reason});
  }

  // One line per item, in the order of the text (workers meet the items in
  // an order of their own); false when there was none. Nothing is told of a
  // run whose output failed: it stopped where the items were not reached.
  bool write_reports(const NVItemsSet &items) {
    std::lock_guard<std::mutex> guard(lock_);
    if (output_failed()) return !reports_.empty();
    order_as_text(items);
    for (const Report &report : reports_) {
      std::string line = report.what == Unread::Checksum ? "Error: No checksum for '"
                                                         : "Error: Cannot list the folder '";
      line += utf8_encode(report.path) + "'";
      if (!report.reason.empty()) line += ": " + report.reason;
      write_error(line + "\n");
    }
    return !reports_.empty();
  }

private:
  struct Report {
    Unread what;
    std::u16string path;
    std::string reason;
  };

  // The text goes through the selection in its order and through a selected
  // folder depth first in child order: a report sorts by the first selected
  // item that holds its path (or is it), then by the path's names below that
  // item, each in child order.
  void order_as_text(const NVItemsSet &items) {
    if (reports_.size() < 2) return;
    // The selected items by the hash of their paths, the first of equal ones
    // kept: a lookup per folder of a report's path, without holding the
    // paths.
    std::vector<std::pair<std::size_t, std::size_t>> selected; // hash, index
    const std::hash<std::u16string_view> hash;
    selected.reserve(items.selected().size());
    for (std::size_t i = 0; i < items.selected().size(); ++i)
      selected.emplace_back(hash(items.selected()[i]->full_path()), i);
    std::stable_sort(selected.begin(), selected.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    const auto first_selected = [&](std::u16string_view path) {
      const auto at = std::lower_bound(selected.begin(), selected.end(),
                                       std::make_pair(hash(path), std::size_t(0)));
      return at != selected.end() && at->first == hash(path) ? at->second : SIZE_MAX;
    };
    struct Key {
      std::size_t selected = SIZE_MAX;
      std::size_t below = 0; // where the names below that item start
    };
    std::vector<Key> keys(reports_.size());
    for (std::size_t r = 0; r < reports_.size(); ++r) {
      const std::u16string_view path = reports_[r].path;
      Key &key = keys[r];
      // The path itself, then each folder above it (a drive's with its
      // backslash).
      for (std::size_t end = path.size();;) {
        for (const std::size_t length : {end, end + 1}) {
          if (length > path.size()) continue;
          const std::size_t index = first_selected(path.substr(0, length));
          if (index < key.selected) key = {index, std::min(path.size(), end + 1)};
        }
        if (end == 0) break;
        const std::size_t separator = path.rfind(u'\\', end - 1);
        if (separator == path.npos) break;
        end = separator;
      }
    }
    const NVItemFolder::ChildOrder child_order;
    const auto names_less = [&](std::u16string_view a, std::u16string_view b) {
      for (;;) {
        if (a.empty() || b.empty()) return a.empty() && !b.empty();
        const std::size_t a_end = std::min(a.find(u'\\'), a.size());
        const std::size_t b_end = std::min(b.find(u'\\'), b.size());
        const std::u16string_view a_name = a.substr(0, a_end), b_name = b.substr(0, b_end);
        if (child_order(a_name, b_name)) return true;
        if (child_order(b_name, a_name)) return false;
        a.remove_prefix(std::min(a.size(), a_end + 1));
        b.remove_prefix(std::min(b.size(), b_end + 1));
      }
    };
    std::vector<std::size_t> order(reports_.size());
    for (std::size_t i = 0; i < order.size(); ++i)
      order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      if (keys[a].selected != keys[b].selected) return keys[a].selected < keys[b].selected;
      return names_less(std::u16string_view(reports_[a].path).substr(keys[a].below),
                        std::u16string_view(reports_[b].path).substr(keys[b].below));
    });
    std::vector<Report> sorted;
    sorted.reserve(reports_.size());
    for (const std::size_t i : order)
      sorted.push_back(std::move(reports_[i]));
    reports_ = std::move(sorted);
  }

  std::mutex lock_;
  std::set<std::pair<Unread, std::u16string>> seen_;
  std::vector<Report> reports_;
};

} // namespace

int list_commands(OutputEncoding encoding) {
  StoredCommands stored = load_stored_commands();
  write_notices(stored);
  for (const CommandsList *list : {&stored.menu_commands, &stored.commands_library})
    for (const auto &command : *list)
      if (is_text_command(command)) write_output(command->name() + u"\n", encoding);
  return 0;
}

NamedCommand find_named_command(const std::u16string &name) {
  NamedCommand found;
  found.stored = load_stored_commands();
  found.command = find_command(found.stored, name);
  return found;
}

int run_named_command(const std::u16string &name, PathList paths, OutputEncoding encoding) {
  NamedCommand found = find_named_command(name);
  return run_named_command(found, name, std::move(paths), encoding);
}

int run_named_command(NamedCommand &found, const std::u16string &name, PathList paths,
                      OutputEncoding encoding) {
  write_notices(found.stored);
  const std::shared_ptr<PelorinCommand> &command = found.command;
  if (!command) {
    write_error("Error: Command '" + utf8_encode(name) + "' not found.\n");
    return 1;
  }
  // The process ends once the text is written, and the system then takes
  // back the whole tree at once; freeing a listing of many thousand items
  // one by one would only add to the run's time. So the tree is never
  // freed. (A run is made once per process.)
  NVItemsSet &items = *new NVItemsSet;
  // The items hold what the run needs of the paths once they are placed.
  items.add_all(std::move(paths), [](const std::u16string &path, const std::exception &error) {
    write_error("Warning: Skipping '" + utf8_encode(path) + "': " + error.what() + "\n");
  });
  if (items.selected().empty()) {
    write_error("Error: No valid items to process.\n");
    return 1;
  }
  // One run, written as it is made: a long listing's text goes out in blocks
  // and its folders' items are let go once written.
  items.set_keeps_listings(false);
  ReportingRunner runner;
  write_output(
      command->generate_text(
          items, runner, [encoding](std::u16string_view text) { write_output(text, encoding); }),
      encoding);
  // The text keeps its empty places; the items behind them are named here.
  return runner.write_reports(items) ? 1 : 0;
}

namespace {

// One batch of the paths a run takes as they come: the lines of standard
// input (or a run of the arguments), what each became, and the attributes of
// the paths read ahead.
struct GivenBatch {
  std::string bytes;               // standard input's lines, end to end
  std::vector<std::uint32_t> ends; // of each line in bytes
  std::size_t first_argument = 0;  // or the arguments' first
  std::size_t count = 0;           // lines or arguments
  std::vector<ArgumentKind> kinds; // of each
  PathList paths;                  // the absolute paths of those of kind Path
  PathList special;                // the arguments that are empty or hold a wildcard
  NVItemsSet::ReadPaths read;      // of paths
};

// Messages of one step of a run, held in order until the steps before it
// have told theirs: in memory up to a bound, then in a scratch file of their
// own, so that any number of refused paths takes little memory. Without a
// scratch file (none can be made, or a write to it failed) the rest stays in
// memory: a message is never lost.
class HeldLines {
public:
  HeldLines() = default;
  HeldLines(const HeldLines &) = delete;
  HeldLines &operator=(const HeldLines &) = delete;
  ~HeldLines() {
    if (file_) std::fclose(file_);
  }

  void add(std::string_view message) {
    memory_ += message;
    if (memory_.size() >= memory_bytes && !file_failed_) spill();
  }

  // Writes them all to standard error, in order, and forgets them; false
  // when some could not be read back from the scratch file (which is said).
  bool write() {
    bool read_back = true;
    if (file_) {
      std::vector<char> piece(memory_bytes);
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
    return read_back;
  }

private:
  static constexpr std::size_t memory_bytes = 256 * 1024;

  void spill() {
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

  std::string memory_;
  std::FILE *file_ = nullptr;
  std::size_t file_bytes_ = 0;
  bool file_failed_ = false;
};

// The messages of the later steps of a run: the paths are read, made
// absolute and placed at once, but standard error tells of each step in
// turn, as a run that took them one step after another would.
struct HeldMessages {
  HeldLines expanding;
  HeldLines placing;
};

// Bytes of standard input a batch takes: some hundred paths.
constexpr std::size_t batch_bytes = 16 * 1024;
// Arguments a batch takes.
constexpr std::size_t batch_arguments = 256;

} // namespace

int run_named_command_as_read(NamedCommand &found, const std::vector<std::u16string> &arguments,
                              OutputEncoding encoding) {
  PelorinCommand &command = *found.command;
  const bool from_stdin = arguments.empty();
  if (from_stdin) platform::set_console_input_utf8();
  InputLines input;
  std::size_t next_argument = 0;
  std::size_t given = 0;    // lines or arguments
  std::size_t expanded = 0; // paths they gave
  std::size_t placed = 0;   // items they gave
  HeldMessages held;
  const auto refused = [&](const std::u16string &path, const std::exception &error) {
    held.placing.add("Warning: Skipping '" + utf8_encode(path) + "': " + error.what() + "\n");
  };
  // As in run_named_command, the tree is left for the process's end; only
  // the names of its files are kept, and each file item goes with its batch.
  NVItemsSet &items = *new NVItemsSet;
  ReportingRunner runner;
  PelorinCommand::ItemStream stream(
      command, runner, [encoding](std::u16string_view text) { write_output(text, encoding); });
  const auto visit = [&](const std::shared_ptr<NVItemBase> &item) {
    ++placed;
    stream.write(*item);
  };

  // Arguments come all at once: no more workers than a thousand of them keep
  // busy (a thread is dear next to a lookup). Lines come as they are read,
  // and the stream starts workers as they are needed.
  unsigned workers = platform::usable_processor_count();
  if (!from_stdin)
    workers = static_cast<unsigned>(
        std::clamp<std::size_t>((arguments.size() + 1023) / 1024, 1, workers));
  std::vector<GivenBatch> batches(2 * static_cast<std::size_t>(workers) + 4);
  BatchPipeline pipeline;
  pipeline.fill = [&](std::size_t slot) {
    GivenBatch &batch = batches[slot];
    batch.bytes.clear();
    batch.ends.clear();
    if (from_stdin) {
      if (!input.next(batch.bytes, batch.ends, batch_bytes)) return false;
      batch.count = batch.ends.size();
    } else {
      if (next_argument == arguments.size()) return false;
      batch.first_argument = next_argument;
      batch.count = std::min(batch_arguments, arguments.size() - next_argument);
      next_argument += batch.count;
    }
    return true;
  };
  pipeline.work = [&](std::size_t slot) {
    GivenBatch &batch = batches[slot];
    batch.kinds.resize(batch.count);
    batch.paths = PathList();
    batch.special = PathList();
    std::u16string argument;
    std::u16string absolute;
    for (std::size_t i = 0; i < batch.count; ++i) {
      if (from_stdin)
        argument = line_path(batch.bytes, batch.ends, i);
      else
        argument = arguments[batch.first_argument + i];
      batch.kinds[i] = absolute_argument(argument, absolute);
      if (batch.kinds[i] == ArgumentKind::Path)
        batch.paths.push_back(absolute);
      else
        batch.special.push_back(argument);
    }
    batch.read.read(batch.paths, 0, batch.paths.size());
  };
  pipeline.take = [&](std::size_t slot) {
    // A text nobody reads ends the run, however much input is left; asked
    // at each batch also when its paths write nothing (all refused).
    if (!output_still_open()) return false;
    GivenBatch &batch = batches[slot];
    given += batch.count;
    std::size_t path_index = 0;
    std::size_t special_index = 0;
    std::u16string path;
    for (std::size_t i = 0; i < batch.count; ++i) {
      if (batch.kinds[i] == ArgumentKind::Path) {
        ++expanded;
        path.assign(batch.paths[path_index]);
        items.place_read(batch.read, path_index++, path, refused, visit);
        continue;
      }
      std::vector<std::u16string> matches;
      std::string warning = expand_special_argument(
          batch.kinds[i], std::u16string(batch.special[special_index++]), matches);
      if (!warning.empty()) held.expanding.add(warning);
      if (matches.empty()) continue;
      expanded += matches.size();
      const PathList matched(matches);
      NVItemsSet::ReadPaths read;
      read.read(matched, 0, matched.size());
      for (std::size_t m = 0; m < matches.size(); ++m)
        items.place_read(read, m, matches[m], refused, visit);
    }
    return !output_failed();
  };
  // However the run ends, standard error tells what the steps met.
  struct Told {
    HeldMessages &held;
    StoredCommands &stored;
    bool done = false;
    ~Told() {
      if (done) return;
      held.expanding.write();
      write_notices(stored);
      held.placing.write();
    }
  } told{held, found.stored};
  pipeline.run(batches.size(), workers);
  // Told as the run ends: the failed write, after the messages held.
  if (output_failed()) return 1;

  told.done = true;
  if (given == 0) {
    write_error("Error: No paths specified.\n");
    print_usage();
    return 1;
  }
  bool all_told = held.expanding.write();
  if (expanded == 0) {
    write_error("Error: No files found.\n");
    return 1;
  }
  write_notices(found.stored);
  all_told = held.placing.write() && all_told;
  if (placed == 0) {
    write_error("Error: No valid items to process.\n");
    return 1;
  }
  write_output(stream.finish(), encoding);
  return runner.write_reports(items) || !all_told ? 1 : 0;
}
