// Natively there is no Wine underneath.
#include "core/platform/wine.h"

namespace platform {

bool running_under_wine() {
  return false;
}

} // namespace platform
