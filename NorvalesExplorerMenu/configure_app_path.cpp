// Where the extension finds the configuration program: in the application
// folder of the installed configuration, which the module set-up installs with
// the extension's own folder.
#include "NorvalesExplorerMenu/pipe_client.h"

#include "commands/nv_config.h"

std::u16string default_configure_app_path() {
  return NVConfig::global().app_file_path(configure_app_file_name);
}
