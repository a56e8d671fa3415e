// The main() of the window's tests: a QApplication on the offscreen platform,
// with every XDG folder (settings, stored commands, the request socket) in a
// temporary folder of the run, and a non-English locale for the process.
#include "configure/tests/qt_test_env.h"

#include "commands/nv_config.h"
#include "configure/app/configure_app.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <system_error>

namespace {

std::filesystem::path run_folder;

void set_env(const char *name, const std::filesystem::path &value) {
  qputenv(name, QByteArray::fromStdString(value.string()));
}

} // namespace

namespace qt_test_env {

const std::filesystem::path &folder() {
  return run_folder;
}

std::filesystem::path config_folder() {
  return run_folder / "config";
}

std::filesystem::path user_commands_file() {
  return config_folder() / "Norvale" / "Pelorin" / "PLCmds.json";
}

void clear_user_files() {
  std::error_code ec;
  std::filesystem::remove_all(config_folder(), ec);
  std::filesystem::create_directories(config_folder(), ec);
}

} // namespace qt_test_env

int main(int argc, char **argv) {
  QTemporaryDir temporary(QDir::tempPath() + QStringLiteral("/pelorin-configure-test-XXXXXX"));
  if (!temporary.isValid()) return 2;
  run_folder = temporary.path().toStdString();
  for (const char *name : {"config", "data", "cache", "runtime"})
    std::filesystem::create_directories(run_folder / name);
  std::filesystem::permissions(run_folder / "runtime", std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::replace);
  set_env("XDG_CONFIG_HOME", run_folder / "config");
  set_env("XDG_DATA_HOME", run_folder / "data");
  set_env("XDG_CACHE_HOME", run_folder / "cache");
  set_env("XDG_RUNTIME_DIR", run_folder / "runtime");
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // QApplication takes the process locale from the environment: the core's
  // texts must come out the same under a locale with other separators.
  qputenv("LC_ALL", "de_DE.UTF-8");
  qputenv("LANG", "de_DE.UTF-8");

  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  init_configure_resources();
  NVConfigLive::install(module_folder());

  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
