// What the PelorinCL tests share: the program copied into a folder of its
// own beside a stored-commands file of the test's choice, a working folder,
// and a per-user folder that starts empty.
#pragma once

#include "cl/tests/support/child_process.h"
#include "core/tests/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace cl_test {

// What the program writes for a line feed of its UTF-8 output and of its
// messages: CR LF on Windows, LF elsewhere.
std::string text_lines(const std::string &text);

// The usage text as it reaches standard error.
std::string usage_text();

// The bytes as space-separated hexadecimal pairs, for readable failures.
std::string hex(const std::string &bytes);

// The lines of a text, each without its line end (LF or CR LF).
std::vector<std::string> lines_of(const std::string &text);

// A stored text command in the stored-commands file's JSON form.
struct CommandJson {
  std::string name;
  // The JSON array of its file parts.
  std::string file_parts;
  std::string separator = "\\n";
  std::string end_text = "\\n";
};
std::string command_json(const CommandJson &command);
// A built-in entry, such as {"Configure", "More Commands..."}.
std::string builtin_json(const std::string &type, const std::string &name);
// {"menuCommands": [...], "commandsLibrary": [...]} of the given elements.
std::string commands_file(const std::vector<std::string> &menu,
                          const std::vector<std::string> &library);

// "Listing": each item's name, a folder's subfolders and then its files below
// it, indented by two spaces a level.
std::string indented_listing_command();

// Parts of the usual test commands.
extern const char *const full_path_parts;
extern const char *const name_parts;

class PelorinCLTest : public ::testing::Test {
protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;

  // Runs the program in the working folder.
  ChildResult run(const std::vector<std::u16string> &args, const std::string &input = {},
                  StdoutMode mode = StdoutMode::Capture) const;
  // The same with the rest of the request of the caller's choice.
  ChildResult run(const std::vector<std::u16string> &args, ChildRequest request) const;

  // The machine-wide stored-commands file beside the program.
  void write_default_commands(const std::string &json) const;
  void remove_default_commands() const;
  // The user's own stored-commands file.
  void write_user_commands(const std::string &json) const;

  // A file in the working folder; returns its Windows form.
  std::u16string make_file(std::u16string_view relative, std::string_view content = {}) const;
  std::u16string make_folder(std::u16string_view relative) const;
  // The Windows form of a path in the working folder.
  std::u16string work_path(std::u16string_view relative = {}) const;

  static std::unique_ptr<test_support::TempFolder> app_;
  static std::filesystem::path program_;
  std::unique_ptr<test_support::TempFolder> files_;
};

} // namespace cl_test
