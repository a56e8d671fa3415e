/*
 * Compiles the bodies into the module itself, so that the objects, exceptions and type information
 * callers receive originate on its side.
 */
#include "configure/tests/runtime_probe/runtime_probe.h"

#include <vector>

namespace runtime_probe {

Shape::~Shape() = default;

int Square::corners() const {
  return 4;
}

ProbeError::ProbeError(const std::string &what) : std::runtime_error(what) {}
ProbeError::~ProbeError() = default;

std::unique_ptr<Shape> make_square() {
  return std::make_unique<Square>();
}

void throw_runtime_error(const std::string &what) {
  throw std::runtime_error(what);
}

void throw_probe_error(const std::string &what) {
  throw ProbeError(what);
}

int read_past_the_end() {
  const std::vector<int> values(3, 7);
  // volatile keeps the compiler from assuming the index is 3, the size of the vector, so at()
  // checks it at run time.
  volatile std::size_t index = values.size();
  return values.at(index);
}

std::u16string make_text(std::size_t size) {
  return std::u16string(size, u'p');
}

const std::type_info &type_of_text() {
  return typeid(std::u16string);
}

} // namespace runtime_probe
