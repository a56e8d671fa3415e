// Configuration store: installing, data-file locations and the path helpers.
#include "commands/nv_config.h"

#include "core/tests/test_support.h"

#include "commands/platform/file_access.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// The installed configuration is global to the process. Clearing it after each test keeps one
// test's folders from reaching the next.
class NVConfigTestFixture : public ::testing::Test {
protected:
  void TearDown() override { NVConfig::set_global(nullptr); }
};

TEST_F(NVConfigTestFixture, GlobalNeedsAnInstalledConfiguration) {
  // Cleared here as well, because a test outside this fixture may have left a configuration
  // installed.
  NVConfig::set_global(nullptr);
  try {
    NVConfig::global();
    ADD_FAILURE();
  } catch (const std::runtime_error &error) {
    EXPECT_STREQ(error.what(), "NVConfig::set_global() has not been called, call "
                               "NVConfigLive::install() or NVConfigTest::install()");
  }
  EXPECT_THROW(last_command_path(), std::runtime_error);
  // A second install replaces the first without an error.
  NVConfigLive::install(u"C:\\First");
  NVConfigLive::install(u"C:\\Second");
  EXPECT_EQ(NVConfig::global().app_folder(), u"C:\\Second\\");
}

// Only a backslash counts as a closing separator, so "C:/Apps/Tool/" still gets one added. An
// empty folder stays empty, which turns the file paths into bare names such as "PLGallery.json".
TEST_F(NVConfigTestFixture, ApplicationFolderGetsOneBackslash) {
  const struct {
    const char16_t *folder;
    const char16_t *expected;
  } cases[] = {
      {u"C:\\Apps\\Tool", u"C:\\Apps\\Tool\\"},
      {u"C:\\Apps\\Tool\\", u"C:\\Apps\\Tool\\"},
      {u"C:/Apps/Tool/", u"C:/Apps/Tool/\\"},
      {u"", u""},
  };
  for (const auto &c : cases) {
    NVConfigLive::install(c.folder);
    EXPECT_EQ(NVConfig::global().app_folder(), c.expected);
    EXPECT_EQ(NVConfig::global().path_of(NVConfig::Gallery),
              std::u16string(c.expected) + u"PLGallery.json");
    EXPECT_EQ(NVConfig::global().app_file_path(u"PelorinConfigure.exe"),
              std::u16string(c.expected) + u"PelorinConfigure.exe");
  }
}

TEST_F(NVConfigTestFixture, TestConfigurationAnswersFromItsFolders) {
  test_support::TempFolder temp;
  const std::u16string app = temp.windows_path(u"app");
  const std::u16string user = temp.windows_path(u"user");
  const std::u16string machine = temp.windows_path(u"machine");
  NVConfigTest::install(app, user, machine);
  const NVConfig &config = NVConfig::global();
  EXPECT_EQ(config.path_of(NVConfig::DefaultCommands), app + u"\\PLCmds.json")
      << "the machine copy is missing, and so is the application's: the reader reports it";
  // The same configuration object now gives another answer, so the machine file is looked for at
  // each call and not once at install time.
  temp.write_file(u"machine/PLCmds.json", "{}");
  EXPECT_EQ(config.path_of(NVConfig::DefaultCommands), machine + u"\\PLCmds.json");
  EXPECT_EQ(config.path_of(NVConfig::UserCommands), user + u"\\PLCmds.json");
  // A kind outside the enumeration falls back to the user's commands file.
  EXPECT_EQ(config.path_of(static_cast<NVConfig::PathKind>(7)), user + u"\\PLCmds.json");
  EXPECT_EQ(config.path_of(NVConfig::DefaultPresets), app + u"\\PLDefaultPresets.json");
  EXPECT_EQ(last_command_path(), user + u"\\LastCmd.json");
}

TEST_F(NVConfigTestFixture, LiveConfigurationUsesTheKnownFolders) {
  NVConfigLive::install(u"C:\\Apps\\Tool");
  const std::u16string user = user_data_folder();
  const std::u16string tail = u"\\Norvale\\Pelorin\\";
  // The front of the path depends on the account, so only the tail is compared. The size test
  // comes first because the subtraction would wrap around on a shorter string.
  EXPECT_TRUE(user.size() > tail.size() && user.substr(user.size() - tail.size()) == tail);
  EXPECT_EQ(NVConfig::global().path_of(NVConfig::UserCommands), user + u"PLCmds.json");
  EXPECT_EQ(last_command_path(), user + u"LastCmd.json");
  const std::u16string machine = NVConfig::global().path_of(NVConfig::DefaultCommands);
  // Which path is right depends on whether this computer has a machine-wide commands file, so
  // either is accepted.
  EXPECT_TRUE(machine == u"C:\\Apps\\Tool\\PLCmds.json" ||
              machine.find(u"\\Norvale Software\\Pelorin\\PLCmds.json") != std::u16string::npos);
}

