// The console on Windows.
#include "core/platform/console.h"

#include "core/platform/error_text.h"
#include "core/text_conversion.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace platform {

ConsoleSession::ConsoleSession()
    : input_code_page_(GetConsoleCP()), output_code_page_(GetConsoleOutputCP()) {
  SetConsoleOutputCP(CP_UTF8);
  // Binary: the C runtime's text mode would turn a CR LF already in the text
  // into CR CR LF, so line ends are translated before the bytes get here.
  _setmode(_fileno(stdout), _O_BINARY);
}

ConsoleSession::~ConsoleSession() {
  std::fflush(stdout);
  // 0 means there was no console to begin with.
  if (output_code_page_ != 0) SetConsoleOutputCP(output_code_page_);
  if (input_code_page_ != 0) SetConsoleCP(input_code_page_);
}

void set_console_output_ansi() {
  SetConsoleOutputCP(GetACP());
}

void set_console_input_utf8() {
  SetConsoleCP(CP_UTF8);
}

std::u16string path_text_from_bytes(std::string_view bytes) {
  return utf8_decode(bytes);
}

unsigned console_output_code_page() {
  return GetConsoleOutputCP();
}

unsigned ansi_code_page() {
  return GetACP();
}

bool text_output_uses_crlf() {
  return true;
}

std::string to_ansi_code_page(std::u16string_view text) {
  if (text.empty()) return {};
  // The cast is sound: wchar_t and char16_t are both UTF-16 code units here.
  auto wide = reinterpret_cast<const wchar_t *>(text.data());
  const int length = static_cast<int>(text.size());
  const int count = WideCharToMultiByte(CP_ACP, 0, wide, length, nullptr, 0, nullptr, nullptr);
  if (count <= 0) return {};
  std::string bytes(static_cast<size_t>(count), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide, length, bytes.data(), count, nullptr, nullptr);
  return bytes;
}

InputRead read_standard_input(char *buffer, std::size_t size) {
  // Through the C runtime's descriptor, which keeps standard input's text
  // mode (a CR LF arrives as LF, a Ctrl+Z ends the input).
  const unsigned chunk = static_cast<unsigned>(std::min<std::size_t>(size, INT_MAX));
  for (;;) {
    _doserrno = 0;
    const int count = _read(_fileno(stdin), buffer, chunk);
    if (count >= 0) return {static_cast<std::size_t>(count), false, {}};
    const unsigned long code = _doserrno;
    // A pipe set to PIPE_NOWAIT that holds nothing yet: wait for it.
    if (code == ERROR_NO_DATA) {
      Sleep(1);
      continue;
    }
    return {0, true, code != 0 ? error_reason(code) : std::string(std::strerror(errno))};
  }
}

namespace {

// What a pipe handle reports of itself (FILE_PIPE_LOCAL_INFORMATION); the
// headers of every toolchain here do not declare it.
struct PipeLocalInformation {
  ULONG type, configuration, maximum_instances, current_instances, inbound_quota,
      read_data_available, outbound_quota, write_quota_available, state, end;
};
constexpr int file_pipe_local_information = 24;
constexpr ULONG pipe_disconnected_state = 1;
constexpr ULONG pipe_closing_state = 4; // the other end has closed its handle

using QueryInformationFile = LONG(WINAPI *)(HANDLE, void *io_status, void *information,
                                            ULONG length, int information_class);

// Whether the pipe's other end is gone, asked of the pipe's state; nothing
// where the handle is no pipe or the system does not say (Wine answers for
// its own pipes, not for a Linux pipe handed to it).
std::optional<bool> pipe_peer_gone(HANDLE pipe) {
  if (pipe == nullptr || pipe == INVALID_HANDLE_VALUE || GetFileType(pipe) != FILE_TYPE_PIPE)
    return std::nullopt;
  static const auto query = reinterpret_cast<QueryInformationFile>(reinterpret_cast<void *>(
      GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationFile")));
  if (!query) return std::nullopt;
  struct {
    void *status_or_pointer;
    ULONG_PTR information;
  } io{};
  PipeLocalInformation information{};
  if (query(pipe, &io, &information, sizeof information, file_pipe_local_information) < 0)
    return std::nullopt;
  return information.state == pipe_closing_state || information.state == pipe_disconnected_state;
}

} // namespace

bool standard_output_closed() {
  // Asked of the pipe's state: a write of no bytes would reach the reader as
  // the end of its input.
  return pipe_peer_gone(GetStdHandle(STD_OUTPUT_HANDLE)).value_or(false);
}

std::FILE *open_scratch_file() {
  wchar_t folder[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
  if (length == 0 || length > MAX_PATH) return nullptr;
  wchar_t name[MAX_PATH];
  if (GetTempFileNameW(folder, L"PCL", 0, name) == 0) return nullptr;
  // Removed by the system when the last handle closes, also when the process
  // is killed.
  const HANDLE handle =
      CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                  FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    DeleteFileW(name);
    return nullptr;
  }
  const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
  if (descriptor < 0) {
    CloseHandle(handle);
    return nullptr;
  }
  std::FILE *file = _fdopen(descriptor, "w+b");
  if (!file) {
    _close(descriptor);
    return nullptr;
  }
  std::setvbuf(file, nullptr, _IONBF, 0);
  return file;
}

} // namespace platform
