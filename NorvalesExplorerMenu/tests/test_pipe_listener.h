// A listener on a named pipe of the tests' own, shaped like the configuration
// program's: inbound, message mode, one connection at a time; and selections
// of a chosen request size.
#pragma once

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

#include "NorvalesExplorerMenu/pipe_client.h"
#include "core/platform/win32_handle.h"

namespace test_pipe {

inline std::wstring full_name(const std::u16string &name) {
  return L"\\\\.\\pipe\\" + std::wstring(name.begin(), name.end());
}

// A pipe name no other test program uses.
inline std::u16string unique_name() {
  static std::atomic<int> counter{0};
  const std::string id =
      "pelorin-test-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter);
  return std::u16string(id.begin(), id.end());
}

// The listening end: one instance, inbound, message mode; empty when it cannot be made.
inline platform::UniqueHandle create(const std::u16string &name, DWORD extra_open_mode = 0) {
  return platform::own_file_handle(CreateNamedPipeW(
      full_name(name).c_str(), PIPE_ACCESS_INBOUND | extra_open_mode,
      PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, 1, 0, 1 << 16, 0, nullptr));
}

// Takes `count` messages, one connection each, on a thread of its own.
class Listener {
public:
  Listener(const std::u16string &name, int count)
      : name_(name), pipe_(create(name, FILE_FLAG_FIRST_PIPE_INSTANCE)) {
    thread_ = std::thread([this, count] {
      for (int i = 0; i < count && !stopping_; ++i) {
        // A client that came (and maybe went) before this call still left its message.
        if (!ConnectNamedPipe(pipe_.get(), nullptr) && GetLastError() != ERROR_PIPE_CONNECTED &&
            GetLastError() != ERROR_NO_DATA)
          break;
        std::string message;
        std::vector<char> buffer(1 << 16);
        DWORD read = 0;
        for (;;) {
          const BOOL ok = ReadFile(pipe_.get(), buffer.data(), static_cast<DWORD>(buffer.size()),
                                   &read, nullptr);
          message.append(buffer.data(), read);
          if (ok || GetLastError() != ERROR_MORE_DATA) break;
        }
        if (!stopping_) messages_.push_back(message);
        DisconnectNamedPipe(pipe_.get());
      }
    });
  }
  ~Listener() {
    if (thread_.joinable()) {
      // Unblock a listener still waiting for a client that never came: this
      // client is closed again before the join, or the listener's read would wait on.
      stopping_ = true;
      {
        const platform::UniqueHandle client = platform::own_file_handle(CreateFileW(
            full_name(name_).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
      }
      thread_.join();
    }
  }
  Listener(const Listener &) = delete;
  Listener &operator=(const Listener &) = delete;

  bool created() const { return pipe_ != nullptr; }
  // Waits until the listener has taken all its messages.
  const std::vector<std::string> &messages() {
    if (thread_.joinable()) thread_.join();
    return messages_;
  }

private:
  std::u16string name_;
  platform::UniqueHandle pipe_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
  std::vector<std::string> messages_;
};

// A selection whose request is exactly `size` bytes: long paths, the last one
// cut to fit.
inline std::vector<std::u16string> selection_of_request_size(std::size_t size) {
  // In the request a path takes its quotes, the comma before it and its
  // characters, a backslash twice.
  const auto cost = [](const std::u16string &path, bool first) {
    return path.size() + static_cast<std::size_t>(std::count(path.begin(), path.end(), u'\\')) +
           (first ? 2 : 3);
  };
  std::vector<std::u16string> paths;
  std::size_t now = make_open_request(-1, paths).size();
  const std::u16string folder = u"C:\\Users\\someone\\Pictures\\" + std::u16string(180, u'p');
  for (int i = 0;; ++i) {
    const std::string number = std::to_string(i);
    std::u16string path = folder + u"\\" + std::u16string(number.begin(), number.end()) + u".jpg";
    if (now + cost(path, paths.empty()) + 16 > size) break;
    now += cost(path, paths.empty());
    paths.push_back(std::move(path));
  }
  const std::size_t last = size - now - cost(u"C:\\", paths.empty());
  paths.push_back(u"C:\\" + std::u16string(last, u'x'));
  return paths;
}

} // namespace test_pipe
