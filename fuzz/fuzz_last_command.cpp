// The last-run command file: any content gives a command or none without
// failing, and a command read from it is written and read back the same,
// also one whose file held settings it keeps only while they are used.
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
  const std::shared_ptr<PelorinCommand> command = PelorinController::load_last_command();
  if (!command) return 0;
  const std::string written = boost::json::serialize(command->to_json());
  write_file(file, written.data(), written.size());
  const std::shared_ptr<PelorinCommand> again = PelorinController::load_last_command();
  if (!again) {
    std::fprintf(stderr, "what the window wrote does not read:\n%s\n", written.c_str());
    std::abort();
  }
  if (!command->equals(*again)) {
    std::fprintf(stderr, "the command does not read back:\n%s\n", written.c_str());
    std::abort();
  }
  check_stable(command->to_json(), again->to_json());
  return 0;
}
