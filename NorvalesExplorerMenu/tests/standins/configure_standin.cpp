// Stands in for the configuration program in the extension's tests. It is
// started without arguments, like the real one, and reads what to do from its
// environment:
//   PELORIN_STANDIN_MODE  "pipe:<ms>"  start the program's own listener after
//                                      <ms> ms, take one message, write it to
//                                      PELORIN_STANDIN_OUT and end;
//                         "late:<ms>"  start the listener at once and become
//                                      ready for input only after <ms> ms, as
//                                      a slow start may;
//                         "never"      become ready for input, never create the pipe;
//                         "stuck"      never become ready, never create the pipe;
//                         "exit:<n>"   end at once with exit code <n>.
//   PELORIN_STANDIN_PIPE  the pipe name without the "\\.\pipe\" prefix.
// In every mode it ends by itself after PELORIN_STANDIN_LIFETIME ms (default 15000).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/platform/named_pipe_server.h"
#include "core/platform/win32_handle.h"

namespace {

std::wstring env(const wchar_t *name) {
  wchar_t buffer[4096] = {};
  const DWORD length = GetEnvironmentVariableW(name, buffer, 4096);
  if (length == 0 || length >= 4096) return {};
  return buffer;
}

DWORD main_thread = 0;

// The configuration program's own listener, so that the extension's client
// meets the real server across two processes.
class OneMessageServer : public platform::NamedPipeServer {
public:
  OneMessageServer(std::wstring pipe_name, std::wstring out)
      : pipe_name_(pipe_name.begin(), pipe_name.end()), out_(std::move(out)) {}
  ~OneMessageServer() { stop(); }

protected:
  const char *pipe_name() const override { return pipe_name_.c_str(); }
  void handle_message(const std::vector<char> &message) override {
    if (!out_.empty()) {
      const platform::UniqueHandle file = platform::own_file_handle(
          CreateFileW(out_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
      if (file) {
        DWORD written = 0;
        WriteFile(file.get(), message.data(), static_cast<DWORD>(message.size()), &written,
                  nullptr);
      }
    }
    PostThreadMessageW(main_thread, WM_QUIT, 0, 0);
  }

private:
  std::string pipe_name_; // the tests' names are ASCII
  std::wstring out_;
};

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  main_thread = GetCurrentThreadId();
  const std::wstring mode = env(L"PELORIN_STANDIN_MODE");
  if (mode.rfind(L"exit:", 0) == 0) return _wtoi(mode.c_str() + 5);

  const std::wstring lifetime_text = env(L"PELORIN_STANDIN_LIFETIME");
  const UINT lifetime =
      lifetime_text.empty() ? 15000u : static_cast<UINT>(_wtoi(lifetime_text.c_str()));
  SetTimer(nullptr, 0, lifetime, nullptr);

  if (mode == L"stuck") {
    Sleep(lifetime);
    return 0;
  }
  OneMessageServer server(env(L"PELORIN_STANDIN_PIPE"), env(L"PELORIN_STANDIN_OUT"));
  if (mode.rfind(L"late:", 0) == 0) {
    server.start();
    Sleep(static_cast<DWORD>(_wtoi(mode.c_str() + 5)));
  }
  std::thread starter;
  if (mode.rfind(L"pipe:", 0) == 0) {
    const DWORD delay = static_cast<DWORD>(_wtoi(mode.c_str() + 5));
    starter = std::thread([&server, delay] {
      Sleep(delay);
      server.start();
    });
  }

  // A message loop makes the process ready for input, which the launcher waits for.
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (message.message == WM_TIMER) break;
    DispatchMessageW(&message);
  }
  if (starter.joinable()) starter.join();
  server.stop();
  return 0;
}
