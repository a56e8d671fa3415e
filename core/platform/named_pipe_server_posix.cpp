// POSIX stand-in of the request listener: a Unix-domain stream socket named
// like the pipe in the user's runtime folder, mode 0600; one message is what a
// client sends until it closes its end.
#include "core/platform/named_pipe_endpoint.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform::pipe_detail {

namespace {

class UniqueFd {
public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd &&other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd &operator=(UniqueFd &&other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  ~UniqueFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }

private:
  int fd_ = -1;
};

// Logs with a failure that errno does not already hold.
void log_error_with(const char *text, int code) {
  errno = code;
  NamedPipeServer::log_error(text);
}

bool is_own_folder(const struct stat &st) {
  return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

// $XDG_RUNTIME_DIR, or else a folder of the user's own under the temporary
// folder, which other users can see but neither enter nor plant sockets in.
std::optional<std::string> runtime_folder() {
  const char *runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/') return std::string(runtime);
  const char *temp = std::getenv("TMPDIR");
  std::string folder = temp != nullptr && temp[0] == '/' ? temp : "/tmp";
  while (folder.size() > 1 && folder.back() == '/')
    folder.pop_back();
  folder += "/pelorin-" + std::to_string(geteuid());
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    NamedPipeServer::log_error("mkdir() failed");
    return std::nullopt;
  }
  // lstat: a link planted in the folder's place is refused, not followed.
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0) {
    NamedPipeServer::log_error("lstat() failed");
    return std::nullopt;
  }
  if (!is_own_folder(st)) {
    log_error_with("runtime folder is not the user's own", EACCES);
    return std::nullopt;
  }
  return folder;
}

bool fill_address(const std::string &path, sockaddr_un &address) {
  address = {};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof(address.sun_path)) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

const sockaddr *as_sockaddr(const sockaddr_un &address) {
  return reinterpret_cast<const sockaddr *>(&address);
}

enum class Holder { Live, Stale, Foreign };

// Who holds the socket file in the way: a live listener, one that died (a
// socket of ours that nobody accepts on) or something that is not ours.
Holder holder_of(const std::string &path, const sockaddr_un &address) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return Holder::Stale; // gone meanwhile
  if (!S_ISSOCK(st.st_mode) || st.st_uid != geteuid()) return Holder::Foreign;
  // Without blocking: a live listener whose queue is full counts as live.
  const UniqueFd probe(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!probe) return Holder::Foreign;
  if (::connect(probe.get(), as_sockaddr(address), sizeof(address)) == 0 || errno == EAGAIN ||
      errno == EINPROGRESS)
    return Holder::Live;
  return errno == ECONNREFUSED ? Holder::Stale : Holder::Foreign;
}

// Waits until `fd` (none when negative) or the wake pipe is readable, at most
// `timeout_ms` (-1: no limit); errno tells why it Failed.
enum class Ready { Fd, Woken, TimedOut, Failed };

Ready wait_readable(int fd, int wake_fd, int timeout_ms) {
  pollfd fds[2] = {{fd, POLLIN, 0}, {wake_fd, POLLIN, 0}};
  for (;;) {
    const int count = ::poll(fds, 2, timeout_ms);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return Ready::Failed;
    if (count == 0) return Ready::TimedOut;
    if (fds[1].revents != 0) return Ready::Woken;
    return Ready::Fd;
  }
}

// At most this many clients are served at once (each may hold a message of
// up to held_limit bytes); more wait to be accepted.
constexpr std::size_t max_clients = 16;

struct Client {
  UniqueFd fd;
  MessageBuffer message;
  ClientClock clock;
};

enum class Progress { Waiting, Whole, Dropped };

class SocketEndpoint final : public PipeEndpoint {
public:
  SocketEndpoint(UniqueFd listening, std::string path, const struct stat &file, UniqueFd wake_read,
                 UniqueFd wake_write)
      : listening_(std::move(listening)), path_(std::move(path)), device_(file.st_dev),
        inode_(file.st_ino), wake_read_(std::move(wake_read)), wake_write_(std::move(wake_write)) {}

