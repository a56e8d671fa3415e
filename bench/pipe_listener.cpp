// Times requests through the configuration program's listener: pipe-listener [RUNS]
// For a request of 10,000 paths and one at the size limit, the time from the
// client's connect to the whole message in the handler (median and slowest of
// RUNS, default 20). Build it against a build's core library, natively
//   g++ -std=c++20 -O2 -I. bench/pipe_listener.cpp BUILD/core/libpelorin_core.a
//       -pthread -o pipe-listener
// and for Windows (run it with scripts/wine-run)
//   x86_64-w64-mingw32-g++-posix -std=c++20 -O2 -I. -DUNICODE -D_UNICODE -static
//       bench/pipe_listener.cpp BUILD/core/libpelorin_core.a -ladvapi32
//       -o pipe-listener.exe
#include "core/platform/named_pipe_server.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#ifdef _WIN32
#include "core/platform/win32_handle.h"
#else
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;

class TimingServer : public platform::NamedPipeServer {
public:
  ~TimingServer() { stop(); }
  // Waits for the next message and gives its size and arrival time.
  std::pair<std::size_t, Clock::time_point> next() {
    std::unique_lock lock(mutex_);
    arrived_.wait(lock, [&] { return ready_; });
    ready_ = false;
    return {size_, at_};
  }

protected:
  const char *pipe_name() const override { return "pelorin-pipe-listener-bench"; }
  void handle_message(const std::vector<char> &message) override {
    const auto now = Clock::now();
    std::lock_guard lock(mutex_);
    size_ = message.size();
    at_ = now;
    ready_ = true;
    arrived_.notify_all();
  }

private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  bool ready_ = false;
  std::size_t size_ = 0;
  Clock::time_point at_;
};

bool send_request(const std::string &message) {
#ifdef _WIN32
  platform::UniqueHandle pipe;
  for (;;) {
    pipe = platform::own_file_handle(CreateFileW(L"\\\\.\\pipe\\pelorin-pipe-listener-bench",
                                                 GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0,
                                                 nullptr));
    if (pipe || GetLastError() != ERROR_PIPE_BUSY) break;
    WaitNamedPipeW(L"\\\\.\\pipe\\pelorin-pipe-listener-bench", 1000);
  }
  if (!pipe) return false;
  DWORD written = 0;
  return WriteFile(pipe.get(), message.data(), static_cast<DWORD>(message.size()), &written,
                   nullptr) &&
         written == message.size();
#else
  const char *runtime = std::getenv("XDG_RUNTIME_DIR");
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof(address.sun_path), "%s/pelorin-pipe-listener-bench",
                runtime != nullptr ? runtime : "");
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  bool ok = ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0;
  for (std::size_t sent = 0; ok && sent < message.size();) {
    const ssize_t count = ::send(fd, message.data() + sent, message.size() - sent, MSG_NOSIGNAL);
    ok = count > 0;
    sent += ok ? static_cast<std::size_t>(count) : 0;
  }
  ::close(fd);
  return ok;
#endif
}

// {"paths":["C:\\Users\\me\\Documents\\file 00001.txt",...],"commandIndex":-1}
std::string request_of(std::size_t paths) {
  std::string text = "{\"paths\":[";
  for (std::size_t i = 0; i < paths; ++i) {
    char path[80];
    std::snprintf(path, sizeof(path), "%s\"C:\\\\Users\\\\me\\\\Documents\\\\file %05zu.txt\"",
                  i == 0 ? "" : ",", i);
    text += path;
  }
  return text + "],\"commandIndex\":-1}";
}

} // namespace

int main(int argc, char **argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  TimingServer server;
  server.start();
  if (!server.is_listening()) {
    std::fprintf(stderr, "the listener did not start\n");
    return 1;
  }
  struct Case {
    const char *name;
    std::string message;
  };
  const Case cases[] = {
      {"10,000 paths", request_of(10000)},
      {"at the limit", std::string(platform::NamedPipeServer::max_message_size, 'x')},
  };
  for (const auto &c : cases) {
    std::vector<double> ms;
    for (int run = 0; run < runs; ++run) {
      const auto start = Clock::now();
      if (!send_request(c.message)) {
        std::fprintf(stderr, "%s: the request was refused\n", c.name);
        return 1;
      }
      const auto [size, at] = server.next();
      if (size != c.message.size()) {
        std::fprintf(stderr, "%s: %zu of %zu bytes arrived\n", c.name, size, c.message.size());
        return 1;
      }
      ms.push_back(std::chrono::duration<double, std::milli>(at - start).count());
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%-13s %9zu bytes: median %7.2f ms, slowest %7.2f ms (%d runs)\n", c.name,
                c.message.size(), ms[ms.size() / 2], ms.back(), runs);
  }
  return 0;
}
