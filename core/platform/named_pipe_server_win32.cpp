// The request listener on a Win32 named pipe: the first and only instance of
// "\\.\pipe\" + name, inbound, message mode, open to the current user alone and
// to no remote client. Overlapped calls let stop() wake it at any wait.
#include "core/platform/named_pipe_endpoint.h"

#include <windows.h>
// After windows.h.
#include <sddl.h>

#include <optional>
#include <vector>

#include "core/platform/win32_handle.h"
#include "core/platform/win32_text.h"
#include "core/text_conversion.h"

namespace platform::pipe_detail {

namespace {

// A security descriptor whose DACL grants the process's user alone, so that
// no other user's program can send requests (or take the pipe's place).
UniqueLocalMemory current_user_only() {
  HANDLE token_handle = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token_handle)) return nullptr;
  const UniqueHandle token(token_handle);
  DWORD size = 0;
  GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
  std::vector<unsigned char> user(size);
  if (size == 0 || !GetTokenInformation(token.get(), TokenUser, user.data(), size, &size))
    return nullptr;
  wchar_t *sid_text = nullptr;
  if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER *>(user.data())->User.Sid, &sid_text))
    return nullptr;
  const UniqueLocalMemory sid_owner(sid_text);
  // Protected, so that nothing is inherited; full access for the user alone.
  const std::wstring sddl = L"D:P(A;;GA;;;" + std::wstring(sid_text) + L")";
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1,
                                                            &descriptor, nullptr))
    return nullptr;
  return UniqueLocalMemory(descriptor);
}

UniqueHandle manual_reset_event() {
  return UniqueHandle(CreateEventW(nullptr, TRUE, FALSE, nullptr));
}

class PipeInstance final : public PipeEndpoint {
public:
  PipeInstance(UniqueHandle pipe, UniqueHandle io_done, UniqueHandle woken)
      : pipe_(std::move(pipe)), io_done_(std::move(io_done)), woken_(std::move(woken)) {}

  // The one instance serves every client in turn: it is disconnected after
  // each message, never closed and made again, so the pipe exists for as long
  // as the listener runs. A client that comes meanwhile finds it busy and
  // tries again shortly.
  void serve(const Deliver &deliver) override {
    for (;;) {
      const Connection connection = connect();
      if (connection == Connection::Woken) return;
      if (connection == Connection::Failed) {
        NamedPipeServer::log_error("ConnectNamedPipe() failed");
        DisconnectNamedPipe(pipe_.get());
        // Rather than spin on a failure that keeps coming.
        if (WaitForSingleObject(woken_.get(), 100) != WAIT_TIMEOUT) return;
        continue;
      }
      const std::optional<std::vector<char>> message = read_message();
      // Whatever the client has not sent yet is refused, not held.
      DisconnectNamedPipe(pipe_.get());
      if (is_woken()) return;
      if (message) deliver(*message);
    }
  }

  void wake() override { SetEvent(woken_.get()); }

private:
  enum class Connection { Connected, Woken, Failed };
  enum class Outcome { Done, Woken, TimedOut };

  bool is_woken() const { return WaitForSingleObject(woken_.get(), 0) != WAIT_TIMEOUT; }

  // Waits for the overlapped call to finish, at most `timeout_ms`; when woken
  // or out of time first, cancels it and waits until it let go of its buffer.
  Outcome finish(OVERLAPPED &overlapped, DWORD timeout_ms) {
    const HANDLE events[] = {io_done_.get(), woken_.get()};
    const DWORD result = WaitForMultipleObjects(2, events, FALSE, timeout_ms);
    if (result == WAIT_OBJECT_0) return Outcome::Done;
    CancelIoEx(pipe_.get(), &overlapped);
    DWORD ignored = 0;
    GetOverlappedResult(pipe_.get(), &overlapped, &ignored, TRUE);
    return result == WAIT_TIMEOUT ? Outcome::TimedOut : Outcome::Woken;
  }

  OVERLAPPED new_overlapped() const {
    OVERLAPPED overlapped{};
    overlapped.hEvent = io_done_.get();
    return overlapped;
  }

