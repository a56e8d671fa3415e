// PelorinCL: the option parser, usage text, paths from standard input,
// wildcard expansion, the output writer and the main flow.
#include "cl/pelorin_cl.h"

#include "core/long_path.h"
#include "core/number_text.h"
#include "core/parallel_blocks.h"
#include "core/path_list.h"
#include "core/platform/console.h"
#include "core/platform/path_expansion.h"
#include "core/text_conversion.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>
#include <iterator>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

struct EncodingOption {
  std::u16string_view name;
  OutputEncoding encoding;
};

constexpr EncodingOption encoding_options[] = {
    {u"-utf8", OutputEncoding::Utf8},   {u"-utf-8", OutputEncoding::Utf8},
    {u"-utf16", OutputEncoding::Utf16}, {u"-utf-16", OutputEncoding::Utf16},
    {u"-utf32", OutputEncoding::Utf32}, {u"-utf-32", OutputEncoding::Utf32},
    {u"-ansi", OutputEncoding::Ansi},
};

const EncodingOption *find_encoding_option(std::u16string_view argument) {
  for (const auto &option : encoding_options)
    if (option.name == argument) return &option;
  return nullptr;
}

// The longest path the system takes is 32,767 UTF-16 code units; in UTF-8 a
// unit needs up to three bytes.
constexpr std::size_t max_path_line_bytes = 32767 * 3;
// The bytes of standard input's lines turned into paths at a time.
constexpr std::size_t convert_block_bytes = 1 << 20;

bool is_help_option(std::u16string_view argument) {
  return argument == u"-h" || argument == u"--help" || argument == u"-?";
}

// What the writer knows across calls: a failed write ends all output, and a
// CR at the end of one call still pairs with a LF at the start of the next.
// Where both streams go to one file a message must never land inside a line
// of the text: the text after its last line feed is held back until the
// next text (or the end of the run), standard output is flushed before each
// message, and the two streams are written under one lock.
struct OutputState {
  std::atomic<bool> failed{false}; // read by the run's workers too
  bool last_was_cr = false;
  std::mutex streams;
  std::u16string held;            // the text's last line, not ended yet
  OutputEncoding held_encoding{}; // the encoding it goes out in
};

// A line longer than this is written as it comes: holding it whole would
// hold a whole text without line feeds.
constexpr std::size_t max_held_units = 64 * 1024;

OutputState &output_state() {
  static OutputState state;
  return state;
}

void write_bytes(std::string_view bytes) {
  OutputState &state = output_state();
  if (state.failed || bytes.empty()) return;
  std::lock_guard<std::mutex> guard(state.streams);
  if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size()) state.failed = true;
}

// Each LF that does not already follow a CR becomes CR LF, as a text-mode
// stream would write it, without doubling the CR of a CR LF in the text.
std::string with_crlf_line_ends(std::string_view bytes, bool &last_was_cr) {
  std::string result;
  result.reserve(bytes.size() + bytes.size() / 16);
  for (char byte : bytes) {
    if (byte == '\n' && !last_was_cr) result.push_back('\r');
    result.push_back(byte);
    last_was_cr = byte == '\r';
  }
  return result;
}

