// What the two request listeners share below NamedPipeServer: the listening
// end that each platform makes, the message buffer with its growing reads and
// its bound, and the time a client gets to send its message.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/platform/named_pipe_server.h"

namespace platform::pipe_detail {

using Deliver = std::function<void(const std::vector<char> &message)>;

// The listening end of one server, made by the platform's implementation.
class PipeEndpoint {
public:
  // Takes the name as the only listener of the user; null (after one
  // NamedPipeServer::log_error line) when another live program holds the name
  // or the end cannot be made.
  static std::unique_ptr<PipeEndpoint> create(const std::string &name);

  virtual ~PipeEndpoint() = default;

  // Serves clients (one at a time on the pipe, side by side on the socket),
  // handing each whole message to `deliver`,
  // until wake() is called or listening fails for good.
  virtual void serve(const Deliver &deliver) = 0;
  // Makes serve() return soon, from any thread: a waiting serve() at once, one
  // that is delivering once the handler returns.
  virtual void wake() = 0;
};

// Writes one line of the listener's log (the debugger output, standard error
// in the stand-in).
void write_log_line(const std::string &line);

// A client that sends nothing for this long is dropped, so that an idle one
// never holds up the pipe's one instance for long; so is one whose whole
// message takes longer than the limit. (A real client writes its message at
// once after connecting.)
inline constexpr std::chrono::milliseconds stall_timeout{1000};
inline constexpr std::chrono::milliseconds message_time_limit{30000};

// The time a connected client has left to send its next bytes.
class ClientClock {
public:
  ClientClock();
  // The client sent something: its stall time starts again.
  void progressed();
  // Milliseconds left before the client counts as stalled, 0 when it does.
  unsigned long remaining_ms() const;

private:
  using Clock = std::chrono::steady_clock;
  Clock::time_point limit_;
  Clock::time_point stall_;
};

// One message as it is read: reads of 8 KiB that double up to
// max_message_size, and never more than max_message_size + 1 bytes in all, so
// that a message too long is told without the rest being held.
class MessageBuffer {
public:
  static constexpr std::size_t first_read_size = 8192;
  static constexpr std::size_t held_limit = NamedPipeServer::max_message_size + 1;

  // Room at the end of the message for the next read; empty once full().
  std::span<char> next_room();
  // Keeps `bytes` of the room last given and grows the next read.
  void commit(std::size_t bytes);
  bool full() const { return filled_ >= held_limit; }
  // The message read so far; the buffer is empty afterwards.
  std::vector<char> take();

private:
  // Zeroed once as it grows, then read into; only the first filled_ bytes hold
  // the message.
  std::vector<char> buffer_;
  std::size_t filled_ = 0;
  std::size_t read_size_ = first_read_size;
};

} // namespace platform::pipe_detail
