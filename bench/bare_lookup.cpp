// The least work behind paths given on standard input, for PelorinCL's given
// paths to be measured against: standard input read into one buffer, one
// statx per line on every processor the process may run on, and the lines
// whose entries exist written back in their order.
//   bare-lookup < PATHS > EXISTING
// A line ends at a line feed; a carriage return before it is dropped, as
// PelorinCL drops it, and empty lines are skipped.
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string read_all(int fd) {
  std::string buffer;
  std::size_t used = 0;
  for (;;) {
    if (buffer.size() - used < (1 << 16))
      buffer.resize(std::max<std::size_t>(1 << 20, 2 * buffer.size()));
    const ssize_t got = read(fd, buffer.data() + used, buffer.size() - used);
    if (got <= 0) break;
    used += static_cast<std::size_t>(got);
  }
  buffer.resize(used);
  return buffer;
}

unsigned processors() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return std::max(1u, std::thread::hardware_concurrency());
}

bool write_all(int fd, const char *data, std::size_t size) {
  while (size > 0) {
    const ssize_t put = write(fd, data, size);
    if (put <= 0) return false;
    data += put;
    size -= static_cast<std::size_t>(put);
  }
  return true;
}

} // namespace

int main() {
  std::string input = read_all(0);
  // Each line is ended in place by a NUL, so that statx takes it as it lies.
  std::vector<std::size_t> starts;
  for (std::size_t start = 0; start < input.size();) {
    std::size_t end = input.find('\n', start);
    if (end == std::string::npos) {
      input.push_back('\n');
      end = input.size() - 1;
    }
    std::size_t last = end;
    if (last > start && input[last - 1] == '\r') --last;
    input[last] = '\0';
    if (last > start) starts.push_back(start);
    start = end + 1;
  }

  std::vector<unsigned char> exists(starts.size());
  std::atomic<std::size_t> next{0};
  constexpr std::size_t block = 256;
  const auto look_up = [&] {
    struct statx data;
    for (;;) {
      const std::size_t first = next.fetch_add(block, std::memory_order_relaxed);
      if (first >= starts.size()) return;
      const std::size_t last = std::min(starts.size(), first + block);
      for (std::size_t i = first; i < last; ++i)
        exists[i] =
            statx(AT_FDCWD, input.data() + starts[i], AT_STATX_SYNC_AS_STAT,
                  STATX_TYPE | STATX_SIZE | STATX_MTIME | STATX_ATIME | STATX_BTIME, &data) == 0;
    }
  };
  const unsigned count = std::min<std::size_t>(processors(), (starts.size() + block - 1) / block);
  std::vector<std::thread> threads;
  for (unsigned i = 1; i < count; ++i)
    threads.emplace_back(look_up);
  look_up();
  for (auto &thread : threads)
    thread.join();

  // The lines that exist, back in place end to end, written at once.
  std::size_t out = 0;
  for (std::size_t i = 0; i < starts.size(); ++i) {
    if (!exists[i]) continue;
    const std::size_t length = std::strlen(input.data() + starts[i]);
    std::memmove(input.data() + out, input.data() + starts[i], length);
    out += length;
    input[out++] = '\n';
  }
  return write_all(1, input.data(), out) ? 0 : 1;
}
