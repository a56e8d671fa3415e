// Stands in for the configuration program in the extension's tests. It is
// started without arguments, like the real one, and reads what to do from its
// environment:
//   PELORIN_STANDIN_MODE  "pipe:<ms>"  create the pipe after <ms> ms, take one
//                                      message, write it to PELORIN_STANDIN_OUT
//                                      and end;
//                         "never"      become ready for input, never create the pipe;
//                         "exit:<n>"   end at once with exit code <n>.
//   PELORIN_STANDIN_PIPE  the pipe name without the "\\.\pipe\" prefix.
// In every mode it ends by itself after PELORIN_STANDIN_LIFETIME ms (default 15000).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

std::wstring env(const wchar_t *name) {
  wchar_t buffer[4096] = {};
  const DWORD length = GetEnvironmentVariableW(name, buffer, 4096);
  if (length == 0 || length >= 4096) return {};
  return buffer;
}

DWORD main_thread = 0;

void serve_one_message(DWORD delay_ms, const std::wstring &pipe_name, const std::wstring &out) {
  Sleep(delay_ms);
  const std::wstring full = L"\\\\.\\pipe\\" + pipe_name;
  HANDLE pipe = CreateNamedPipeW(full.c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_FIRST_PIPE_INSTANCE,
                                 PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, 1, 0,
                                 1 << 16, 0, nullptr);
  if (pipe == INVALID_HANDLE_VALUE) return;
  const BOOL connected = ConnectNamedPipe(pipe, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED;
  std::string message;
  if (connected) {
    std::vector<char> buffer(1 << 16);
    DWORD read = 0;
    for (;;) {
      const BOOL ok =
          ReadFile(pipe, buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr);
      message.append(buffer.data(), read);
      if (ok || GetLastError() != ERROR_MORE_DATA) break;
    }
  }
  CloseHandle(pipe);
  if (!out.empty()) {
    HANDLE file = CreateFileW(out.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      DWORD written = 0;
      WriteFile(file, message.data(), static_cast<DWORD>(message.size()), &written, nullptr);
      CloseHandle(file);
    }
  }
  PostThreadMessageW(main_thread, WM_QUIT, 0, 0);
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  main_thread = GetCurrentThreadId();
  const std::wstring mode = env(L"PELORIN_STANDIN_MODE");
  if (mode.rfind(L"exit:", 0) == 0) return _wtoi(mode.c_str() + 5);

  const std::wstring lifetime_text = env(L"PELORIN_STANDIN_LIFETIME");
  const UINT lifetime =
      lifetime_text.empty() ? 15000u : static_cast<UINT>(_wtoi(lifetime_text.c_str()));
  SetTimer(nullptr, 0, lifetime, nullptr);

  std::thread server;
  if (mode.rfind(L"pipe:", 0) == 0) {
    const DWORD delay = static_cast<DWORD>(_wtoi(mode.c_str() + 5));
    server = std::thread(serve_one_message, delay, env(L"PELORIN_STANDIN_PIPE"),
                         env(L"PELORIN_STANDIN_OUT"));
  }

  // A message loop makes the process ready for input, which the launcher waits for.
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (message.message == WM_TIMER) break;
    DispatchMessageW(&message);
  }
  if (server.joinable()) {
    if (mode.rfind(L"pipe:", 0) == 0) {
      // Unblock a server still waiting for its client before leaving.
      server.detach();
      ExitProcess(0);
    }
    server.join();
  }
  return 0;
}
