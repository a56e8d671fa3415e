// The extension's side of the link to the configuration window.
#include "NorvalesExplorerMenu/pipe_client.h"

#include <iostream>
#include <stdexcept>
#include <utility>

#include <boost/json.hpp>

#include "core/long_path.h"
#include "core/platform/win32_handle.h"
#include "core/platform/win32_text.h"
#include "core/text_conversion.h"
#include "core/win_error.h"

std::string make_open_request(std::int32_t command_index,
                              const std::vector<std::u16string> &paths) {
  boost::json::array list;
  list.reserve(paths.size());
  for (const auto &path : paths)
    list.emplace_back(wstring_to_utf8(path));
  boost::json::object request;
  request["paths"] = std::move(list);
  request["commandIndex"] = command_index;
  return boost::json::serialize(request);
}

NamedPipeClient::NamedPipeClient(std::u16string pipe_name) : pipe_name_(std::move(pipe_name)) {}

NamedPipeClient::~NamedPipeClient() {
  close();
}

std::u16string NamedPipeClient::full_name() const {
  return u"\\\\.\\pipe\\" + pipe_name_;
}

NamedPipeClient::OpenResult NamedPipeClient::open() {
  if (is_open()) return OpenResult::opened;
  const std::u16string name = full_name();
  // Identification level: the server may learn who we are but can never act as us.
  constexpr DWORD flags = SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION;
  // No WaitNamedPipe for a busy pipe here: it would hold Explorer's thread for
  // as long as the window takes.
  const HANDLE pipe = CreateFileW(platform::as_wide(name), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                  flags, nullptr);
  const bool busy = pipe == INVALID_HANDLE_VALUE && GetLastError() == ERROR_PIPE_BUSY;
  handle_ = platform::own_file_handle(pipe);
  if (handle_) return OpenResult::opened;
  std::wcout << L"NamedPipeClient::open(): Failed to open pipe '" << platform::as_wide(name)
             << (busy ? L"': busy\n" : L"'\n");
  return busy ? OpenResult::busy : OpenResult::absent;
}

void NamedPipeClient::close() {
  handle_.reset();
}

DWORD NamedPipeClient::server_process_id() const {
  ULONG id = 0;
  if (!is_open() || !GetNamedPipeServerProcessId(handle_.get(), &id)) return 0;
  return id;
}

std::optional<ProcessIdentity> process_identity(DWORD process_id) {
  if (process_id == 0) return std::nullopt;
  const platform::UniqueHandle process(
      OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process_id));
  if (!process) return std::nullopt;
  HANDLE token_handle = nullptr;
  if (!OpenProcessToken(process.get(), TOKEN_QUERY, &token_handle)) return std::nullopt;
  const platform::UniqueHandle token(token_handle);
  DWORD size = 0;
  GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
  if (size < sizeof(TOKEN_USER)) return std::nullopt;
  std::vector<unsigned char> user(size);
  if (!GetTokenInformation(token.get(), TokenUser, user.data(), size, &size)) return std::nullopt;
  const PSID sid = reinterpret_cast<const TOKEN_USER *>(user.data())->User.Sid;
  if (!IsValidSid(sid)) return std::nullopt;
  ProcessIdentity identity;
  const auto *bytes = static_cast<const unsigned char *>(sid);
  identity.user_sid.assign(bytes, bytes + GetLengthSid(sid));
  if (!ProcessIdToSessionId(process_id, &identity.session)) return std::nullopt;
  return identity;
}

void NamedPipeClient::send_message(const std::string &message) {
  if (!is_open())
    throw std::runtime_error("NamedPipeClient::send_message(): named pipe is not open");
  if (message.size() > MAXDWORD)
    throw std::runtime_error("NamedPipeClient::send_message(): message too long");
  const auto size = static_cast<DWORD>(message.size());
  DWORD written = 0;
  if (!WriteFile(handle_.get(), message.data(), size, &written, nullptr))
    throw WinLastErrorException("WriteFile");
  // A message pipe takes the message whole or not at all; a short write would
  // hand the window a cut request.
  if (written != size)
    throw std::runtime_error("NamedPipeClient::send_message(): only " + std::to_string(written) +
                             " of " + std::to_string(size) + " bytes written");
}