  ~SocketEndpoint() override {
    // The file goes with the listener, unless another program has put its
    // own socket there meanwhile.
    struct stat st {};
    if (::lstat(path_.c_str(), &st) == 0 && st.st_dev == device_ && st.st_ino == inode_)
      ::unlink(path_.c_str());
  }

  // Clients are served side by side: one that connects and sends nothing, or
  // sends slowly, never holds up the next one's request.
  void serve(const Deliver &deliver) override {
    std::vector<Client> clients;
    for (;;) {
      // The wake pipe, the listening socket while there is room for one more
      // client, then each client.
      std::vector<pollfd> fds;
      fds.push_back({wake_read_.get(), POLLIN, 0});
      const bool accepting = clients.size() < max_clients;
      fds.push_back({accepting ? listening_.get() : -1, POLLIN, 0});
      int timeout_ms = -1;
      for (const Client &client : clients) {
        fds.push_back({client.fd.get(), POLLIN, 0});
        const int left = static_cast<int>(client.clock.remaining_ms());
        timeout_ms = timeout_ms < 0 ? left : std::min(timeout_ms, left);
      }
      if (::poll(fds.data(), fds.size(), timeout_ms) < 0) {
        if (errno == EINTR) continue;
        NamedPipeServer::log_error("poll() failed");
        return;
      }
      if (fds[0].revents != 0) return;

      // Clients in the order they came; a finished one goes, and its message
      // is handed on.
      std::vector<std::vector<char>> messages;
      for (std::size_t i = 0; i < clients.size(); ++i) {
        Client &client = clients[i];
        Progress progress = Progress::Waiting;
        if (fds[2 + i].revents != 0) {
          progress = read_available(client);
        } else if (client.clock.remaining_ms() == 0) {
          log_error_with("client stalled", ETIMEDOUT);
          progress = Progress::Dropped;
        }
        if (progress == Progress::Waiting) continue;
        if (progress == Progress::Whole) messages.push_back(client.message.take());
        client.fd = UniqueFd(); // the client's later bytes are refused, not held
      }
      std::erase_if(clients, [](const Client &client) { return !client.fd; });
      for (const std::vector<char> &message : messages) {
        if (woken()) return;
        // A client that connects and closes without a byte (such as a second
        // copy asking whether this one lives) sends no request.
        if (!message.empty()) deliver(message);
      }
      if (accepting && fds[1].revents != 0 && !accept_clients(clients)) return;
    }
  }

  void wake() override {
    const char byte = 1;
    // The pipe is non-blocking: once it holds a byte, more are not needed.
    [[maybe_unused]] const ssize_t written = ::write(wake_write_.get(), &byte, 1);
  }

private:
  bool woken() const {
    pollfd fd{wake_read_.get(), POLLIN, 0};
    return ::poll(&fd, 1, 0) > 0;
  }

