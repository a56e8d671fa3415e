// The process-wide configuration: the application folder and where each data file lies.
#pragma once

#include <memory>
#include <string>

class NVConfig {
public:
  enum PathKind : int {
    // The machine-wide stored-commands file (the defaults).
    DefaultCommands = 0,
    // The per-user stored-commands file; any value outside the table means this.
    UserCommands = 1,
    DefaultPresets = 2,
    Gallery = 3,
  };

  // Keeps the folder, with one backslash appended when it does not end in one.
  explicit NVConfig(std::u16string app_folder);
  virtual ~NVConfig();
  NVConfig(const NVConfig &) = delete;
  NVConfig &operator=(const NVConfig &) = delete;

  // The full path of a data file.
  virtual void get_path(std::u16string &path, PathKind kind) const = 0;
  // The same, as a result.
  std::u16string path_of(PathKind kind) const;

  const std::u16string &app_folder() const { return app_folder_; }
  // The application folder followed by the file name.
  std::u16string app_file_path(const std::u16string &file_name) const {
    return app_folder_ + file_name;
  }

  // The installed configuration; throws std::runtime_error when none is.
  static NVConfig &global();
  // Installs the configuration, destroying the previous one.
  static void set_global(std::unique_ptr<NVConfig> config);

private:
  std::u16string app_folder_;
};

// The configuration of the installed programs: the user's and the machine's
// known folders, and the application folder for the shipped data files.
class NVConfigLive final : public NVConfig {
public:
  using NVConfig::NVConfig;
  void get_path(std::u16string &path, PathKind kind) const override;
  static void install(std::u16string app_folder);
};

// A configuration with folders of the test's choice, so that tests never touch
// the user's own files. An empty machine folder means that there is no
// machine-wide copy (the application folder's file is used instead).
class NVConfigTest final : public NVConfig {
public:
  NVConfigTest(std::u16string app_folder, std::u16string user_folder,
               std::u16string machine_folder = {});
  void get_path(std::u16string &path, PathKind kind) const override;
  static void install(std::u16string app_folder, std::u16string user_folder,
                      std::u16string machine_folder = {});

private:
  std::u16string user_folder_;
  std::u16string machine_folder_;
};

// The stored-commands file name, the same in every folder.
inline constexpr char16_t stored_commands_file_name[] = u"PLCmds.json";

// The per-user data folder (roaming application data, "Norvale\Pelorin\"),
// ending with a backslash; not created here. Throws "SHGetKnownFolderPath()
// failed" when the system cannot give it.
std::u16string user_data_folder();

// The configuration window's last-run command file, beside the per-user
// stored-commands file of the installed configuration.
std::u16string last_command_path();

// Creates the folder that holds the file and every missing folder above it.
// Throws std::filesystem::filesystem_error naming "create_directories".
void create_parent_folders(const std::u16string &file_path);

// The folder of a module's file, ending with a backslash; a null module means
// the program file of the process.
std::u16string module_folder(void *module = nullptr);