void append_le(std::string &bytes, std::uint32_t value, int count) {
  for (int i = 0; i < count; ++i)
    bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

bool has_wildcard(std::u16string_view path) {
  // The "?" of a long-path prefix is part of the path's form, not a
  // wildcard.
  if (path.starts_with(u"\\\\?\\")) path.remove_prefix(4);
  return std::any_of(path.begin(), path.end(),
                     [](char16_t unit) { return unit == u'*' || unit == u'?'; });
}

void write_byte_order_mark(OutputEncoding encoding) {
  if (encoding == OutputEncoding::Utf16)
    write_bytes(std::string_view("\xFF\xFE", 2));
  else if (encoding == OutputEncoding::Utf32)
    write_bytes(std::string_view("\xFF\xFE\0\0", 4));
}

int run_steps(const std::vector<std::u16string> &args) {
  CommandLineOptions options;
  if (parse_arguments(args, options) != 0) return 1;
  if (options.help) {
    print_usage();
    return 0;
  }
  if (options.encoding == OutputEncoding::Ansi) platform::set_console_output_ansi();
  write_byte_order_mark(options.encoding);

  if (options.list) return list_commands(options.encoding);
  if (args.size() <= 1) {
    print_usage();
    return 0;
  }
  // A command that writes its items as they are placed takes the paths as
  // they come.
  std::optional<NamedCommand> found;
  if (!options.command_name.empty()) {
    try {
      found = find_named_command(options.command_name);
    } catch (const std::exception &) {
      // Told after the paths' own errors, when the run loads them again.
    }
    if (found && found->command && found->command->writes_items_as_placed())
      return run_named_command_as_read(*found, options.paths, options.encoding);
  }
  // Given on standard input the paths can be many: they are held end to end,
  // once, and their memory goes to the items as they are placed.
  PathList given;
  if (options.paths.empty())
    read_paths_from_stdin(given);
  else
    given = PathList(options.paths);
  options.paths = {};
  if (output_failed()) return 1;
  if (given.empty()) {
    write_error("Error: No paths specified.\n");
    print_usage();
    return 1;
  }
  PathList paths = expand_paths(std::move(given));
  if (paths.empty()) {
    write_error("Error: No files found.\n");
    return 1;
  }
  if (found)
    return run_named_command(*found, options.command_name, std::move(paths), options.encoding);
  if (!options.command_name.empty())
    return run_named_command(options.command_name, std::move(paths), options.encoding);
  // A name that would be written as another's keeps an empty line, and is
  // named once the names are written, as a run's unread items are.
  std::vector<std::u16string> unwritten;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    std::u16string name = get_file_name(std::u16string(paths[i]));
    if (has_unpaired_surrogate(name)) {
      unwritten.emplace_back(paths[i]);
      name.clear();
    }
    write_output(name + u"\n", options.encoding);
  }
  for (const std::u16string &path : unwritten)
    write_error("Error: Cannot write the name of '" + utf8_encode(path) + "'\n");
  return unwritten.empty() ? 0 : 1;
}

// expand_path_argument with the argument made absolute already.
bool expand_full_path(const std::u16string &path, std::vector<std::u16string> &output) {
  if (!has_wildcard(path)) {
    output.push_back(path);
    return true;
  }
  std::vector<std::u16string> names;
  if (!platform::find_matching_names(add_long_path_prefix(path), names)) return false;
  const std::u16string parent = get_parent_path(path) + u"\\";
  bool added = false;
  for (const auto &name : names) {
    if (name == u"." || name == u"..") continue;
    output.push_back(parent + name);
    added = true;
  }
  return added;
}

} // namespace

void write_error(std::string_view message) {
  OutputState &state = output_state();
  std::lock_guard<std::mutex> guard(state.streams);
  if (!state.failed && std::fflush(stdout) != 0) state.failed = true;
  std::fwrite(message.data(), 1, message.size(), stderr);
  std::fflush(stderr);
}

int parse_arguments(const std::vector<std::u16string> &args, CommandLineOptions &options) {
  bool encoding_seen = false;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::u16string &argument = args[i];
    if (argument == u"-c") {
      if (i + 1 >= args.size()) {
        write_error("Error: -c option requires a command name.\n");
        return 1;
      }
      options.command_name = args[++i];
    } else if (argument == u"-l") {
      options.list = true;
    } else if (const EncodingOption *option = find_encoding_option(argument)) {
      if (encoding_seen) {
        write_error("Error: Only one encoding option can be specified.\n");
        return 1;
      }
      encoding_seen = true;
      options.encoding = option->encoding;
    } else if (is_help_option(argument)) {
      options.help = true;
    } else if (!argument.empty() && argument[0] == u'-') {
      options.unknown_options.push_back(argument);
    } else {
      options.paths.push_back(argument);
    }
  }
  if (options.list && !options.command_name.empty()) {
    write_error("Error: -c and -l cannot be used together.\n");
    return 1;
  }
  for (const auto &option : options.unknown_options)
    write_error("Warning: Unknown option '" + utf8_encode(option) + "' ignored.\n");
  return 0;
}

