// The last-run command file: any content gives a command or none without
// failing, and a command read from what the window wrote is written and read
// back the same. The first read may hold settings the file keeps only under
// others (a depth limit while folders are not listed, a maximum depth while
// there is no limit), which commands compare even when unused and writing
// leaves out; from the first writing on there are none.
#include "commands/nv_config.h"
#include "commands/pelorin_command.h"
#include "configure/editor/pelorin_controller.h"
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// The file lives in a folder of this run's own, under the temporary folder
// (fuzz/run points that into its build folder: libFuzzer ends without
// running exit handlers, so the folder stays).
const std::filesystem::path &install_user_folder() {
  static const std::filesystem::path folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "pelorin-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    std::u16string windows = u"Z:";
    for (const char c : pattern)
      windows += c == '/' ? u'\\' : static_cast<char16_t>(static_cast<unsigned char>(c));
    NVConfigTest::install(windows + u"\\app", windows);
    return std::filesystem::path(pattern);
  }();
  return folder;
}

void write_file(const std::filesystem::path &path, const char *data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(data, static_cast<std::streamsize>(size));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const std::filesystem::path file = install_user_folder() / "LastCmd.json";
  write_file(file, reinterpret_cast<const char *>(data), size);
  const std::shared_ptr<PelorinCommand> read = PelorinController::load_last_command();
  if (!read) return 0;
  const auto write_and_read = [&](const PelorinCommand &command) {
    const std::string written = boost::json::serialize(command.to_json());
    write_file(file, written.data(), written.size());
    const std::shared_ptr<PelorinCommand> back = PelorinController::load_last_command();
    if (!back) {
      std::fprintf(stderr, "what the window wrote does not read:\n%s\n", written.c_str());
      std::abort();
    }
    return back;
  };
  const std::shared_ptr<PelorinCommand> command = write_and_read(*read);
  const std::shared_ptr<PelorinCommand> again = write_and_read(*command);
  if (!command->equals(*again)) {
    std::fprintf(stderr, "the command does not read back:\n%s\n",
                 boost::json::serialize(command->to_json()).c_str());
    std::abort();
  }
  check_stable(read->to_json(), command->to_json());
  check_stable(command->to_json(), again->to_json());
  return 0;
}
