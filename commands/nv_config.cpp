// Configuration store, data-file locations and the small path operations around them.
#include "commands/nv_config.h"

#include "commands/platform/file_access.h"
#include "core/long_path.h"
#include "core/platform/known_folders.h"

#include <stdexcept>

namespace {

// Answers where each data file lies, through one process-wide configuration object. The live and
// the test configuration differ only in how they find the user's and the machine's folder: each
// passes two callables to a shared template, which turns the kind of file into a path. An install
// function has to run before global(), and so before last_command_path(), which goes through it.
// The object sits in a function-local static, so it exists from the first call on, whatever the
// start-up order of other statics.
std::unique_ptr<NVConfig> &global_config() {
  static std::unique_ptr<NVConfig> config;
  return config;
}

// An empty folder stays empty instead of becoming "\", because default_commands_path() reads an
// empty machine folder as "no machine copy".
std::u16string with_trailing_backslash(std::u16string folder) {
  if (!folder.empty() && folder.back() != u'\\') folder.push_back(u'\\');
  return folder;
}

bool is_separator(char16_t c) {
  return c == u'\\' || c == u'/';
}

// The machine copy when it exists, else the application folder's file.
std::u16string default_commands_path(const std::u16string &machine_folder, const NVConfig &config) {
  // Without this test an empty folder would leave the bare file name, which would be looked up in
  // the working folder.
  if (!machine_folder.empty()) {
    std::u16string candidate = machine_folder + stored_commands_file_name;
    if (path_exists(candidate)) return candidate;
  }
  return config.app_file_path(stored_commands_file_name);
}

// The answer of get_path, given how the configuration finds its two folders.
template <typename MachineFolder, typename UserFolder>
std::u16string data_file_path(const NVConfig &config, NVConfig::PathKind kind,
                              const MachineFolder &machine_folder, const UserFolder &user_folder) {
  // Each callable runs inside its own case because the live user_folder() can throw: the gallery
  // path stays available even when the roaming folder cannot be found.
  switch (kind) {
  case NVConfig::DefaultCommands:
    return default_commands_path(machine_folder(), config);
  case NVConfig::DefaultPresets:
    return config.app_file_path(u"PLDefaultPresets.json");
  case NVConfig::Gallery:
    return config.app_file_path(u"PLGallery.json");
  case NVConfig::UserCommands:
  default:
    return user_folder() + stored_commands_file_name;
  }
}

} // namespace

NVConfig::NVConfig(std::u16string app_folder)
    : app_folder_(with_trailing_backslash(std::move(app_folder))) {}

NVConfig::~NVConfig() = default;

std::u16string NVConfig::path_of(PathKind kind) const {
  std::u16string path;
  get_path(path, kind);
  return path;
}

// The reference is good only until the next set_global(), which destroys the object behind it.
NVConfig &NVConfig::global() {
  const auto &config = global_config();
  if (!config)
    throw std::runtime_error("NVConfig::set_global() has not been called, call "
                             "NVConfigLive::install() or NVConfigTest::install()");
  return *config;
}

void NVConfig::set_global(std::unique_ptr<NVConfig> config) {
  global_config() = std::move(config);
}

void NVConfigLive::get_path(std::u16string &path, PathKind kind) const {
  // The known folders are asked only for the kind that needs them.
  const auto machine_folder = [] {
    const auto program_data = platform::known_folder_path(platform::KnownFolder::ProgramData);
    // A missing ProgramData folder is no error: the empty text sends default_commands_path() to
    // the application folder. A missing roaming folder has no such substitute, so
    // user_data_folder() throws.
    return program_data ? *program_data + u"\\Norvale Software\\Pelorin\\" : std::u16string();
  };
  path = data_file_path(*this, kind, machine_folder, [] { return user_data_folder(); });
}

void NVConfigLive::install(std::u16string app_folder) {
  set_global(std::make_unique<NVConfigLive>(std::move(app_folder)));
}

NVConfigTest::NVConfigTest(std::u16string app_folder, std::u16string user_folder,
                           std::u16string machine_folder)
    : NVConfig(std::move(app_folder)),
      user_folder_(with_trailing_backslash(std::move(user_folder))),
      machine_folder_(with_trailing_backslash(std::move(machine_folder))) {}

void NVConfigTest::get_path(std::u16string &path, PathKind kind) const {
  path = data_file_path(
      *this, kind, [this] { return machine_folder_; }, [this] { return user_folder_; });
}

void NVConfigTest::install(std::u16string app_folder, std::u16string user_folder,
                           std::u16string machine_folder) {
  set_global(std::make_unique<NVConfigTest>(std::move(app_folder), std::move(user_folder),
                                            std::move(machine_folder)));
}

std::u16string user_data_folder() {
  const auto roaming = platform::known_folder_path(platform::KnownFolder::RoamingAppData);
  if (!roaming) throw std::runtime_error("SHGetKnownFolderPath() failed");
  return *roaming + u"\\Norvale\\Pelorin\\";
}

std::u16string last_command_path() {
  // Derived from the configured path rather than from user_data_folder(), so that under
  // NVConfigTest this file lands in the test's folder too.
  const std::u16string user_file = NVConfig::global().path_of(NVConfig::UserCommands);
  const auto slash = user_file.find_last_of(u"\\/");
  const std::u16string folder =
      slash == std::u16string::npos ? std::u16string() : user_file.substr(0, slash + 1);
  return folder + u"LastCmd.json";
}

void create_parent_folders(const std::u16string &file_path) {
  const auto last = file_path.find_last_of(u"\\/");
  if (last == std::u16string::npos) return;
  // Steps back over a run of separators: for "C:\a\\b.json" the last one is at 5, end moves to 4
  // and the parent is "C:\a". For "C:\x.json" end stays 2, which leaves "C:" for the drive case
  // below.
  std::size_t end = last;
  while (end > 0 && is_separator(file_path[end - 1]))
    --end;
  std::u16string parent = file_path.substr(0, end);
  if (parent.empty()) {
    parent = file_path.substr(0, last + 1); // the root itself
  } else if (parent.size() == 2 && parent[1] == u':') {
    parent.push_back(u'\\'); // "C:" alone would mean the drive's working folder
  }
  if (parent.empty()) return;
  platform::create_folder_tree(parent);
}

std::u16string module_folder(void *module) {
  std::u16string name = platform::module_file_name(module);
  const auto slash = name.rfind(u'\\');
  if (slash == std::u16string::npos) return name + u"\\";
  return name.substr(0, slash + 1);
}
