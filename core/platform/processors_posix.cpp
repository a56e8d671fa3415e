// The calling thread's affinity, as the scheduler holds it, and its own
// descriptor table.
#include "core/platform/processors.h"

#include <sched.h>
#include <thread>
#if defined(__aarch64__) && defined(__linux__)
#include <asm/hwcap.h>
#include <sys/auxv.h>
#endif

namespace platform {

unsigned usable_processor_count() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return static_cast<unsigned>(count);
  }
  // More processors than a cpu_set_t holds, or no affinity to ask about.
  const unsigned hardware = std::thread::hardware_concurrency();
  return hardware == 0 ? 1u : hardware;
}

// ThreadSanitizer keeps one record per descriptor number for the whole
// process: the same number open in two tables at once looks to it like a race
// (and trips its own checks), so under it the table stays shared.
#if defined(__SANITIZE_THREAD__)
#define PELORIN_SHARED_DESCRIPTOR_TABLE 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define PELORIN_SHARED_DESCRIPTOR_TABLE 1
#endif
#endif

void use_own_descriptor_table() {
#if defined(__linux__) && defined(CLONE_FILES) && !defined(PELORIN_SHARED_DESCRIPTOR_TABLE)
  // A refusal leaves the shared table: slower, never wrong.
  static_cast<void>(unshare(CLONE_FILES));
#endif
}

bool processor_has_crc32_instructions() {
#if defined(__aarch64__) && defined(__linux__)
  return (getauxval(AT_HWCAP) & HWCAP_CRC32) != 0;
#else
  return false;
#endif
}

} // namespace platform
