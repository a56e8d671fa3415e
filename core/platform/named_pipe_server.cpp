// The listener's thread and its lifetime, the same for both platforms; the
// listening end itself is the platform's (named_pipe_server_win32.cpp and
// named_pipe_server_posix.cpp).
#include "core/platform/named_pipe_server.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

#include "core/platform/error_text.h"
#include "core/platform/named_pipe_endpoint.h"

namespace platform {

struct NamedPipeServer::Listener {
  std::unique_ptr<pipe_detail::PipeEndpoint> endpoint;
  std::atomic<bool> listening{true};
  std::thread thread;
};

NamedPipeServer::NamedPipeServer() = default;

NamedPipeServer::~NamedPipeServer() {
  stop();
}

void NamedPipeServer::start() {
  if (is_listening()) return;
  stop(); // joins a listener that ended by itself
  // The name is taken here, before start() returns, so that is_listening()
  // already tells whether this program is the one that serves requests.
  auto endpoint = pipe_detail::PipeEndpoint::create(pipe_name());
  if (!endpoint) return;
  listener_ = std::make_unique<Listener>();
  listener_->endpoint = std::move(endpoint);
  Listener &listener = *listener_;
  try {
    listener.thread = std::thread([this, &listener] {
      listener.endpoint->serve([this](const std::vector<char> &message) {
        // A handler's failure costs its one message, never the listener.
        try {
          handle_message(message);
        } catch (...) {
          log_error("handle_message() failed");
        }
      });
      listener.listening = false;
    });
  } catch (...) {
    listener_.reset();
    throw;
  }
}

void NamedPipeServer::stop() {
  if (!listener_) return;
  listener_->endpoint->wake();
  if (listener_->thread.joinable()) {
    // Asked from inside handle_message: the thread ends when the handler
    // returns, and the next stop() from another thread joins it.
    if (listener_->thread.get_id() == std::this_thread::get_id()) return;
    listener_->thread.join();
  }
  listener_.reset();
}

bool NamedPipeServer::is_listening() const {
  return listener_ && listener_->listening;
}

void NamedPipeServer::log_error(const char *text) {
  const std::uint32_t code = last_error_code();
  char hex[9];
  std::snprintf(hex, sizeof(hex), "%08x", static_cast<unsigned>(code));
  pipe_detail::write_log_line("NamedPipeServer error: " + std::string(text) + "; Error=0x" + hex +
                              "\n");
}

namespace pipe_detail {

ClientClock::ClientClock()
    : limit_(Clock::now() + message_time_limit), stall_(Clock::now() + stall_timeout) {}

void ClientClock::progressed() {
  stall_ = Clock::now() + stall_timeout;
}

unsigned long ClientClock::remaining_ms() const {
  const auto left = std::min(limit_, stall_) - Clock::now();
  if (left <= Clock::duration::zero()) return 0;
  // Rounded up, so that a wait never ends just before the time is up.
  return static_cast<unsigned long>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
}

std::span<char> MessageBuffer::next_room() {
  const std::size_t room = std::min(read_size_, held_limit - filled_);
  const std::size_t needed = filled_ + room;
  if (needed > buffer_.size()) {
    // Grown by hand so that a message cut at the limit holds no more than that.
    if (needed > buffer_.capacity())
      buffer_.reserve(std::min(held_limit, std::max(needed, 2 * buffer_.capacity())));
    buffer_.resize(needed);
  }
  return {buffer_.data() + filled_, room};
}

void MessageBuffer::commit(std::size_t bytes) {
  filled_ = std::min(filled_ + bytes, buffer_.size());
  if (read_size_ < NamedPipeServer::max_message_size) read_size_ *= 2;
}

std::vector<char> MessageBuffer::take() {
  buffer_.resize(filled_);
  filled_ = 0;
  return std::move(buffer_);
}

} // namespace pipe_detail

} // namespace platform
