// The Windows property system as a shell-property backend.
#include "core/platform/property_system.h"

#include "core/platform/wine.h"
#include "core/shell_property.h"

namespace platform {

ShellPropertyBackend *system_property_backend() {
  if (running_under_wine()) return nullptr;
  return nullptr;
}

} // namespace platform
