// PelorinCL's -l and -c: the stored text commands listed, or one of them run
// over the paths.
#include "cl/pelorin_cl.h"

#include "commands/nv_config.h"
#include "commands/pelorin_command.h"
#include "commands/stored_commands.h"
#include "core/items_set.h"
#include "core/pelorin_runner.h"
#include "core/text_conversion.h"

#include <exception>
#include <memory>
#include <mutex>
#include <set>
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

// The stored commands beside the program, with the user's own file first.
StoredCommands load_stored_commands() {
  NVConfigLive::install(module_folder(nullptr));
  StoredCommands stored;
  stored.load();
  for (const std::string &notice : stored.notices)
    write_error("Warning: " + notice + ".\n");
  return stored;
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

// A runner that nobody stops, which keeps what the run could not read so that
// each item can be named on standard error once the text is written.
class ReportingRunner final : public PelorinRunner {
public:
  bool aborted() override { return false; }
  void scanning_folder(const std::u16string &) override {}
  void status(const std::u16string &) override {}
  void unread(Unread what, const std::u16string &path, const std::string &reason) override {
    std::lock_guard<std::mutex> guard(lock_);
    // A file's checksum is retried by each part that needs it: one line each.
    if (seen_.emplace(what, path).second) reports_.push_back({what, path, reason});
  }

  // One line per item, in the order the run met them; false when there was none.
  bool write_reports() {
    std::lock_guard<std::mutex> guard(lock_);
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
  std::mutex lock_;
  std::set<std::pair<Unread, std::u16string>> seen_;
  std::vector<Report> reports_;
};

} // namespace

int list_commands(OutputEncoding encoding) {
  const StoredCommands stored = load_stored_commands();
  for (const CommandsList *list : {&stored.menu_commands, &stored.commands_library})
    for (const auto &command : *list)
      if (is_text_command(command)) write_output(command->name() + u"\n", encoding);
  return 0;
}

int run_named_command(const std::u16string &name, PathList paths, OutputEncoding encoding) {
  const StoredCommands stored = load_stored_commands();
  const std::shared_ptr<PelorinCommand> command = find_command(stored, name);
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
