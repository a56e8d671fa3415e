// Runs a program as a child process with given arguments, standard input and
// environment, and collects what it wrote and its exit code.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace cl_test {

enum class StdoutMode {
  Capture,
  // A pipe whose reading end is closed before the child starts, so every
  // write to standard output fails.
  ClosedPipe,
  // Read up to the first line feed, then the reading end is closed, as
  // `| head -1` does.
  FirstLineThenClosed,
  // Standard output and standard error are one pipe, as with 2>&1: out
  // holds both, err nothing.
  SharedWithStderr,
};

struct ChildRequest {
  std::filesystem::path program;
  // Arguments after the program name, as the program should receive them.
  std::vector<std::u16string> args;
  std::string input;
  // Written after input one at a time, each after a pause, so that the child
  // finds its standard input empty in between.
  std::vector<std::string> input_pieces;
  // Written again and again after the rest, until the child stops reading.
  std::string endless_input;
  // Standard input opened non-blocking (reads find it empty instead of
  // waiting).
  bool nonblocking_input = false;
  // Standard input is this file opened for writing only, so that reading it
  // fails.
  std::filesystem::path write_only_input;
  // Empty: the caller's working directory.
  std::filesystem::path working_directory;
  // Added to (or replacing in) the caller's environment.
  std::vector<std::pair<std::string, std::string>> environment;
  StdoutMode stdout_mode = StdoutMode::Capture;
  // A safety net for a child that would never end: it is killed after this
  // and the result says so.
  std::chrono::seconds time_limit{120};
};

struct ChildResult {
  int exit_code = -1;
  bool killed = false; // at the time limit
  std::string out;
  std::string err;
};

// Throws std::runtime_error when the child cannot be started.
ChildResult run_child(const ChildRequest &request);

} // namespace cl_test