AppLauncher::AppLauncher(std::vector<std::u16string> arguments)
    : arguments_(std::move(arguments)) {}

std::u16string AppLauncher::command_line(const std::vector<std::u16string> &arguments) {
  std::u16string line;
  for (const auto &arg : arguments) {
    if (!line.empty()) line += u' ';
    if (!arg.empty() && arg.find_first_of(u" \t\n\v\"") == std::u16string::npos) {
      line += arg;
      continue;
    }
    // The quoting that CommandLineToArgvW and the C runtime undo exactly.
    line += u'"';
    std::size_t backslashes = 0;
    for (const char16_t c : arg) {
      if (c == u'\\') {
        ++backslashes;
        continue;
      }
      if (c == u'"') {
        line.append(backslashes * 2 + 1, u'\\');
      } else {
        line.append(backslashes, u'\\');
      }
      backslashes = 0;
      line += c;
    }
    line.append(backslashes * 2, u'\\');
    line += u'"';
  }
  return line;
}

void AppLauncher::start() {
  if (arguments_.empty()) throw std::invalid_argument("AppLauncher::start(): no program");
  std::u16string line = command_line(arguments_);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(platform::as_wide(arguments_.front()), platform::as_wide(line.data()),
                      nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT, nullptr, nullptr,
                      &startup, &info))
    throw WinLastErrorException("CreateProcess");
  const platform::UniqueHandle unused_thread(info.hThread);
  process_.reset(info.hProcess);
  process_id_ = info.dwProcessId;
}

bool AppLauncher::wait_for_input_idle(DWORD timeout_ms) {
  if (process_ == nullptr)
    throw std::runtime_error("AppLauncher::wait_for_input_idle(): process handle is null");
  const DWORD result = WaitForInputIdle(process_.get(), timeout_ms);
  if (result != 0 && result != WAIT_TIMEOUT) throw std::runtime_error("WaitForInputIdle() failed");
  DWORD code = 0;
  if (!GetExitCodeProcess(process_.get(), &code)) throw WinLastErrorException("GetExitCodeProcess");
  if (code != STILL_ACTIVE)
    throw std::runtime_error("Process exited with code " + std::to_string(code) + ":\n'" +
                             wstring_to_utf8(arguments_.front()) + "'");
  return result == 0;
}

namespace {
ConfigureLink &current_configure_link() {
  static ConfigureLink link{.app_path = default_configure_app_path};
  return link;
}
} // namespace

const ConfigureLink &default_configure_link() {
  return current_configure_link();
}

void set_default_configure_link(ConfigureLink link) {
  current_configure_link() = std::move(link);
}

bool launch_configure_app(const ConfigureLink &link) {
  const std::u16string path = link.app_path ? link.app_path() : default_configure_app_path();
  if (!path_exists(path))
    throw std::runtime_error("Pelorin Configure App not found at: " + wstring_to_utf8(path));
  AppLauncher launcher({path});
  launcher.start();
  // Only the program just started may take the foreground, not any process.
  AllowSetForegroundWindow(launcher.process_id());
  return launcher.wait_for_input_idle(link.ready_timeout_ms);
}

