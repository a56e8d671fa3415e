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

bool NamedPipeClient::open() {
  if (is_open()) return true;
  const std::u16string name = full_name();
  // Identification level: the server may learn who we are but can never act as us.
  constexpr DWORD flags = SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION;
  const auto open_pipe = [&] {
    return platform::own_file_handle(CreateFileW(platform::as_wide(name), GENERIC_WRITE, 0, nullptr,
                                                 OPEN_EXISTING, flags, nullptr));
  };
  handle_ = open_pipe();
  if (!handle_ && GetLastError() == ERROR_PIPE_BUSY) {
    // The listener is serving another client; its next instance comes soon.
    if (WaitNamedPipeW(platform::as_wide(name), busy_wait_ms))
      handle_ = open_pipe();
    else
      SetLastError(ERROR_PIPE_BUSY);
  }
  if (!handle_) {
    last_open_error_ = GetLastError();
    std::wcout << L"NamedPipeClient::open(): Failed to open pipe '" << platform::as_wide(name)
               << L"'\n";
    return false;
  }
  last_open_error_ = ERROR_SUCCESS;
  return true;
}

void NamedPipeClient::close() {
  handle_.reset();
}

DWORD NamedPipeClient::server_process_id() const {
  ULONG id = 0;
  if (!is_open() || !GetNamedPipeServerProcessId(handle_.get(), &id)) return 0;
  return id;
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

void AppLauncher::wait_for_input_idle(DWORD timeout_ms) {
  if (process_ == nullptr)
    throw std::runtime_error("AppLauncher::wait_for_input_idle(): process handle is null");
  const DWORD result = WaitForInputIdle(process_.get(), timeout_ms);
  if (result == WAIT_TIMEOUT) throw std::runtime_error("WaitForInputIdle() timed out");
  if (result != 0) throw std::runtime_error("WaitForInputIdle() failed");
  DWORD code = 0;
  if (!GetExitCodeProcess(process_.get(), &code)) throw WinLastErrorException("GetExitCodeProcess");
  if (code != STILL_ACTIVE)
    throw std::runtime_error("Process exited with code " + std::to_string(code) + ":\n'" +
                             wstring_to_utf8(arguments_.front()) + "'");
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

void launch_configure_app(const ConfigureLink &link) {
  const std::u16string path = link.app_path ? link.app_path() : default_configure_app_path();
  if (!path_exists(path))
    throw std::runtime_error("Pelorin Configure App not found at: " + wstring_to_utf8(path));
  AppLauncher launcher({path});
  launcher.start();
  // Only the program just started may take the foreground, not any process.
  AllowSetForegroundWindow(launcher.process_id());
  launcher.wait_for_input_idle();
}

void send_to_configure_app(std::int32_t command_index, const std::vector<std::u16string> &paths,
                           const ConfigureLink &link) {
  NamedPipeClient client(link.pipe_name);
  bool launched = false;
  if (!client.open()) {
    // A busy pipe has a listener: a second program could not create the pipe
    // and would only stand in the way, so just keep trying the pipe.
    if (client.last_open_error() != ERROR_PIPE_BUSY) {
      launch_configure_app(link);
      launched = true;
    }
    DWORD delay = configure_retry_first_delay_ms;
    bool opened = false;
    for (int attempt = 0; attempt < configure_retry_attempts && !opened; ++attempt) {
      opened = client.open();
      if (!opened) {
        link.sleep(delay);
        if (delay < configure_retry_doubling_limit_ms) delay *= 2;
      }
    }
    if (!opened) throw std::runtime_error("NamedPipeClient::open() failed");
  }
  // The launcher already let the program it started take the foreground; a
  // running window gets that right by its process id, never any process.
  if (!launched) {
    if (const DWORD server = client.server_process_id()) AllowSetForegroundWindow(server);
  }
  client.send_message(make_open_request(command_index, paths));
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
