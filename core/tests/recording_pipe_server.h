// A request listener for tests: it keeps every message it is handed, and may
// take its time or act on each one first.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "core/platform/named_pipe_server.h"
#include "core/tests/test_support.h"

namespace test_support {

// Final: the base's destructor is protected and not virtual (no listener is
// deleted through it), and tests hold these servers by unique_ptr.
class RecordingPipeServer final : public platform::NamedPipeServer {
public:
  // Far longer than a message should take to arrive, even on a loaded machine.
  static constexpr std::chrono::seconds patience{30};

  explicit RecordingPipeServer(std::string name = unique_pipe_name()) : name_(std::move(name)) {}
  ~RecordingPipeServer() { stop(); }

  // A pipe name no other test program uses.
  static std::string unique_pipe_name() {
    static std::atomic<int> counter{0};
    return "pelorin-pipe-test-" + std::to_string(process_id()) + "-" + std::to_string(++counter);
  }

  const std::string &name() const { return name_; }
  // Runs on the listener thread before the message is kept.
  std::function<void(const std::vector<char> &)> on_message;

  // The messages once there are `count` of them (fewer when the patience ran out).
  std::vector<std::string> wait_for(std::size_t count) {
    std::unique_lock lock(mutex_);
    arrived_.wait_for(lock, patience, [&] { return messages_.size() >= count; });
    return messages_;
  }
  std::vector<std::string> messages() {
    std::lock_guard lock(mutex_);
    return messages_;
  }

protected:
  const char *pipe_name() const override { return name_.c_str(); }
  void handle_message(const std::vector<char> &message) override {
    if (on_message) on_message(message);
    std::lock_guard lock(mutex_);
    messages_.emplace_back(message.begin(), message.end());
    arrived_.notify_all();
  }

private:
  std::string name_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<std::string> messages_;
};

} // namespace test_support