namespace {

enum class Attempt { opened, busy, absent, foreign };

// One attempt at the running window: the pipe opens, and the process serving
// it runs as this process's user in its session. Any other server is closed
// again before a byte is written, as if there were no pipe: the selection
// would go to a stranger, who could also take the foreground.
Attempt open_own_window(NamedPipeClient &client, const ConfigureLink &link,
                        const std::optional<ProcessIdentity> &ours) {
  switch (client.open()) {
  case NamedPipeClient::OpenResult::opened:
    break;
  case NamedPipeClient::OpenResult::busy:
    return Attempt::busy;
  case NamedPipeClient::OpenResult::absent:
    return Attempt::absent;
  }
  const DWORD server = client.server_process_id();
  const auto &identify = link.identify_server ? link.identify_server : process_identity;
  const std::optional<ProcessIdentity> theirs =
      server != 0 ? identify(server) : std::optional<ProcessIdentity>();
  if (ours && theirs && *theirs == *ours) return Attempt::opened;
  client.close();
  std::wcout << L"NamedPipeClient::open(): pipe '" << platform::as_wide(client.full_name())
             << L"' is not served by a process of this user and session\n";
  return Attempt::foreign;
}

// The sleeps between attempts: the first delay, doubled while it is below the
// limit, so that no single wait on Explorer's thread is longer than a step.
class RetryDelays {
public:
  bool spent() const { return taken_ == configure_retry_attempts; }
  void sleep(const ConfigureLink &link) {
    link.sleep(delay_);
    delay_ = next_configure_retry_delay(delay_);
    ++taken_;
  }

private:
  DWORD delay_ = configure_retry_first_delay_ms;
  int taken_ = 0;
};

} // namespace

void send_to_configure_app(std::int32_t command_index, const std::vector<std::u16string> &paths,
                           const ConfigureLink &link) {
  // Measured before anything else: the window would drop a longer request
  // unseen, so it is neither sent nor a program started for it.
  const std::string message = make_open_request(command_index, paths);
  if (message.size() > configure_request_limit)
    throw std::runtime_error("The selection is too large for the configuration window: its " +
                             std::to_string(paths.size()) + " paths take " +
                             std::to_string(message.size()) + " bytes, more than the " +
                             std::to_string(configure_request_limit) +
                             " bytes the window takes. Select fewer items.");

  const std::optional<ProcessIdentity> ours = process_identity(GetCurrentProcessId());
  NamedPipeClient client(link.pipe_name);
  Attempt attempt = open_own_window(client, link, ours);
  // A busy pipe is a window at work on another request: it is waited for, as
  // a second program would find the pipe taken and open a window that hears
  // nothing and later saves over the first one's commands.
  RetryDelays busy_delays;
  while (attempt == Attempt::busy && !busy_delays.spent()) {
    busy_delays.sleep(link);
    attempt = open_own_window(client, link, ours);
  }
  if (attempt == Attempt::busy)
    throw std::runtime_error(
        "NamedPipeClient::open() failed: a configuration window is running but stays busy with "
        "another request. Try again once it has taken that one.");
  const bool launched = attempt != Attempt::opened;
  if (launched) {
    // No pipe, or it went away while busy (the window closed), or only a
    // stranger serves it: the program is started and the pipe tried on the
    // schedule, also when the program is not ready for input in time: a first
    // start on a busy machine may listen before it is.
    const bool ready = launch_configure_app(link);
    bool foreign = attempt == Attempt::foreign;
    RetryDelays delays;
    while (!delays.spent()) {
      attempt = open_own_window(client, link, ours);
      if (attempt == Attempt::opened) break;
      foreign = foreign || attempt == Attempt::foreign;
      delays.sleep(link);
    }
    if (attempt != Attempt::opened) {
      if (foreign)
        throw std::runtime_error("NamedPipeClient::open() failed: '" +
                                 wstring_to_utf8(client.full_name()) +
                                 "' is served by a program of another user or session");
      if (!ready) throw std::runtime_error("WaitForInputIdle() timed out");
      throw std::runtime_error("NamedPipeClient::open() failed");
    }
  }
  // The launcher already let the program it started take the foreground; a
  // running window gets that right by its process id, never any process.
  if (!launched) {
    if (const DWORD server = client.server_process_id()) AllowSetForegroundWindow(server);
  }
  client.send_message(message);
  client.close();
}

void open_configure_app(HWND owner, const std::vector<std::u16string> &paths,
                        const std::u16string &title, std::int32_t command_index,
                        const ConfigureLink &link) {
  try {
    send_to_configure_app(command_index, paths, link);
  } catch (const std::exception &error) {
    const std::u16string text = u"Failed to open Pelorin Configure App with selected paths\n\n" +
                                utf8_to_wstring(error.what());
    const std::u16string caption = title + u" Error";
    MessageBoxW(owner, platform::as_wide(text), platform::as_wide(caption), MB_OK);
  }
}
