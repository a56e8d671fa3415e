// No property system natively: the stand-in backend serves every reader.
#include "core/platform/property_system.h"

namespace platform {

ShellPropertyBackend *system_property_backend() {
  return nullptr;
}

ComApartment::ComApartment() = default;
ComApartment::~ComApartment() = default;

} // namespace platform