void print_usage() {
  write_error("Usage: PelorinCL [-c <command_name>] [-utf8|-utf16|-utf32|-ansi] "
              "[path ...]\n"
              "       PelorinCL -l\n"
              "\n"
              "  -c <command_name>  Use a saved Pelorin command\n"
              "  -l                 List available command names\n"
              "  -utf8              Output as UTF-8 (default)\n"
              "  -utf16             Output as UTF-16\n"
              "  -utf32             Output as UTF-32\n"
              "  -ansi              Output as ANSI (current system code page)\n"
              "  path               One or more file/folder paths (wildcards "
              "supported)\n"
              "\n"
              "If no paths are specified, paths are read from stdin.\n"
              "If no -c option is given, outputs just the filename from each path.\n");
}

bool InputLines::next(std::string &bytes, std::vector<std::uint32_t> &ends,
                      std::size_t batch_bytes) {
  const std::size_t lines_before = ends.size();
  // A line is a path: one longer than the longest path the system takes is
  // refused as it arrives, without being held whole.
  std::size_t line_start = bytes.size();
  bool too_long = false;
  bool cut = false; // a NUL ended the line's path; the rest is dropped
  const auto take_line = [&] {
    if (too_long) {
      write_error("Warning: Skipping line " + std::to_string(line_number_) +
                  " of standard input: longer than any path.\n");
    } else {
      if (bytes.size() > line_start && bytes.back() == '\r') bytes.pop_back();
      if (bytes.size() > line_start) ends.push_back(static_cast<std::uint32_t>(bytes.size()));
    }
    bytes.resize(line_start = ends.size() > lines_before ? ends.back() : line_start);
    too_long = cut = false;
    ++line_number_;
  };
  const auto add_to_line = [&](std::string_view part) {
    if (too_long || cut) return;
    const std::size_t nul = part.find('\0');
    if (nul != part.npos) {
      part = part.substr(0, nul);
      cut = true;
    }
    if (bytes.size() - line_start + part.size() > max_path_line_bytes) {
      too_long = true;
      bytes.resize(line_start);
      return;
    }
    bytes.append(part);
  };
  for (;;) {
    if (used_ == filled_) {
      if (!ended_) {
        // A read that fails ends the run with its reason; it is never taken
        // for the end of the input, which would pass for a whole run.
        const platform::InputRead read =
            platform::read_standard_input(buffer_.data(), buffer_.size());
        if (read.failed)
          throw std::runtime_error("Failed to read from standard input: " + read.reason + ".");
        filled_ = read.bytes;
        used_ = 0;
        ended_ = filled_ == 0;
      }
      if (ended_) {
        // The last line needs no line feed.
        if (!finished_) take_line();
        finished_ = true;
        return ends.size() > lines_before;
      }
    }
    const std::string_view chunk(buffer_.data() + used_, filled_ - used_);
    const std::size_t end = chunk.find('\n');
    add_to_line(chunk.substr(0, end));
    if (end == chunk.npos) {
      used_ = filled_;
      continue;
    }
    used_ += end + 1;
    take_line();
    if (bytes.size() >= batch_bytes) return true;
  }
}

void read_paths_from_stdin(PathList &paths) {
  platform::set_console_input_utf8();
  // The lines' bytes are gathered end to end in one buffer and turned into
  // text on every processor, a block of lines at a time: a long list of paths
  // would otherwise wait on one thread. The buffer is used again for the next
  // block, so that a long input is held once, as its paths. Each run of lines
  // becomes a list of its own, made by the thread that converts it, and the
  // lists are joined once at the end, their pieces taken as they are.
  constexpr std::size_t run = 256;
  std::vector<PathList> runs;
  std::string bytes;
  std::vector<std::uint32_t> ends; // the end of each line's bytes in bytes
  InputLines lines;
  // Nobody reads a text whose output is gone: endless input ends there.
  while (output_still_open() && lines.next(bytes, ends, convert_block_bytes)) {
    const std::size_t before = runs.size();
    runs.resize(before + (ends.size() + run - 1) / run);
    for_each_block(ends.size(), run, 4096, [&](std::size_t first, std::size_t last) {
      PathList &converted = runs[before + first / run];
      // A byte becomes at most one code unit, and a path's form adds a few
      // (a drive in place of a leading slash).
      const std::size_t begin = first == 0 ? 0 : ends[first - 1];
      converted.reserve(ends[last - 1] - begin + 4 * (last - first));
      for (std::size_t i = first; i < last; ++i)
        converted.push_back(line_path(bytes, ends, i));
    });
    bytes.clear();
    ends.clear();
  }
  for (auto &converted : runs)
    paths.append(std::move(converted));
}

