// Child processes on Windows: CreateProcessW with a quoted command line and
// pipes for the three standard streams.
#include "cl/tests/support/child_process.h"

#include "core/platform/error_text.h"
#include "core/platform/win32_handle.h"
#include "core/platform/win32_text.h"
#include "core/text_conversion.h"

#include <windows.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <thread>

namespace cl_test {

namespace {

using platform::UniqueHandle;

// One end for the child (inheritable), one for us (not).
void make_pipe(UniqueHandle &read, UniqueHandle &write, bool child_reads) {
  SECURITY_ATTRIBUTES security{sizeof security, nullptr, TRUE};
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  if (!CreatePipe(&read_end, &write_end, &security, 0))
    throw std::runtime_error("CreatePipe failed");
  read.reset(read_end);
  write.reset(write_end);
  // Both ends were made inheritable, so ours is taken out again: a child holding in_write would
  // never see its input end, and one holding out_read would not have its writes fail once our
  // reader closes.
  SetHandleInformation(child_reads ? write_end : read_end, HANDLE_FLAG_INHERIT, 0);
}

// The quoting the C runtime's argument parser undoes: quotes around any
// argument that is empty or holds blanks or quotes, backslashes doubled
// where they come before a quote.
std::u16string quoted(const std::u16string &arg) {
  if (!arg.empty() && arg.find_first_of(u" \t\n\v\"") == std::u16string::npos) return arg;
  std::u16string result = u"\"";
  size_t backslashes = 0;
  for (char16_t c : arg) {
    if (c == u'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are special to the parser just before a quote, so there the run is doubled and
    // one is added for the quote itself: one backslash before a quote becomes 1 * 2 + 1 = 3.
    // Before other characters the run is copied as it is.
    result.append(c == u'"' ? backslashes * 2 + 1 : backslashes, u'\\');
    backslashes = 0;
    result.push_back(c);
  }
  // The closing quote comes next, so a trailing run is doubled too; a single backslash there would
  // make that quote part of the argument.
  result.append(backslashes * 2, u'\\');
  result.push_back(u'"');
  return result;
}

// Each entry ends in a null, and one more null ends the block. Names are compared without regard
// to case, so an override of PATH replaces an entry Path=.
std::u16string
environment_block(const std::vector<std::pair<std::string, std::string>> &overrides) {
  std::u16string block;
  wchar_t *strings = GetEnvironmentStringsW();
  for (const wchar_t *entry = strings; entry && *entry; entry += wcslen(entry) + 1) {
    const std::u16string text = platform::from_wide(entry);
    bool replaced = false;
    for (const auto &[name, value] : overrides) {
      const std::u16string prefix = utf8_decode(name + "=");
      replaced =
          replaced || CompareStringOrdinal(platform::as_wide(text), static_cast<int>(prefix.size()),
                                           platform::as_wide(prefix),
                                           static_cast<int>(prefix.size()), TRUE) == CSTR_EQUAL;
    }
    if (!replaced) block += text + u'\0';
  }
  if (strings) FreeEnvironmentStringsW(strings);
  for (const auto &[name, value] : overrides)
    block += utf8_decode(name + "=" + value) + u'\0';
  block += u'\0';
  return block;
}

// ReadFile fails once the last writing end is closed, which ends the loop. With first_line_only it
// stops after the read that brought the first line feed, so sink may hold text beyond that line,
// and closing the pipe is left to the caller.
void read_all(HANDLE pipe, std::string &sink, bool first_line_only = false) {
  char buffer[65536];
  DWORD count = 0;
  while (ReadFile(pipe, buffer, sizeof buffer, &count, nullptr) && count > 0) {
    sink.append(buffer, count);
    if (first_line_only && sink.find('\n') != std::string::npos) return;
  }
}

// Returns false once the child's reading end is gone. Empty bytes succeed without a write, so a
// caller that repeats until failure must pass some text.
bool write_all(HANDLE pipe, const std::string &bytes) {
  DWORD written = 0;
  for (size_t done = 0; done < bytes.size(); done += written)
    if (!WriteFile(pipe, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &written,
                   nullptr))
      return false;
  return true;
}

} // namespace

ChildResult run_child(const ChildRequest &request) {
  const std::u16string program = platform::from_wide(request.program.wstring());
  std::u16string command_line = quoted(program);
  for (const auto &arg : request.args)
    command_line += u" " + quoted(arg);

  UniqueHandle in_read, in_write, out_read, out_write, err_read, err_write;
  make_pipe(in_read, in_write, true);
  make_pipe(out_read, out_write, false);
  make_pipe(err_read, err_write, false);
  if (request.stdout_mode == StdoutMode::ClosedPipe) out_read.reset();
  const bool shared = request.stdout_mode == StdoutMode::SharedWithStderr;
  if (shared) {
    err_read.reset();
    err_write.reset();
  }
  if (request.nonblocking_input) {
    // Set on the reading end, which the child inherits; in_write goes on waiting for room, as
    // write_all expects.
    DWORD mode = PIPE_READMODE_BYTE | PIPE_NOWAIT;
    if (!SetNamedPipeHandleState(in_read.get(), &mode, nullptr, nullptr))
      throw std::runtime_error("SetNamedPipeHandleState failed");
  }
  UniqueHandle write_only;
  if (!request.write_only_input.empty()) {
    SECURITY_ATTRIBUTES security{sizeof security, nullptr, TRUE};
    write_only = platform::own_file_handle(CreateFileW(
        request.write_only_input.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
        &security, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!write_only) throw std::runtime_error("cannot open the write-only input");
  }

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = write_only ? write_only.get() : in_read.get();
  startup.hStdOutput = out_write.get();
  startup.hStdError = shared ? out_write.get() : err_write.get();
  PROCESS_INFORMATION process{};
  std::u16string environment = environment_block(request.environment);
  const std::wstring cwd = request.working_directory.wstring();
  // Wine on a loaded machine has failed a start now and then; a second try
  // tells such a failure from a program that cannot be started at all. Each
  // retried start is written to the test's error output with its first error,
  // so that how often it happens stays in the run's log.
  const auto start = [&] {
    // CreateProcessW may write into the command line, so it is given the string's own buffer.
    // Handle inheritance must be TRUE for the standard handles to reach the child.
    return CreateProcessW(platform::as_wide(program), platform::as_wide(command_line.data()),
                          nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW,
                          environment.data(), cwd.empty() ? nullptr : cwd.c_str(), &startup,
                          &process);
  };
  if (!start()) {
    // Fetched before fprintf and Sleep, which can change the thread's last error.
    const std::string first = platform::error_reason(platform::last_error_code());
    std::fprintf(stderr, "child process: the start of %s failed (%s); starting it once more\n",
                 utf8_encode(program).c_str(), first.c_str());
    Sleep(500);
    if (!start())
      throw std::runtime_error("CreateProcessW failed twice: first " + first + ", then " +
                               platform::error_reason(platform::last_error_code()));
  }
  const UniqueHandle process_handle(process.hProcess), thread_handle(process.hThread);
  // These must be closed before the threads start: an open out_write or err_write would keep
  // read_all waiting after the child has ended, and an open in_read would leave the endless input
  // stuck on a full pipe instead of failing.
  in_read.reset();
  out_write.reset();
  err_write.reset();
  write_only.reset();

  ChildResult result;
  // Reads and writes on these pipes wait, so each stream gets a thread; otherwise a child stuck on
  // one full pipe could stall the others. The readers fill different members of result, which is
  // returned after the joins.
  std::thread input([&] {
    bool open = write_all(in_write.get(), request.input);
    for (size_t i = 0; open && i < request.input_pieces.size(); ++i) {
      Sleep(50);
      open = write_all(in_write.get(), request.input_pieces[i]);
    }
    while (open && !request.endless_input.empty())
      open = write_all(in_write.get(), request.endless_input);
    in_write.reset();
  });
  std::thread errors([&] {
    if (err_read) read_all(err_read.get(), result.err);
  });
  std::thread output([&] {
    if (out_read)
      read_all(out_read.get(), result.out, request.stdout_mode == StdoutMode::FirstLineThenClosed);
    // Closed while the child may still be running, so that its next write to standard output
    // fails.
    out_read.reset();
  });
  const DWORD limit = static_cast<DWORD>(request.time_limit.count() * 1000);
  if (WaitForSingleObject(process_handle.get(), limit) == WAIT_TIMEOUT) {
    TerminateProcess(process_handle.get(), 1);
    // TerminateProcess does not wait for the end, so this does. The child's pipe ends close with
    // it, which lets the threads finish. The kill sets exit code 1, so killed is what tells it
    // from a child that returned 1.
    WaitForSingleObject(process_handle.get(), INFINITE);
    result.killed = true;
  }
  output.join();
  errors.join();
  input.join();
  DWORD code = 0;
  GetExitCodeProcess(process_handle.get(), &code);
  // Codes above the range of int turn negative, such as 0xC0000005 after an access violation.
  result.exit_code = static_cast<int>(code);
  return result;
}

} // namespace cl_test
