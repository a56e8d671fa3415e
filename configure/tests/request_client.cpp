/*
 * Delivers one message per call over a named pipe on Windows or a Unix stream socket elsewhere.
 * Burst runs this on its own thread, building each message with request(), repeating send() within
 * a limit, then raising the atomic counter that done() reads.
 */
#include "configure/tests/request_client.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <chrono>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <cstdlib>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace request_client {

#ifdef _WIN32

bool send(std::string_view message) {
  HANDLE pipe = CreateFileW(L"\\\\.\\pipe\\com.norvale.pelorin.api-1", GENERIC_WRITE, 0, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  if (pipe == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const BOOL ok =
      WriteFile(pipe, message.data(), static_cast<DWORD>(message.size()), &written, nullptr);
  CloseHandle(pipe);
  return ok && written == message.size();
}

#else

bool send(std::string_view message) {
  const char *folder = std::getenv("XDG_RUNTIME_DIR");
  if (folder == nullptr) return false;
  const std::string path = std::string(folder) + "/com.norvale.pelorin.api-1";
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The zeroed address supplies the terminating zero, so a path that would fill sun_path is
  // refused, not cut short.
  if (path.size() >= sizeof(address.sun_path)) return false;
  path.copy(address.sun_path, sizeof(address.sun_path) - 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool ok = ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0;
  // The socket may take only part of the message, so the rest goes round again; MSG_NOSIGNAL makes
  // a closed peer an error instead of SIGPIPE.
  while (ok && !message.empty()) {
    const ssize_t sent = ::send(fd, message.data(), message.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0)
      ok = false;
    else
      message.remove_prefix(static_cast<std::size_t>(sent));
  }
  ::close(fd);
  return ok;
}

#endif

std::string request(const QStringList &paths, int command_index) {
  const QJsonObject object{{"paths", QJsonArray::fromStringList(paths)},
                           {"commandIndex", command_index}};
  return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

// Members start in declaration order, thread_ last, so count_ and sent_ are ready before the
// lambda uses them.
Burst::Burst(const QStringList &files, int count)
    : count_(count), thread_([this, files] {
        for (int i = 0; i < count_; ++i) {
          const qsizetype n = std::max<qsizetype>(files.size(), 1);
          // With 20 files and 30 requests, i = 19 names 20 paths, i = 20 only 1, and i = 29 all.
          const QStringList paths = i == count_ - 1 ? files : files.mid(0, 1 + i % n);
          const std::string message = request(paths, 0);
          // The listener takes one client at a time.
          for (int attempt = 0; attempt < 200 && !send(message); ++attempt)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
          sent_.fetch_add(1);
        }
      }) {}

Burst::~Burst() {
  join();
}

void Burst::join() {
  // After one join joinable() is false, so the destructor may follow an explicit join().
  if (thread_.joinable()) thread_.join();
}

} // namespace request_client