std::u16string line_path(std::string_view bytes, const std::vector<std::uint32_t> &ends,
                         std::size_t index) {
  const std::size_t begin = index == 0 ? 0 : ends[index - 1];
  return platform::path_text_from_bytes(bytes.substr(begin, ends[index] - begin));
}

ArgumentKind absolute_argument(const std::u16string &argument, std::u16string &absolute) {
  // An empty argument names nothing (the system would make it the working
  // folder).
  if (argument.empty()) return ArgumentKind::Empty;
  std::optional<std::u16string> full = platform::full_path(argument);
  if (has_wildcard(full ? *full : argument)) return ArgumentKind::Wildcard;
  if (full)
    absolute = std::move(*full);
  else
    absolute = argument;
  return ArgumentKind::Path;
}

PathList expand_paths(const std::vector<std::u16string> &arguments) {
  return expand_paths(PathList(arguments));
}

PathList expand_paths(PathList &&arguments) {
  // Each argument is made absolute on every processor, a run of them at a
  // time. A run whose arguments are all absolute already (as a long list
  // given on standard input mostly is) stays as it stands; any other run's
  // paths go to a list of its own that the thread making them fills, and the
  // lists are joined, their pieces taken as they are. An empty argument or
  // one with a wildcard is left to this thread, for its warning, and
  // expanded in its turn.
  enum State : char { Unchanged, Changed, Special };
  constexpr std::size_t run = 256;
  std::vector<ArgumentKind> kinds(arguments.size());
  std::vector<PathList> made((arguments.size() + run - 1) / run);
  std::vector<State> states(made.size());
  for_each_block(arguments.size(), run, 4096, [&](std::size_t first, std::size_t last) {
    PathList &out = made[first / run];
    bool listed = false; // the run's paths go to out, from its first on
    bool special = false;
    std::u16string argument;
    std::u16string full;
    for (std::size_t i = first; i < last; ++i) {
      argument.assign(arguments[i]);
      kinds[i] = absolute_argument(argument, full);
      if (kinds[i] != ArgumentKind::Path) {
        special = true;
        continue;
      }
      const bool changed = full != argument;
      if (changed && !listed) {
        // With room for the rest of the run's paths as long as they are, or
        // a little longer (a drive in place of a leading slash).
        std::size_t units = 0;
        for (std::size_t j = first; j < last; ++j)
          units += arguments[j].size() + 4;
        out.reserve(units);
        for (std::size_t j = first; j < i; ++j)
          if (kinds[j] == ArgumentKind::Path) out.push_back(arguments[j]);
        listed = true;
      }
      if (listed) out.push_back(full);
    }
    const State state = special ? Special : listed ? Changed : Unchanged;
    states[first / run] = state;
  });
  if (std::all_of(states.begin(), states.end(), [](State state) { return state == Unchanged; }))
    return std::move(arguments);

  PathList output;
  std::vector<std::u16string> expanded;
  for (std::size_t r = 0; r < made.size(); ++r) {
    const std::size_t first = r * run;
    const std::size_t last = std::min(arguments.size(), first + run);
    if (states[r] == Changed) {
      output.append(std::move(made[r]));
    } else if (states[r] == Unchanged) {
      for (std::size_t i = first; i < last; ++i)
        output.push_back(arguments[i]);
    } else {
      std::size_t used = 0;
      for (std::size_t i = first; i < last; ++i) {
        if (kinds[i] == ArgumentKind::Path) {
          output.push_back(made[r].empty() ? arguments[i] : made[r][used++]);
          continue;
        }
        expanded.clear();
        write_error(expand_special_argument(kinds[i], std::u16string(arguments[i]), expanded));
        for (const auto &path : expanded)
          output.push_back(path);
      }
      made[r] = PathList();
    }
    // Let go at once: the next paths take the memory these leave.
    arguments.release_before(last);
  }
  return output;
}

