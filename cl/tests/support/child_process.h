// Runs a program as a child process with given arguments, standard input and
// environment, and collects what it wrote and its exit code.
#pragma once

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
};

struct ChildRequest {
  std::filesystem::path program;
  // Arguments after the program name, as the program should receive them.
  std::vector<std::u16string> args;
  std::string input;
  // Empty: the caller's working directory.
  std::filesystem::path working_directory;
  // Added to (or replacing in) the caller's environment.
  std::vector<std::pair<std::string, std::string>> environment;
  StdoutMode stdout_mode = StdoutMode::Capture;
};

struct ChildResult {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// Throws std::runtime_error when the child cannot be started.
ChildResult run_child(const ChildRequest &request);

} // namespace cl_test