  // The socket file's mode already keeps other users out; this also covers a
  // runtime folder with wider rights than it should have.
  static bool is_same_user(int client) {
    ucred peer{};
    socklen_t size = sizeof(peer);
    if (::getsockopt(client, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) {
      NamedPipeServer::log_error("getsockopt(SO_PEERCRED) failed");
      return false;
    }
    if (peer.uid != geteuid()) {
      log_error_with("client is another user", EACCES);
      return false;
    }
    return true;
  }

  // Takes the clients waiting to connect, while there is room; false when
  // the listener was woken meanwhile.
  bool accept_clients(std::vector<Client> &clients) const {
    while (clients.size() < max_clients) {
      UniqueFd fd(::accept4(listening_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
      if (!fd) {
        if (errno == EAGAIN || errno == EINTR || errno == ECONNABORTED) return true;
        // Out of descriptors or the like: wait a little rather than spin.
        NamedPipeServer::log_error("ConnectNamedPipe() failed");
        return wait_readable(-1, wake_read_.get(), 100) == Ready::TimedOut;
      }
      if (!is_same_user(fd.get())) continue;
      clients.push_back(Client{std::move(fd), {}, {}});
    }
    return true;
  }

  // Reads what the client has sent so far. Whole: it closed its end, or the
  // message reached held_limit; Dropped: it failed.
  static Progress read_available(Client &client) {
    while (!client.message.full()) {
      const std::span<char> room = client.message.next_room();
      const ssize_t count = ::read(client.fd.get(), room.data(), room.size());
      if (count > 0) {
        client.message.commit(static_cast<std::size_t>(count));
        client.clock.progressed();
        continue;
      }
      if (count == 0) return Progress::Whole; // the client closed its end
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        if (client.clock.remaining_ms() > 0) return Progress::Waiting;
        log_error_with("client stalled", ETIMEDOUT);
        return Progress::Dropped;
      }
      NamedPipeServer::log_error("ReadFile() failed");
      return Progress::Dropped;
    }
    return Progress::Whole;
  }

  UniqueFd listening_;
  std::string path_;
  dev_t device_;
  ino_t inode_;
  UniqueFd wake_read_;
  UniqueFd wake_write_;
};

} // namespace

std::unique_ptr<PipeEndpoint> PipeEndpoint::create(const std::string &name) {
  if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") {
    log_error_with("CreateNamedPipe() failed", EINVAL);
    return nullptr;
  }
  const std::optional<std::string> folder = runtime_folder();
  if (!folder) return nullptr;
  const std::string path = *folder + "/" + name;
  sockaddr_un address{};
  if (!fill_address(path, address)) {
    log_error_with("CreateNamedPipe() failed", ENAMETOOLONG);
    return nullptr;
  }

  // Copies that start together take turns, so that none of them takes a
  // socket that is bound but not yet listening for one left by a dead program.
  // The lock goes with its descriptor, also when a program dies holding it.
  const UniqueFd turn(
      ::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!turn || ::flock(turn.get(), LOCK_EX) != 0) {
    NamedPipeServer::log_error("CreateNamedPipe() failed");
    return nullptr;
  }

  UniqueFd listening;
  // Each turn either binds, or clears a stale file that stood in the way; a
  // third turn only comes when other copies keep starting at the same time.
  for (int attempt = 0; attempt < 3 && !listening; ++attempt) {
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd) {
      NamedPipeServer::log_error("socket() failed");
      return nullptr;
    }
    // Linux makes the socket file with the socket's own mode (less the
    // umask): 0600 from its first moment, with no window for another user.
    if (::fchmod(fd.get(), 0600) != 0) {
      NamedPipeServer::log_error("fchmod() failed");
      return nullptr;
    }
    if (::bind(fd.get(), as_sockaddr(address), sizeof(address)) == 0) {
      listening = std::move(fd);
      break;
    }
    if (errno != EADDRINUSE) {
      NamedPipeServer::log_error("CreateNamedPipe() failed");
      return nullptr;
    }
    switch (holder_of(path, address)) {
    case Holder::Live:
      // Another copy serves the requests; this one has no listener.
      log_error_with("CreateNamedPipe() failed", EADDRINUSE);
      return nullptr;
    case Holder::Foreign:
      log_error_with("CreateNamedPipe() failed", EEXIST);
      return nullptr;
    case Holder::Stale:
      // Left by a program that died: nobody listens there any more.
      if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        NamedPipeServer::log_error("CreateNamedPipe() failed");
        return nullptr;
      }
      break;
    }
  }
  struct stat file {};
  if (!listening || ::listen(listening.get(), SOMAXCONN) != 0 ||
      ::lstat(path.c_str(), &file) != 0) {
    if (!listening) errno = EADDRINUSE;
    NamedPipeServer::log_error("CreateNamedPipe() failed");
    if (listening) ::unlink(path.c_str());
    return nullptr;
  }
  int wake[2];
  if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
    NamedPipeServer::log_error("pipe() failed");
    ::unlink(path.c_str());
    return nullptr;
  }
  return std::make_unique<SocketEndpoint>(std::move(listening), path, file, UniqueFd(wake[0]),
                                          UniqueFd(wake[1]));
}

void write_log_line(const std::string &line) {
  std::fputs(line.c_str(), stderr);
}

} // namespace platform::pipe_detail