std::string expand_special_argument(ArgumentKind kind, const std::u16string &argument,
                                    std::vector<std::u16string> &paths) {
  if (kind == ArgumentKind::Empty) return "Warning: Skipping an empty path.\n";
  if (!expand_path_argument(argument, paths))
    return "Warning: No files matched '" + utf8_encode(argument) + "'.\n";
  return {};
}

bool expand_path_argument(const std::u16string &argument, std::vector<std::u16string> &output) {
  return expand_full_path(platform::full_path(argument).value_or(argument), output);
}

std::string encode_text(std::u16string_view text, OutputEncoding encoding) {
  std::string bytes;
  switch (encoding) {
  case OutputEncoding::Utf8:
    // The whole text, also past an embedded NUL.
    return utf8_encode(text);
  case OutputEncoding::Utf16:
    bytes.reserve(text.size() * 2);
    for (char16_t unit : text)
      append_le(bytes, unit, 2);
    return bytes;
  case OutputEncoding::Utf32:
    bytes.reserve(text.size() * 4);
    for (size_t i = 0; i < text.size(); ++i) {
      std::uint32_t value = text[i];
      if (value >= 0xD800 && value <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
          text[i + 1] <= 0xDFFF) {
        value = 0x10000 + ((value - 0xD800) << 10) + (text[i + 1] - 0xDC00);
        ++i;
      }
      append_le(bytes, value, 4);
    }
    return bytes;
  case OutputEncoding::Ansi:
    return platform::to_ansi_code_page(text);
  }
  return bytes;
}

namespace {

std::string encoded(std::u16string_view text, OutputEncoding encoding) {
  std::string bytes = encode_text(text, encoding);
  OutputState &state = output_state();
  if (!bytes.empty() && encoding == OutputEncoding::Utf8 && platform::text_output_uses_crlf())
    bytes = with_crlf_line_ends(bytes, state.last_was_cr);
  return bytes;
}

} // namespace

void write_output(std::u16string_view text, OutputEncoding encoding) {
  OutputState &state = output_state();
  const std::size_t line_end = text.rfind(u'\n');
  if (line_end == text.npos && state.held.size() + text.size() <= max_held_units) {
    state.held.append(text);
    state.held_encoding = encoding;
    return;
  }
  // Up to the last line feed, or all of a line too long to hold; in one
  // write with the line held, so that no message comes between them.
  const std::size_t cut = line_end == text.npos ? text.size() : line_end + 1;
  if (state.held.empty()) {
    write_bytes(encoded(text.substr(0, cut), encoding));
  } else {
    std::string bytes = encoded(state.held, state.held_encoding);
    bytes += encoded(text.substr(0, cut), encoding);
    write_bytes(bytes);
  }
  state.held.assign(text.substr(cut));
  state.held_encoding = encoding;
  if (state.held.size() > max_held_units) write_held_output();
}

void write_held_output() {
  OutputState &state = output_state();
  write_bytes(encoded(state.held, state.held_encoding));
  std::u16string().swap(state.held);
}

bool output_failed() {
  return output_state().failed;
}

bool output_still_open() {
  OutputState &state = output_state();
  if (!state.failed && platform::standard_output_closed()) state.failed = true;
  return !state.failed;
}

int run_command_line(const std::vector<std::u16string> &args) {
  int code;
  try {
    code = run_steps(args);
  } catch (const std::exception &error) {
    write_error(std::string("Error: ") + error.what() + "\n");
    code = 1;
  }
  write_held_output();
  // A closed pipe or a full disk must not pass for success.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) output_state().failed = true;
  if (output_failed()) {
    write_error("Error: Failed to write to standard output.\n");
    return 1;
  }
  return code;
}
