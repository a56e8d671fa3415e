// PelorinCL: options, paths, output and the two command modes of the
// console program, kept apart from the entry point so tests can reach them.
#pragma once

#include "core/path_list.h"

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

// Appends each non-empty line of standard input (one trailing CR removed). A
// NUL ends a line's path (the rest of that line is dropped, as the system's
// wide-text calls would); a line longer than any path is skipped with a
// warning, and never held whole.
void read_paths_from_stdin(PathList &paths);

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
// remembered; see output_failed().
void write_output(std::u16string_view text, OutputEncoding encoding);

// True once any write to standard output has failed.
bool output_failed();

// Writes a narrow message to standard error.
void write_error(std::string_view message);

// The two command modes report their own "not found" and "no items" errors;
// any other failure escapes as an exception for run_command_line to report.

// -l: the names of the stored text commands, one a line.
int list_commands(OutputEncoding encoding);

// -c: the text of the stored text command `name` over `paths`. Meant to run
// once per process: the items it places are left for the process's end to
// free.
int run_named_command(const std::u16string &name, PathList paths, OutputEncoding encoding);
