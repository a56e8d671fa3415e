// The system's property store as a shell-property backend, and the COM
// apartment that its callers need.
#pragma once

class ShellPropertyBackend;

namespace platform {

// The Windows property system; null where there is none to use (natively,
// and under Wine, whose property functions are stubs that abort the process).
ShellPropertyBackend *system_property_backend();

// Initialises COM (single-threaded apartment) on the calling thread for the
// scope, unless the thread already has it. A no-op natively.
class ComApartment {
public:
  ComApartment();
  ~ComApartment();
  ComApartment(const ComApartment &) = delete;
  ComApartment &operator=(const ComApartment &) = delete;

private:
  // Used on Windows only; the stand-in has nothing to undo.
  [[maybe_unused]] bool initialised_ = false;
};

} // namespace platform
