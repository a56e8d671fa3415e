// The console stand-in for POSIX systems: a terminal has no code pages, so
// they are only remembered; the ANSI code page is Windows-1252.
#include "core/platform/console.h"

#include "core/platform/file_system.h"
#include "core/platform/posix_path.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

constexpr unsigned utf8_code_page = 65001;
constexpr unsigned windows_1252 = 1252;

// What a console would report; the terminal itself is never changed.
unsigned output_code_page = utf8_code_page;

using SignalHandler = void (*)(int);
SignalHandler previous_sigpipe = SIG_DFL;

// Windows-1252 bytes 0x80 to 0x9F by code point; 0 where the byte is unused.
constexpr char16_t windows_1252_high[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char to_windows_1252(char16_t unit) {
  if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) return static_cast<char>(unit);
  for (unsigned i = 0; i < 32; ++i)
    if (windows_1252_high[i] == unit) return static_cast<char>(0x80 + i);
  return '?';
}

} // namespace

ConsoleSession::ConsoleSession()
    : input_code_page_(utf8_code_page), output_code_page_(output_code_page) {
  output_code_page = utf8_code_page;
  // A closed pipe must show up as a failed write, which the program reports,
  // rather than end the process without a word.
  previous_sigpipe = std::signal(SIGPIPE, SIG_IGN);
}

ConsoleSession::~ConsoleSession() {
  std::fflush(stdout);
  output_code_page = output_code_page_;
  if (previous_sigpipe != SIG_ERR) std::signal(SIGPIPE, previous_sigpipe);
}

void set_console_output_ansi() {
  output_code_page = windows_1252;
}

void set_console_input_utf8() {}

std::u16string path_text_from_bytes(std::string_view bytes) {
  return text_from_posix_bytes(bytes, false);
}

unsigned console_output_code_page() {
  return output_code_page;
}

unsigned ansi_code_page() {
  return windows_1252;
}

bool text_output_uses_crlf() {
  return false;
}

std::string to_ansi_code_page(std::u16string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  // One byte per UTF-16 code unit, as a single-byte code page converts.
  for (char16_t unit : text)
    bytes.push_back(to_windows_1252(unit));
  return bytes;
}

InputRead read_standard_input(char *buffer, std::size_t size) {
  for (;;) {
    const ssize_t count = ::read(STDIN_FILENO, buffer, size);
    if (count >= 0) return {static_cast<std::size_t>(count), false, {}};
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      // Opened non-blocking by whoever gave it: wait until it has something.
      pollfd input{STDIN_FILENO, POLLIN, 0};
      if (::poll(&input, 1, -1) >= 0 || errno == EINTR) continue;
    }
    return {0, true, std::strerror(errno)};
  }
}

bool standard_output_closed() {
  // A pipe whose readers are all gone reports an error to poll at once; a
  // file, a terminal or a pipe still read reports none.
  pollfd output{STDOUT_FILENO, 0, 0};
  return ::poll(&output, 1, 0) == 1 && (output.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0;
}

std::FILE *open_scratch_file() {
  const char *folder = std::getenv("TMPDIR");
  std::string pattern = std::string(folder && *folder ? folder : "/tmp") + "/PelorinCL-XXXXXX";
  const int descriptor = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (descriptor < 0) return nullptr;
  // Gone from the folder at once: the open file lives until it is closed.
  ::unlink(pattern.c_str());
  std::FILE *file = ::fdopen(descriptor, "w+b");
  if (!file) {
    ::close(descriptor);
    return nullptr;
  }
  std::setvbuf(file, nullptr, _IONBF, 0);
  return file;
}

} // namespace platform
