// The extension's side of the link to the configuration window: the request
// message, the named-pipe client, the program launcher and the retry schedule.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <windows.h>

#include "core/platform/named_pipe_server.h"
#include "core/platform/win32_handle.h"

// The configuration program listens on "\\.\pipe\" followed by this name.
inline constexpr const char16_t *configure_pipe_name = u"com.norvale.pelorin.api-1";
inline constexpr const char16_t *configure_app_file_name = u"PelorinConfigure.exe";

// One compact UTF-8 JSON object: {"paths":[...],"commandIndex":n}.
std::string make_open_request(std::int32_t command_index, const std::vector<std::u16string> &paths);

// The longest request the configuration window takes; it drops a longer one.
inline constexpr std::size_t configure_request_limit = platform::NamedPipeServer::max_message_size;

class NamedPipeClient {
public:
  explicit NamedPipeClient(std::u16string pipe_name);
  NamedPipeClient(const NamedPipeClient &) = delete;
  NamedPipeClient &operator=(const NamedPipeClient &) = delete;
  ~NamedPipeClient();

  // What one attempt met. A busy pipe exists but its single instance is taken
  // (the window serves another client, or has not yet taken up the next one):
  // a window is there, and starting another program would give a second
  // window without a listener. Any other failure counts as no pipe.
  enum class OpenResult { opened, busy, absent };

  // One attempt that never waits, not even for a busy pipe: the caller's
  // schedule decides when to try again. The pipe is opened for identification
  // only, so a server that took the name first cannot act as the user.
  OpenResult open();
  // Writes the whole message in one write; throws when it is not all written.
  void send_message(const std::string &message);
  void close();

  bool is_open() const { return handle_ != nullptr; }
  // The process that serves the open pipe, 0 when it cannot be told.
  DWORD server_process_id() const;
  std::u16string full_name() const;

private:
  std::u16string pipe_name_;
  platform::UniqueHandle handle_;
};

// Who a process runs as: the user of its token (the SID's bytes) and its session.
struct ProcessIdentity {
  std::vector<unsigned char> user_sid;
  DWORD session = 0;
  bool operator==(const ProcessIdentity &) const = default;
};

// The identity of a running process; nothing when it cannot be read (a
// process of another user usually keeps its token from us).
std::optional<ProcessIdentity> process_identity(DWORD process_id);

class AppLauncher {
public:
  explicit AppLauncher(std::vector<std::u16string> arguments);
  AppLauncher(const AppLauncher &) = delete;
  AppLauncher &operator=(const AppLauncher &) = delete;

  // The arguments joined by spaces; an argument that is empty or holds a space,
  // tab or quote is quoted so the program receives it unchanged.
  static std::u16string command_line(const std::vector<std::u16string> &arguments);

  void start();
  // True once the started program is ready for input, false when it is still
  // starting after the time; throws when it has ended or the wait failed.
  bool wait_for_input_idle(DWORD timeout_ms = 5000);
  DWORD process_id() const { return process_id_; }

private:
  std::vector<std::u16string> arguments_;
  platform::UniqueHandle process_;
  DWORD process_id_ = 0;
};

// What send_to_configure_app talks to; the defaults are the real program and
// pipe, tests put in their own.
struct ConfigureLink {
  std::u16string pipe_name = configure_pipe_name;
  // Full path of the configuration program; the default asks the installed
  // configuration for its application folder.
  std::function<std::u16string()> app_path;
  std::function<void(DWORD)> sleep = [](DWORD ms) { Sleep(ms); };
  // How long a started program has to become ready for input.
  DWORD ready_timeout_ms = 5000;
  // Who the process serving the pipe runs as (the pipe's name is machine-wide,
  // any user's program may have taken it); this process's own identity is
  // always read from the system.
  std::function<std::optional<ProcessIdentity>(DWORD process_id)> identify_server =
      process_identity;
};

// Delays between the attempts at a busy window's pipe, and after each failed
// open once the program was started.
inline constexpr DWORD configure_retry_first_delay_ms = 10;
inline constexpr DWORD configure_retry_doubling_limit_ms = 500;
inline constexpr int configure_retry_attempts = 10;
// The delay after `delay`: doubled while it is below the limit.
constexpr DWORD next_configure_retry_delay(DWORD delay) {
  return delay < configure_retry_doubling_limit_ms ? delay * 2 : delay;
}

// The configuration program in the application folder of the installed configuration.
std::u16string default_configure_app_path();

const ConfigureLink &default_configure_link();
// Replaces what the menu entries talk to (tests point it at their own pipe and
// program); call it on the menu's thread.
void set_default_configure_link(ConfigureLink link);

// Starts the program and waits for it to become ready for input; false when it
// is still starting after the link's time.
bool launch_configure_app(const ConfigureLink &link = default_configure_link());
// Writes the request to the running configuration window, starting the
// program only when no window of this user and session serves the pipe. A
// window whose pipe is busy is tried again on the schedule and never gets a
// second program beside it; it throws when the window stays busy throughout.
// Throws, before anything is started or written, for a request longer than
// the window takes.
void send_to_configure_app(std::int32_t command_index, const std::vector<std::u16string> &paths,
                           const ConfigureLink &link = default_configure_link());

// Sends the request and shows the error box on failure.
void open_configure_app(HWND owner, const std::vector<std::u16string> &paths,
                        const std::u16string &title, std::int32_t command_index,
                        const ConfigureLink &link = default_configure_link());
