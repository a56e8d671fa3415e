// The main() of the window's tests: a QApplication with the user's settings,
// stored commands and request socket in a temporary folder of the run, and a
// non-English locale for the process. Natively the application runs on the
// offscreen platform (or the one PELORIN_TEST_PLATFORM names) with every XDG
// folder in that folder. In the windows
// build it runs on the real windows platform (under Wine, on its virtual
// display), with HKEY_CURRENT_USER replaced for the process by a key of the
// run, whose shell folders put the roaming application data (the stored
// commands, the last-run command) in the run's folder and which holds the
// window's QSettings; the key goes when the run ends.
#include "configure/tests/qt_test_env.h"
#include "configure/tests/user_key.h"

#include "commands/nv_config.h"
#include "configure/app/configure_app.h"
#include "configure/app/settings_names.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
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
#ifdef _WIN32
  // Natively the settings file went with the folder; the registry keeps them.
  QSettings settings;
  settings.clear();
  settings.sync();
#endif
}

} // namespace qt_test_env

int main(int argc, char **argv) {
  QTemporaryDir temporary(QDir::tempPath() + QStringLiteral("/pelorin-configure-test-XXXXXX"));
  if (!temporary.isValid()) return 2;
  // Qt's temporary path has forward slashes on Windows too: the registry gets the
  // folder in the form the system itself keeps it.
  run_folder = std::filesystem::path(temporary.path().toStdU16String()).make_preferred();
  for (const char *name : {"config", "data", "cache", "runtime"})
    std::filesystem::create_directories(run_folder / name);
  std::filesystem::permissions(run_folder / "runtime", std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::replace);
  set_env("XDG_CONFIG_HOME", run_folder / "config");
  set_env("XDG_DATA_HOME", run_folder / "data");
  set_env("XDG_CACHE_HOME", run_folder / "cache");
  set_env("XDG_RUNTIME_DIR", run_folder / "runtime");
#ifdef _WIN32
  const TestUserKey user_key(qt_test_env::config_folder());
  if (!user_key.ok()) return 2;
#else
  // A test that needs what only a display server has (the X11 selection) is
  // run a second time on a virtual display, with the platform named here.
  const QByteArray platform = qgetenv("PELORIN_TEST_PLATFORM");
  qputenv("QT_QPA_PLATFORM", platform.isEmpty() ? QByteArray("offscreen") : platform);
#endif
  // QApplication takes the process locale from the environment: the core's
  // texts must come out the same under a locale with other separators.
  qputenv("LC_ALL", "de_DE.UTF-8");
  qputenv("LANG", "de_DE.UTF-8");

  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  // The program's names, as its start gives them: without an organisation the
  // registry settings of Windows keep nothing at all.
  QCoreApplication::setOrganizationName(settings_names::organization);
  QCoreApplication::setOrganizationDomain(settings_names::organization_domain);
  QCoreApplication::setApplicationName(settings_names::application);
  init_configure_resources();
  NVConfigLive::install(module_folder());
#ifdef _WIN32
  // The display's pointer starts in its middle, where a test's window may
  // open and light up whatever is under it: it waits in a corner instead.
  if (const QScreen *screen = QGuiApplication::primaryScreen())
    QCursor::setPos(screen->geometry().bottomRight());
#endif

  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
