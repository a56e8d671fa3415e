// What the PelorinCL tests share.
#include "cl/tests/cl_fixture.h"

#include <iomanip>
#include <sstream>
#include <utility>

namespace fs = std::filesystem;

namespace cl_test {

namespace {

#ifdef _WIN32
constexpr const char *program_name = "PelorinCL.exe";
#else
constexpr const char *program_name = "PelorinCL";
#endif

} // namespace

// The raw string keeps both backslashes, so the JSON holds an escaped pair and its reader gets a
// separator of one backslash.
const char *const full_path_parts =
    R"([{"path-type":"full-path","separator-text":"\\","item-type":"path"}])";
const char *const name_parts = R"([{"name-type":"full-name","item-type":"name"}])";

// On Windows each LF gains a CR with no look at the character before it, so callers pass bare LFs:
// "a\r\n" would come out as "a\r\r\n".
std::string text_lines(const std::string &text) {
#ifdef _WIN32
  std::string result;
  for (char c : text) {
    if (c == '\n') result.push_back('\r');
    result.push_back(c);
  }
  return result;
#else
  return text;
#endif
}

std::string usage_text() {
  return text_lines("Usage: PelorinCL [-c <command_name>] [-utf8|-utf16|-utf32|-ansi] [path ...]\n"
                    "       PelorinCL -l\n"
                    "\n"
                    "  -c <command_name>  Use a saved Pelorin command\n"
                    "  -l                 List available command names\n"
                    "  -utf8              Output as UTF-8 (default)\n"
                    "  -utf16             Output as UTF-16\n"
                    "  -utf32             Output as UTF-32\n"
                    "  -ansi              Output as ANSI (current system code page)\n"
                    "  path               One or more file/folder paths (wildcards supported)\n"
                    "\n"
                    "If no paths are specified, paths are read from stdin.\n"
                    "If no -c option is given, outputs just the filename from each path.\n");
}

std::string hex(const std::string &bytes) {
  std::ostringstream out;
  // The cast through unsigned char stops a byte such as 0xE9 from being sign-extended to FFFFFFE9
  // where char is signed. The width lasts for one output only, so it is set again for each byte:
  // 0x0A, 0x00 gives "0A 00".
  for (size_t i = 0; i < bytes.size(); ++i)
    out << (i ? " " : "") << std::hex << std::uppercase << std::setw(2) << std::setfill('0')
        << static_cast<int>(static_cast<unsigned char>(bytes[i]));
  return out.str();
}

// An empty text has no lines, and a final LF adds no empty one, while blank lines inside are kept:
// "a\n\nb\n" gives "a", "", "b".
std::vector<std::string> lines_of(const std::string &text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // A last line without LF runs to the end of the text; start then becomes size + 1, which ends
    // the loop.
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

// The fields are pasted in unescaped, so they must already be valid inside JSON. That is why the
// default separator is a backslash and an "n", which the JSON reader turns into a line feed.
std::string command_json(const CommandJson &command) {
  return R"({"commandType":"Pelorin","name":")" + command.name + R"(","separator":")" +
         command.separator + R"(","endText":")" + command.end_text + R"(","fileParts":)" +
         command.file_parts + "}";
}

std::string builtin_json(const std::string &type, const std::string &name) {
  return R"({"commandType":")" + type + R"(","name":")" + name + R"("})";
}

std::string indented_listing_command() {
  return R"({"commandType":"Pelorin","name":"Listing","separator":"\n","endText":"\n",)"
         R"("fileParts":[{"item-type":"name","name-type":"full-name"}],)"
         R"("folderParts":[{"item-type":"name","name-type":"full-name"},)"
         R"({"item-type":"folder-subfolders","indentText":"  ","startText":"\n","endText":""},)"
         R"({"item-type":"folder-files","indentText":"  ","startText":"\n","endText":""}]})";
}

