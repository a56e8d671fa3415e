// The system's property store as a shell-property backend.
#pragma once

class ShellPropertyBackend;

namespace platform {

// The Windows property system; null where there is none to use (natively,
// and under Wine, whose property functions are stubs that abort the process).
ShellPropertyBackend *system_property_backend();

} // namespace platform
