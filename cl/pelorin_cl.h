// PelorinCL: options, paths, output and the two command modes of the
// console program, kept apart from the entry point so tests can reach them.
#pragma once

#include "commands/pelorin_command.h"
#include "commands/stored_commands.h"
#include "core/path_list.h"

#include <memory>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class OutputEncoding : int { Utf8 = 0, Utf16 = 1, Utf32 = 2, Ansi = 3 };

struct CommandLineOptions {
  // Empty when no -c was given, or when its argument was empty.
  std::u16string command_name;
  bool list = false;
  OutputEncoding encoding = OutputEncoding::Utf8;
  // The path arguments as given, before expansion.
  std::vector<std::u16string> paths;
  bool help = false;
  // Arguments that start with "-" and are no known option, in order.
  std::vector<std::u16string> unknown_options;
};

// The whole run. `args` holds the program name first, as argv does.
int run_command_line(const std::vector<std::u16string> &args);

// 0: go on with the run; 1: an error was already printed.
int parse_arguments(const std::vector<std::u16string> &args, CommandLineOptions &options);

void print_usage();

// Standard input's lines, a batch at a time, as read_paths_from_stdin takes
// them.
class InputLines {
public:
  // Appends the bytes of the next lines to `bytes`, one after another, and
  // the end of each to `ends`, up to the line that brings `bytes` to
  // batch_bytes or more; false when the input is at its end and no line was
  // appended. Warns of each line longer than any path as it comes.
  bool next(std::string &bytes, std::vector<std::uint32_t> &ends, std::size_t batch_bytes);

private:
  std::vector<char> buffer_ = std::vector<char>(std::size_t(1) << 16);
  std::size_t filled_ = 0;
  std::size_t used_ = 0;
  bool ended_ = false;
  bool finished_ = false;
  std::size_t line_number_ = 1;
};
// The path of the line at the index, from the bytes and ends of
// InputLines::next.
std::u16string line_path(std::string_view bytes, const std::vector<std::uint32_t> &ends,
                         std::size_t index);

// Appends each non-empty line of standard input (one trailing CR removed). A
// NUL ends a line's path (the rest of that line is dropped, as the system's
// wide-text calls would); a line longer than any path is skipped with a
// warning, and never held whole.
void read_paths_from_stdin(PathList &paths);

// What expand_paths makes of an argument: nothing (empty), a wildcard to
// expand, or one path, made absolute in `absolute`.
enum class ArgumentKind { Path, Empty, Wildcard };
ArgumentKind absolute_argument(const std::u16string &argument, std::u16string &absolute);

// The paths of an argument of another kind than Path, appended to `paths`
// (none for an empty one, a wildcard's matches), and the warning it draws, or
// empty text.
std::string expand_special_argument(ArgumentKind kind, const std::u16string &argument,
                                    std::vector<std::u16string> &paths);

PathList expand_paths(const std::vector<std::u16string> &arguments);
// The same letting go of the arguments as they are made absolute, for a long
// list of paths that should not be held twice.
PathList expand_paths(PathList &&arguments);

// Makes the argument absolute and expands a wildcard in its last component.
// True when it yielded at least one path.
bool expand_path_argument(const std::u16string &argument, std::vector<std::u16string> &output);

// The bytes `text` becomes in `encoding` (no byte-order mark, no line-end
// translation).
std::string encode_text(std::u16string_view text, OutputEncoding encoding);

// Writes `text` to standard output in `encoding`. A failed write is
// remembered; see output_failed(). The text after its last line feed waits
// for the next text or write_held_output(), so that a message written in
// between never lands inside a line of it.
void write_output(std::u16string_view text, OutputEncoding encoding);
// Writes what write_output held back; run_command_line does at its end.
void write_held_output();

// True once any write to standard output has failed.
bool output_failed();
// False once a write to standard output has failed or its reader is gone
// (asked of the system without writing); a run then has nothing left to do.
bool output_still_open();

// Writes a narrow message to standard error.
void write_error(std::string_view message);

// The two command modes report their own "not found" and "no items" errors;
// any other failure escapes as an exception for run_command_line to report.

// -l: the names of the stored text commands, one a line.
int list_commands(OutputEncoding encoding);

// The stored commands, and the text command of that name among them (none
// when there is no such command).
struct NamedCommand {
  StoredCommands stored;
  std::shared_ptr<PelorinCommand> command;
};
NamedCommand find_named_command(const std::u16string &name);

// -c: the text of the stored text command `name` over `paths`. Meant to run
// once per process: the items it places are left for the process's end to
// free.
int run_named_command(const std::u16string &name, PathList paths, OutputEncoding encoding);
// The same with the command found already.
int run_named_command(NamedCommand &found, const std::u16string &name, PathList paths,
                      OutputEncoding encoding);
// The same run over the path arguments, or without any over the lines of
// standard input, taken as they come: each batch of paths is made absolute,
// read and placed, and its items written and let go, while the next batches
// are read, so that neither the paths nor their items nor the text are held
// whole. For a command that writes its items as they are placed
// (PelorinCommand::writes_items_as_placed); the text, the messages and the
// exit code are those of the run one step after another.
int run_named_command_as_read(NamedCommand &found, const std::vector<std::u16string> &arguments,
                              OutputEncoding encoding);
