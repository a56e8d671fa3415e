// Whether the windows build runs under Wine, where some system services are
// unimplemented stubs.
#pragma once

namespace platform {

// True when ntdll exports wine_get_version; always false natively.
bool running_under_wine();

} // namespace platform
