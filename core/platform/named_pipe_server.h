// The receiving end of the extension's requests to the configuration program:
// a listener on a thread of its own that accepts one client at a time and hands
// each whole message to a handler. The windows build listens on the named pipe
// "\\.\pipe\" + pipe_name(); the native stand-in on a Unix-domain socket of the
// same name in the user's runtime folder.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace platform {

class NamedPipeServer {
public:
  // The longest message a handler takes. A longer one reaches the handler cut
  // to max_message_size + 1 bytes, so that it can be told and dropped; the
  // rest is never held in memory.
  static constexpr std::size_t max_message_size = 8 * 1024 * 1024;

  NamedPipeServer(const NamedPipeServer &) = delete;
  NamedPipeServer &operator=(const NamedPipeServer &) = delete;

  // Starts the listener thread; throws when the thread cannot be started.
  // When another live program already listens under the same name, the
  // listener ends at once (is_listening() turns false) and requests keep going
  // to that program.
  void start();
  // Ends the listener and joins its thread; no handle_message call runs or
  // starts after it returns. Safe to call more than once. A class deriving from
  // this one must call it in its own destructor, before its members go.
  void stop();
  bool is_listening() const;

  // One line on the debugger output (standard error in the stand-in):
  // "NamedPipeServer error: " + text + "; Error=0x" + the last error as eight
  // hexadecimal digits.
  static void log_error(const char *text);

protected:
  NamedPipeServer();
  ~NamedPipeServer(); // stops the listener if the deriving class did not

  // UTF-8, without the "\\.\pipe\" prefix.
  virtual const char *pipe_name() const = 0;
  // One message as the client sent it (see max_message_size); runs on the
  // listener thread.
  virtual void handle_message(const std::vector<char> &message) = 0;

private:
  struct Listener;
  std::unique_ptr<Listener> listener_;
};

} // namespace platform
