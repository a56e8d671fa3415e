// The process's affinity mask: the processors of its group it may run on.
#include "core/platform/processors.h"

#include <bit>
#include <thread>
#include <windows.h>

namespace platform {

unsigned usable_processor_count() {
  DWORD_PTR process_mask = 0;
  DWORD_PTR system_mask = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process_mask, &system_mask) && process_mask != 0)
    return static_cast<unsigned>(std::popcount(static_cast<unsigned long long>(process_mask)));
  const unsigned hardware = std::thread::hardware_concurrency();
  return hardware == 0 ? 1u : hardware;
}

// Handles have no per-table lock to escape.
void use_own_descriptor_table() {}

bool processor_has_crc32_instructions() {
#if defined(_M_ARM64) || defined(__aarch64__)
  return IsProcessorFeaturePresent(PF_ARM_V8_CRC32_INSTRUCTIONS_AVAILABLE) != FALSE;
#else
  return false;
#endif
}

} // namespace platform
