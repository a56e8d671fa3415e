// A client of the window's request listener, as the extension writes to it:
// one connection, one message, then the connection closes.
#pragma once

#include <QStringList>

#include <atomic>
#include <string>
#include <string_view>
#include <thread>

namespace request_client {

// False when the listener could not be reached or took not all the bytes.
bool send(std::string_view message);
// The message the extension sends for these paths and that menu row.
std::string request(const QStringList &paths, int command_index);

// Sends `count` requests from a thread of its own while the test runs the
// window's event loop: the i-th names the first 1 + i % n of the n files, the
// last all of them. Each is retried while the listener serves another client,
// as the extension does.
class Burst {
public:
  Burst(const QStringList &files, int count);
  // Joins, so that a failed wait ends the test instead of the program.
  ~Burst();
  Burst(const Burst &) = delete;
  Burst &operator=(const Burst &) = delete;

  bool done() const { return sent_.load() == count_; }
  void join();

private:
  const int count_;
  std::atomic<int> sent_{0};
  std::thread thread_;
};

} // namespace request_client
