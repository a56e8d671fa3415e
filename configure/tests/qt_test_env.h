// What the window's test main sets up, for the tests to use.
#pragma once

#include <filesystem>

namespace qt_test_env {

// The run's temporary folder; XDG_CONFIG_HOME, XDG_RUNTIME_DIR and the others
// point into it.
const std::filesystem::path &folder();
std::filesystem::path config_folder();
// The per-user stored-commands file of the installed configuration.
std::filesystem::path user_commands_file();
// Removes the user's settings and files (stored commands, last-run command,
// the window's QSettings).
void clear_user_files();

} // namespace qt_test_env
