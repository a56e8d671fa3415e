// PelorinCL's -l and -c: the stored text commands listed, or one of them run
// over the paths.
#include "cl/pelorin_cl.h"

#include "cl/held_lines.h"

#include "commands/nv_config.h"
#include "commands/pelorin_command.h"
#include "commands/stored_commands.h"
#include "core/batch_pipeline.h"
#include "core/items_set.h"
#include "core/pelorin_runner.h"
#include "core/platform/console.h"
#include "core/platform/path_expansion.h"
#include "core/platform/processors.h"
#include "core/text_conversion.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>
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

std::string more_unread(std::size_t count) {
  return "Error: " + std::to_string(count) + " more items could not be read.\n";
}

// A runner that stops only once standard output is gone, and keeps what the
// run could not read so that each item can be named on standard error once
// the text is written. The run tells of an item when its text reaches it, so
// the messages come in the text's order as they come.
class ReportingRunner final : public PelorinRunner {
public:
  bool aborted() override { return output_failed(); }
  void scanning_folder(const std::u16string &) override {}
  void status(const std::u16string &) override {}
  void unread(Unread what, const std::u16string &path, const std::string &reason) override {
    std::lock_guard<std::mutex> guard(lock_);
    // Each part of an item that needs its checksum tries again, a folder is
    // listed by its files part after its subfolders part, and a path given
    // again is tried again: one line for the item, however often it is met.
    // Only the items that failed are kept.
    if (!told_[static_cast<int>(what)].insert(path).second) return;
    any_ = true;
    std::string line = what == Unread::Checksum ? "Error: No checksum for '"
                       : what == Unread::Folder ? "Error: Cannot list the folder '"
                                                : "Error: Cannot write the name of '";
    line += utf8_encode(path) + "'";
    if (!reason.empty()) line += ": " + reason;
    reports_.add(line + "\n");
  }

  // One line per item, in the order of the text; false when there was none.
  // Nothing is told of a run whose output failed: it stopped where the items
  // were not reached.
  bool write_reports() {
    std::lock_guard<std::mutex> guard(lock_);
    if (!output_failed()) reports_.write();
    return any_;
  }

private:
  std::mutex lock_;
  HeldLines reports_{more_unread};
  bool any_ = false;
  // The paths told of, for each kind of failure.
  std::unordered_set<std::u16string> told_[3];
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
  return runner.write_reports() ? 1 : 0;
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
  // Of each path, the line it was made of when it is a plain line's.
  std::vector<std::string_view> plain_lines;
  NVItemsSet::ReadPaths read; // of paths
};

// The messages of the later steps of a run: the paths are read, made
// absolute and placed at once, but standard error tells of each step in
// turn, as a run that took them one step after another would.
struct HeldMessages {
  HeldLines expanding{[](std::size_t count) {
    return "Warning: " + std::to_string(count) + " more arguments matched no files.\n";
  }};
  HeldLines placing{[](std::size_t count) {
    return "Warning: " + std::to_string(count) + " more paths were refused.\n";
  }};
};

// Bytes of standard input a batch takes: some hundred paths.
constexpr std::size_t batch_bytes = 16 * 1024;
// Arguments a batch takes.
constexpr std::size_t batch_arguments = 256;

// Places the paths a pattern matched, in order. Many of them (a pattern over
// a whole large folder) are read ahead a batch at a time on workers, as
// given paths are: looked up one after another here, they would keep the
// text and the checksum workers waiting.
template <class Refused, class Visit>
bool place_matches(NVItemsSet &items, const std::vector<std::u16string> &matches,
                   const Refused &refused, const Visit &visit) {
  const PathList matched(matches);
  // A batch as long as a worker takes to be worth its hand-offs: a thousand
  // lookups. No more workers than the batches keep busy, and none for one.
  constexpr std::size_t batch_matches = 1024;
  const unsigned workers = static_cast<unsigned>(
      std::min<std::size_t>(matches.size() / batch_matches, platform::usable_processor_count()));
  struct Batch {
    std::size_t first = 0;
    std::size_t last = 0;
    NVItemsSet::ReadPaths read;
  };
  std::vector<Batch> batches(2 * static_cast<std::size_t>(workers) + 4);
  std::size_t next = 0;
  bool open = true;
  BatchPipeline pipeline;
  pipeline.fill = [&](std::size_t slot) {
    if (next == matches.size()) return false;
    batches[slot].first = next;
    next = std::min(matches.size(), next + batch_matches);
    batches[slot].last = next;
    return true;
  };
  pipeline.work = [&](std::size_t slot) {
    batches[slot].read.read(matched, batches[slot].first, batches[slot].last);
  };
  pipeline.take = [&](std::size_t slot) {
    Batch &batch = batches[slot];
    for (std::size_t m = batch.first; m < batch.last; ++m)
      items.place_read(batch.read, m - batch.first, matches[m], refused, visit);
    // A text nobody reads ends the run at the next batch.
    open = !output_failed() && output_still_open();
    return open;
  };
  pipeline.run(batches.size(), workers);
  return open;
}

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
  items.set_keeps_listings(false);
  ReportingRunner runner;
  PelorinCommand::ItemStream stream(
      command, runner, [encoding](std::u16string_view text) { write_output(text, encoding); },
      items);
  const auto visit = [&](const std::shared_ptr<NVItemBase> &item) {
    ++placed;
    stream.write(item);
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
    batch.plain_lines.clear();
    std::u16string argument;
    std::u16string absolute;
    for (std::size_t i = 0; i < batch.count; ++i) {
      if (from_stdin) {
        const std::size_t begin = i == 0 ? 0 : batch.ends[i - 1];
        const std::string_view line =
            std::string_view(batch.bytes).substr(begin, batch.ends[i] - begin);
        if (platform::full_path_of_plain_line(line, absolute)) {
          batch.kinds[i] = ArgumentKind::Path;
          batch.paths.push_back(absolute);
          batch.plain_lines.push_back(line);
          continue;
        }
        argument = line_path(batch.bytes, batch.ends, i);
      } else {
        argument = arguments[batch.first_argument + i];
      }
      batch.kinds[i] = absolute_argument(argument, absolute);
      if (batch.kinds[i] == ArgumentKind::Path) {
        batch.paths.push_back(absolute);
        batch.plain_lines.emplace_back();
      } else {
        batch.special.push_back(argument);
      }
    }
    batch.read.read(batch.paths, 0, batch.paths.size(), batch.plain_lines);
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
      if (!place_matches(items, matches, refused, visit)) return false;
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
  return runner.write_reports() || !all_told ? 1 : 0;
}