#ifdef _WIN32
// A redirected roaming folder whose registry value has forward slashes (which
// Windows takes) still gives a folder the long-path file calls can use: the
// stored commands are found there and written there.
TEST(UserDataFolder, ARedirectedRoamingFolderWithForwardSlashesGivesBackslashes) {
  test_support::TempFolder temp;
  const std::filesystem::path roaming = temp.path() / "Roaming";
  std::filesystem::create_directories(roaming);
  std::wstring value = roaming.wstring();
  std::replace(value.begin(), value.end(), L'\\', L'/');
  // The process id keeps test runs going on at the same time from sharing a key.
  const std::wstring name =
      L"Software\\PelorinNVConfigTest-" + std::to_wstring(GetCurrentProcessId());
  HKEY user = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &user, nullptr),
            ERROR_SUCCESS);
  HKEY folders = nullptr;
  RegCreateKeyExW(user,
                  L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders", 0,
                  nullptr, 0, KEY_ALL_ACCESS, nullptr, &folders, nullptr);
  // The registry wants the size in bytes with the closing null counted, hence the + 1 and the
  // factor.
  RegSetValueExW(folders, L"AppData", 0, REG_EXPAND_SZ,
                 reinterpret_cast<const BYTE *>(value.c_str()),
                 static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(folders);
  // From here on HKEY_CURRENT_USER means the test's key for this process, so the keys above had to
  // be created under their full path first.
  RegOverridePredefKey(HKEY_CURRENT_USER, user);
  // The user's own key is back however the test ends.
  const struct Restore {
    HKEY user;
    const std::wstring &name;
    // The order matters: the override is lifted first, since otherwise the delete would look for
    // the name inside the redirected key. The name is held by reference and must be declared
    // before this object.
    ~Restore() {
      RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
      RegCloseKey(user);
      RegDeleteTreeW(HKEY_CURRENT_USER, name.c_str());
      NVConfig::set_global(nullptr);
    }
  } restore{user, name};

  const std::u16string folder = user_data_folder();
  NVConfigLive::install(u"C:\\Apps\\Tool");
  const std::u16string file = NVConfig::global().path_of(NVConfig::UserCommands);
  // Only the roaming folder exists so far; the two folders below it are made here, before the file
  // is written.
  create_parent_folders(file);
  bool existed = false;
  const bool written = platform::write_new_file(file, "{}", existed);

  EXPECT_EQ(folder, temp.windows_path(u"Roaming") + u"\\Norvale\\Pelorin\\");
  EXPECT_TRUE(written);
  // Looked up through the original path, which shows that the file landed in the real folder
  // behind the forward-slash value.
  EXPECT_TRUE(std::filesystem::exists(roaming / "Norvale" / "Pelorin" / "PLCmds.json"));
}
#endif

TEST(UserDataFolder, StandInFollowsTheXdgConfigurationFolder) {
#if defined(_WIN32)
  GTEST_SKIP() << "the windows build asks the shell for the roaming application data folder";
#else
  test_support::TempFolder temp;
  const char *old = std::getenv("XDG_CONFIG_HOME");
  // Copied before the first setenv, which may invalidate the pointer from getenv. After that the
  // pointer only tells whether the variable was set.
  const std::string saved = old ? old : "";
  setenv("XDG_CONFIG_HOME", temp.path().string().c_str(), 1);
  EXPECT_EQ(user_data_folder(), temp.windows_path() + u"\\Norvale\\Pelorin\\");
  // A relative value is ignored and the folder falls back to .config under the home folder. That
  // can be checked only when HOME holds an absolute path.
  setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
  const char *home = std::getenv("HOME");
  if (home && home[0] == '/') {
    EXPECT_EQ(user_data_folder(),
              test_support::windows_path(std::filesystem::path(home) / ".config") +
                  u"\\Norvale\\Pelorin\\");
  }
  // An unset variable is removed again and not left behind as an empty one.
  if (old)
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
#endif
}

TEST(CreateParentFolders, CreatesTheWholeChain) {
  test_support::TempFolder temp;
  const std::u16string file = temp.windows_path(u"a/b/c/PLCmds.json");
  create_parent_folders(file);
  EXPECT_TRUE(std::filesystem::is_directory(temp.path() / "a" / "b" / "c"));
  create_parent_folders(file); // existing folders are fine
  // Several backslashes before the file name are taken as one separator.
  create_parent_folders(temp.windows_path(u"a/b/c") + u"\\\\\\x.json");
  create_parent_folders(u"no-folder.json"); // nothing to create
  temp.write_file(u"blocker", "x");
  // A regular file stands where a folder is needed, so the chain cannot be made and the error
  // reaches the caller.
  EXPECT_THROW(create_parent_folders(temp.windows_path(u"blocker/sub/x.json")),
               std::filesystem::filesystem_error);
}

TEST(ModuleFolder, IsTheFolderOfTheRunningProgram) {
  const std::u16string folder = module_folder();
  // Must stop the test here, because back() on an empty string is undefined.
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), u'\\');
  EXPECT_EQ(folder, test_support::windows_path(test_support::binary_folder()) + u"\\");
}

} // namespace
