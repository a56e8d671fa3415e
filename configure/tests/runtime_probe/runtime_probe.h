// A module of the tests' own that shares C++ objects and exceptions with the
// program that loads it, as Qt's DLLs share them with the window: what it
// throws, allocates and makes must be caught, freed and recognised there,
// which holds only where both take one C++ runtime.
#pragma once

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>

#if defined(_WIN32)
#if defined(PELORIN_RUNTIME_PROBE_BUILDING)
#define PELORIN_RUNTIME_PROBE_API __declspec(dllexport)
#else
#define PELORIN_RUNTIME_PROBE_API __declspec(dllimport)
#endif
#else
#define PELORIN_RUNTIME_PROBE_API __attribute__((visibility("default")))
#endif

namespace runtime_probe {

class PELORIN_RUNTIME_PROBE_API Shape {
public:
  virtual ~Shape();
  virtual int corners() const = 0;
};

class PELORIN_RUNTIME_PROBE_API Square final : public Shape {
public:
  int corners() const override;
};

// An error of the module's own kind, derived from the library's.
class PELORIN_RUNTIME_PROBE_API ProbeError : public std::runtime_error {
public:
  explicit ProbeError(const std::string &what);
  ~ProbeError() override;
};

// A Square, made and allocated in the module.
PELORIN_RUNTIME_PROBE_API std::unique_ptr<Shape> make_square();
// Throws std::runtime_error with the text.
PELORIN_RUNTIME_PROBE_API void throw_runtime_error(const std::string &what);
// Throws ProbeError with the text.
PELORIN_RUNTIME_PROBE_API void throw_probe_error(const std::string &what);
// Reads past the end of a vector with at(): the library throws std::out_of_range.
PELORIN_RUNTIME_PROBE_API int read_past_the_end();
// A text of `size` characters, allocated in the module and freed by the caller.
PELORIN_RUNTIME_PROBE_API std::u16string make_text(std::size_t size);
// The module's own type information for std::u16string.
PELORIN_RUNTIME_PROBE_API const std::type_info &type_of_text();

} // namespace runtime_probe