std::string commands_file(const std::vector<std::string> &menu,
                          const std::vector<std::string> &library) {
  // A comma goes in only once some text is there, so "A", "B" gives "A,B" and an empty list leaves
  // "[]".
  auto join = [](const std::vector<std::string> &items) {
    std::string text;
    for (const auto &item : items)
      text += (text.empty() ? "" : ",") + item;
    return text;
  };
  return R"({"menuCommands":[)" + join(menu) + R"(],"commandsLibrary":[)" + join(library) + "]}";
}

// Shared by all tests of a suite, so what one test writes beside the program is still there for
// the next unless SetUp replaces it.
std::unique_ptr<test_support::TempFolder> PelorinCLTest::app_;
fs::path PelorinCLTest::program_;

void PelorinCLTest::SetUpTestSuite() {
  // A folder of its own, so that the commands file beside the program is the
  // test's and not the build's.
  app_ = std::make_unique<test_support::TempFolder>();
  program_ = app_->path() / program_name;
  fs::copy_file(test_support::binary_folder() / program_name, program_);
}

void PelorinCLTest::TearDownTestSuite() {
  app_.reset();
}

void PelorinCLTest::SetUp() {
  files_ = std::make_unique<test_support::TempFolder>();
  fs::create_directories(files_->path() / "work");
  fs::create_directories(files_->path() / "profile" / "AppData" / "Roaming");
  // The program's folder outlives the single test, so the previous test's commands may still lie
  // there. Before the first test there is no such file, which fs::remove does not treat as an
  // error.
  remove_default_commands();
  write_default_commands(commands_file(
      {command_json({"Full Paths", full_path_parts}), command_json({"Names", name_parts})}, {}));
}

ChildResult PelorinCLTest::run(const std::vector<std::u16string> &args, const std::string &input,
                               StdoutMode mode) const {
  ChildRequest request;
  request.input = input;
  request.stdout_mode = mode;
  // Passing a ChildRequest picks the other overload, which fills in the fields left unset here.
  return run(args, std::move(request));
}

// Program, arguments, working folder and environment are overwritten whatever the caller put
// there; other fields, such as input and stdout_mode, are kept.
ChildResult PelorinCLTest::run(const std::vector<std::u16string> &args,
                               ChildRequest request) const {
  request.program = program_;
  request.args = args;
  request.working_directory = files_->path() / "work";
  // The per-user folder points into the test's own folder, so that no real
  // per-user commands file takes part. (Under Wine it is the build folder's
  // own prefix, which holds none.)
  const fs::path profile = files_->path() / "profile";
  request.environment = {{"XDG_CONFIG_HOME", (profile / "AppData" / "Roaming").string()}};
  return run_child(request);
}

void PelorinCLTest::write_default_commands(const std::string &json) const {
  app_->write_file(u"PLCmds.json", json);
}

void PelorinCLTest::remove_default_commands() const {
  fs::remove(app_->path() / "PLCmds.json");
}

// The part up to "Roaming" must match the folder that run() hands over as XDG_CONFIG_HOME.
void PelorinCLTest::write_user_commands(const std::string &json) const {
  files_->write_file(u"profile/AppData/Roaming/Norvale/Pelorin/PLCmds.json", json);
}

// The "work/" prefix is the child's working folder, so a test can pass either the returned path or
// the same relative name as an argument.
std::u16string PelorinCLTest::make_file(std::u16string_view relative,
                                        std::string_view content) const {
  files_->write_file(u"work/" + std::u16string(relative), content);
  return work_path(relative);
}

std::u16string PelorinCLTest::make_folder(std::u16string_view relative) const {
  files_->make_folder(u"work/" + std::u16string(relative));
  return work_path(relative);
}

std::u16string PelorinCLTest::work_path(std::u16string_view relative) const {
  // An empty path names the working folder itself, without a trailing slash.
  return files_->windows_path(relative.empty() ? std::u16string(u"work")
                                               : u"work/" + std::u16string(relative));
}

} // namespace cl_test
