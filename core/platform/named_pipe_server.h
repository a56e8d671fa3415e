// The receiving end of the extension's requests to the configuration program:
// a listener on a thread of its own that hands each whole message to a
// handler. Only the current user's programs on this machine can connect. The
// pipe serves one client at a time and drops one that stalls for a second;
// the socket of the stand-in serves its clients side by side, so an idle one
// holds up nobody.
//
// The windows build listens on the named pipe "\\.\pipe\" + pipe_name() (one
// instance, inbound, message mode; a message is one write of the client). The
// native stand-in listens on a Unix-domain socket of the same name, mode 0600,
// in $XDG_RUNTIME_DIR, or without it in a folder of the user's own (mode 0700)
// under the temporary folder; there a message is what the client sends until
// it closes its end, and a connection that sends nothing is no request.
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

  // Takes the name and starts the listener thread; throws when the thread
  // cannot be started. When another live program already listens under the
  // same name (or the name cannot be taken), there is no listener:
  // is_listening() is false when start() returns, and requests keep going to
  // that program. Does nothing while listening.
  void start();
  // Ends the listener and joins its thread; no handle_message call runs or
  // starts after it returns. Safe to call more than once. A class deriving from
  // this one must call it in its own destructor, before its members go.
  void stop();
  // True from a successful start() until stop(), or until the listener ended
  // on a failure of its own.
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
  // listener thread, one call at a time. An exception it lets out is logged
  // and costs only that message.
  virtual void handle_message(const std::vector<char> &message) = 0;

private:
  struct Listener;
  std::unique_ptr<Listener> listener_;
};

} // namespace platform