  Connection connect() {
    OVERLAPPED overlapped = new_overlapped();
    if (ConnectNamedPipe(pipe_.get(), &overlapped)) return Connection::Connected;
    switch (GetLastError()) {
    case ERROR_PIPE_CONNECTED: // the client came before this call
    case ERROR_NO_DATA:        // ... and has closed its end, but its message is there
      return Connection::Connected;
    case ERROR_IO_PENDING:
      break;
    default:
      return Connection::Failed;
    }
    if (finish(overlapped, INFINITE) != Outcome::Done) return Connection::Woken;
    DWORD ignored = 0;
    return GetOverlappedResult(pipe_.get(), &overlapped, &ignored, FALSE) ? Connection::Connected
                                                                          : Connection::Failed;
  }

  // One message in reads of growing size, cut at the buffer's limit; nothing
  // when the client stalls or fails, or the listener is woken.
  std::optional<std::vector<char>> read_message() {
    MessageBuffer message;
    ClientClock clock;
    while (!message.full()) {
      const std::span<char> room = message.next_room();
      OVERLAPPED overlapped = new_overlapped();
      BOOL ok =
          ReadFile(pipe_.get(), room.data(), static_cast<DWORD>(room.size()), nullptr, &overlapped);
      DWORD error = ok ? ERROR_SUCCESS : GetLastError();
      if (error == ERROR_IO_PENDING) {
        const Outcome outcome = finish(overlapped, clock.remaining_ms());
        if (outcome != Outcome::Done) {
          if (outcome == Outcome::TimedOut) {
            SetLastError(ERROR_TIMEOUT);
            NamedPipeServer::log_error("client stalled");
          }
          return std::nullopt;
        }
      }
      DWORD read = 0;
      if (error == ERROR_SUCCESS || error == ERROR_IO_PENDING || error == ERROR_MORE_DATA) {
        ok = GetOverlappedResult(pipe_.get(), &overlapped, &read, FALSE);
        error = ok ? ERROR_SUCCESS : GetLastError();
      }
      message.commit(read);
      if (error == ERROR_SUCCESS) return message.take();
      if (error != ERROR_MORE_DATA) {
        SetLastError(error);
        NamedPipeServer::log_error("ReadFile() failed");
        return std::nullopt;
      }
      clock.progressed();
    }
    return message.take();
  }

  UniqueHandle pipe_;
  UniqueHandle io_done_;
  UniqueHandle woken_;
};

} // namespace

std::unique_ptr<PipeEndpoint> PipeEndpoint::create(const std::string &name) {
  const UniqueLocalMemory descriptor = current_user_only();
  if (!descriptor) {
    NamedPipeServer::log_error("security descriptor failed");
    return nullptr;
  }
  SECURITY_ATTRIBUTES security{sizeof(security), descriptor.get(), FALSE};
  const std::u16string full_name = u"\\\\.\\pipe\\" + utf8_decode(name);
  // The first instance: when another live program holds the name, this fails
  // and that program keeps serving the requests.
  UniqueHandle pipe(CreateNamedPipeW(
      as_wide(full_name),
      PIPE_ACCESS_INBOUND | FILE_FLAG_FIRST_PIPE_INSTANCE | FILE_FLAG_OVERLAPPED,
      PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 0, 0,
      0, &security));
  if (!pipe || pipe.get() == INVALID_HANDLE_VALUE) {
    NamedPipeServer::log_error("CreateNamedPipe() failed");
    return nullptr;
  }
  UniqueHandle io_done = manual_reset_event();
  UniqueHandle woken = manual_reset_event();
  if (!io_done || !woken) {
    NamedPipeServer::log_error("CreateEvent() failed");
    return nullptr;
  }
  return std::make_unique<PipeInstance>(std::move(pipe), std::move(io_done), std::move(woken));
}

void write_log_line(const std::string &line) {
  OutputDebugStringW(as_wide(utf8_decode(line)));
}

} // namespace platform::pipe_detail
