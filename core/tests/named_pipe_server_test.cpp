// The request listener: whole messages up to the limit and cut ones past it,
// requests in a row and while the handler is busy, stalled clients, a second
// listener on a taken name, stop() at any moment; natively also the socket
// file and the runtime folder it lives in.
#include "core/platform/named_pipe_server.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/tests/recording_pipe_server.h"
#include "core/tests/test_support.h"

#ifdef _WIN32
#include <windows.h>
// After windows.h.
#include <aclapi.h>

#include "core/platform/win32_handle.h"
#else
#include <cerrno>
#include <csignal>
#include <sys/fsuid.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

using namespace std::chrono_literals;
using platform::NamedPipeServer;
using Clock = std::chrono::steady_clock;

// The cases below lean on this limit: a message of up to max_size bytes is expected whole, a
// longer one cut to max_size + 1 bytes. That one extra byte sets a cut message apart from one that
// just fits.
constexpr std::size_t max_size = NamedPipeServer::max_message_size;
constexpr auto patience = test_support::RecordingPipeServer::patience;

// Bytes that tell a cut message from a shifted or padded one.
std::string patterned(std::size_t size) {
  std::string text(size, '\0');
  // The letters repeat every 23 bytes, which does not divide a block of 8192: text[8192] is 'a' +
  // 4, an 'e', so a block lost or read twice shows up as wrong letters.
  for (std::size_t i = 0; i < size; ++i)
    text[i] = static_cast<char>('a' + i % 23);
  return text;
}

using RecordingServer = test_support::RecordingPipeServer;

// The client's end: the pipe opened for writing (waiting while it is busy with
// another client), or the socket connected.
class TestClient {
public:
  // Reports no failure itself, so callers ask connected() before they rely on the connection.
  explicit TestClient(const std::string &name);
  ~TestClient() { close(); }
  // The object owns its handle or descriptor; a copy of the descriptor would be closed twice.
  TestClient(const TestClient &) = delete;
  TestClient &operator=(const TestClient &) = delete;

  bool connected() const;
  // One write of all the bytes (one pipe message); false when the server
  // refused some of them.
  bool send(std::string_view bytes);
  void close();

private:
#ifdef _WIN32
  platform::UniqueHandle handle_;
#else
  // -1 means not connected, both after a failed connect and after close().
  int fd_ = -1;
#endif
};

// One whole request: connect, write, close.
bool send_request(const std::string &name, std::string_view bytes) {
  // The client is closed on return, once the result is known. A stream has no message boundaries,
  // so on a socket that close marks the request's end. True says only that the bytes were taken,
  // not that the handler ran; tests use wait_for() for that.
  TestClient client(name);
  return client.connected() && client.send(bytes);
}

#ifdef _WIN32

// Widens byte by byte, which is right for ASCII names only.
std::wstring full_pipe_name(const std::string &name) {
  return L"\\\\.\\pipe\\" + std::wstring(name.begin(), name.end());
}

TestClient::TestClient(const std::string &name) {
  const std::wstring full = full_pipe_name(name);
  const auto deadline = Clock::now() + patience;
  // Only a busy pipe is tried again; any other error, such as no pipe of that name, returns at
  // once with an empty handle. WaitNamedPipeW's result is not needed: another client may take the
  // free instance first, so only the next CreateFileW decides.
  while (Clock::now() < deadline) {
    handle_ = platform::own_file_handle(
        CreateFileW(full.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    if (handle_ || GetLastError() != ERROR_PIPE_BUSY) return;
    WaitNamedPipeW(full.c_str(), 1000);
  }
}

bool TestClient::connected() const {
  return handle_ != nullptr;
}

bool TestClient::send(std::string_view bytes) {
  DWORD written = 0;
  return WriteFile(handle_.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                   nullptr) &&
         written == bytes.size();
}

void TestClient::close() {
  handle_.reset();
}

#else

// Reads the variable at each call, so it follows whatever ScopedEnv has set. The variable must be
// set, because a std::string cannot be built from a null pointer.
std::string socket_path(const std::string &name) {
  return std::string(std::getenv("XDG_RUNTIME_DIR")) + "/" + name;
}

int connect_socket(const std::string &path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // copy() writes no terminator; the zeroed struct and the byte held back supply it.
  path.copy(address.sun_path, sizeof(address.sun_path) - 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0)
    return fd;
  // Keeps errno's cause out of the result: a socket that could not be made and one that could not
  // connect both come back as -1.
  if (fd >= 0) ::close(fd);
  return -1;
}

TestClient::TestClient(const std::string &name) : fd_(connect_socket(socket_path(name))) {}

bool TestClient::connected() const {
  return fd_ >= 0;
}

bool TestClient::send(std::string_view bytes) {
  // A stream may take only part of the bytes, so the rest is sent in further rounds. An
  // interrupted call is repeated; empty input succeeds without a call.
  while (!bytes.empty()) {
    // Without MSG_NOSIGNAL, writing to a connection the listener has closed would raise SIGPIPE
    // and end the whole test program instead of returning an error.
    const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

void TestClient::close() {
  // The check and the reset let the destructor run after an explicit close(). Closing the old
  // number again could hit a descriptor that another thread has opened since.
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

// An environment variable set for one test and put back after it.
class ScopedEnv {
public:
  ScopedEnv(const char *name, const char *value) : name_(name) {
    // Copied into a string, because the pointer getenv() returns may not survive the change made
    // next.
    if (const char *old = std::getenv(name)) old_ = old;
    // A null value removes the variable for the object's lifetime, which is not the same as
    // setting it to an empty text.
    if (value != nullptr)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

private:
  // Only the pointer is kept, so the name must outlive the object; the callers pass literals.
  const char *name_;
  // Without a value when the variable was not set before, so that the destructor unsets it again.
  std::optional<std::string> old_;
};

#endif

// Each test's sockets live in a runtime folder of its own (natively).
class NamedPipeServerTest : public ::testing::Test {
protected:
  // Must stay declared before runtime_env_: members are built in order and destroyed in reverse,
  // so the variable gets its path from a finished folder and is put back while the folder object
  // still exists.
  test_support::TempFolder runtime_;
#ifndef _WIN32
  ScopedEnv runtime_env_{"XDG_RUNTIME_DIR", runtime_.path().c_str()};
#endif
};

TEST_F(NamedPipeServerTest, MessagesArriveWholeUpToTheLimitAndCutPastIt) {
  struct Case {
    const char *name;
    std::size_t sent;
    std::size_t received;
  };
  const Case cases[] = {
      {"one byte", 1, 1},
      {"one read's worth", 8192, 8192},
      {"one byte past the first read", 8193, 8193},
      {"several growing reads", 300000, 300000},
      {"exactly the limit", max_size, max_size},
      {"one byte past the limit", max_size + 1, max_size + 1},
      {"far past the limit", 3 * max_size, max_size + 1},
  };
  RecordingServer server;
  server.start();
  ASSERT_TRUE(server.is_listening());
  std::size_t count = 0;
  for (const auto &c : cases) {
    const std::string message = patterned(c.sent);
    // Checked only for the message far past the limit; for the one a single byte past it, either
    // result is accepted.
    const bool whole = send_request(server.name(), message);
    // Past what the listener reads, the rest is refused rather than taken in.
    if (c.sent > 2 * max_size) {
      EXPECT_FALSE(whole) << c.name;
    }
    // The count runs from the server's start, so this waits for the message just sent before the
    // next goes out. The size is asserted first because back() needs a message to be there.
    const auto received = server.wait_for(++count);
    ASSERT_EQ(received.size(), count) << c.name;
    EXPECT_EQ(received.back().size(), c.received) << c.name;
    // Compared inside EXPECT_TRUE, so a failure does not print hundreds of thousands of letters.
    EXPECT_TRUE(received.back() == message.substr(0, c.received)) << c.name;
  }
}

TEST_F(NamedPipeServerTest, RequestsInARowArriveInOrderWhileTheHandlerIsBusy) {
  RecordingServer server;
  // Each message keeps the listener for a while, so that the next clients
  // queue up behind it.
  server.on_message = [](const std::vector<char> &) { std::this_thread::sleep_for(50ms); };
  // The handler is set before start(), so no listener thread can read it while it is being
  // written.
  server.start();
  constexpr int count = 6;
  // One thread sends them all, each client closed before the next connects, so the order sent is
  // the order to expect.
  for (int i = 0; i < count; ++i)
    EXPECT_TRUE(send_request(server.name(), "request " + std::to_string(i))) << i;
  const auto received = server.wait_for(count);
  ASSERT_EQ(received.size(), static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i)
    EXPECT_EQ(received[static_cast<std::size_t>(i)], "request " + std::to_string(i));
}

TEST_F(NamedPipeServerTest, StalledClientIsDroppedAndTheNextGetsThrough) {
  struct Case {
    const char *name;
    std::string_view sent_before_stalling;
  };
  std::vector<Case> cases = {{"sends nothing", ""}};
#ifndef _WIN32
  // A pipe message arrives whole or not at all; a stream can stop halfway.
  cases.push_back({"stops halfway", "{\"paths\":[\"Z:\\\\a"});
#endif
  for (const auto &c : cases) {
    RecordingServer server;
    server.start();
    // Stays open until the end of the round, after the join below, so the next request cannot get
    // through merely because this client left.
    TestClient stalled(server.name());
    ASSERT_TRUE(stalled.connected()) << c.name;
    if (!c.sent_before_stalling.empty()) {
      ASSERT_TRUE(stalled.send(c.sent_before_stalling));
    }
    // Sent from its own thread because connecting to a pipe can block while the stalled client
    // occupies it.
    std::thread next([&] { EXPECT_TRUE(send_request(server.name(), "next")) << c.name; });
    const auto received = server.wait_for(1);
    next.join();
    // Also shows that the half request is not delivered as a message of its own.
    EXPECT_EQ(received, std::vector<std::string>{"next"}) << c.name;
  }
}

#ifndef _WIN32
// The socket serves its clients side by side: idle ones connected first hold
// up neither the request that follows them nor each other, and are still
// served when they send at last.
TEST_F(NamedPipeServerTest, IdleClientsHoldUpNoRequestAndAreStillServed) {
  RecordingServer server;
  server.start();
  std::vector<std::unique_ptr<TestClient>> idle;
  for (int i = 0; i < 3; ++i) {
    idle.push_back(std::make_unique<TestClient>(server.name()));
    ASSERT_TRUE(idle.back()->connected());
  }
  ASSERT_TRUE(send_request(server.name(), "request"));
  EXPECT_EQ(server.wait_for(1), std::vector<std::string>{"request"});
  // Each client sends and closes before the next one does, which gives the late messages their
  // expected order.
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(idle[static_cast<std::size_t>(i)]->send("late " + std::to_string(i)));
    idle[static_cast<std::size_t>(i)]->close();
  }
  // Four since the start: the request above and the three late ones.
  EXPECT_EQ(server.wait_for(4),
            (std::vector<std::string>{"request", "late 0", "late 1", "late 2"}));
}
#endif

TEST_F(NamedPipeServerTest, SecondListenerOnTheNameEndsWhileTheFirstKeepsServing) {
  RecordingServer first;
  first.start();
  ASSERT_TRUE(first.is_listening());
  // Takes the first one's name, where a server built without an argument is not told which name to
  // use.
  RecordingServer second(first.name());
  second.start();
  EXPECT_FALSE(second.is_listening());
  EXPECT_TRUE(first.is_listening());
  EXPECT_TRUE(send_request(first.name(), "for the first"));
  EXPECT_EQ(first.wait_for(1), std::vector<std::string>{"for the first"});
  second.stop(); // must not take the first one's name with it
  EXPECT_TRUE(send_request(first.name(), "still the first"));
  EXPECT_EQ(first.wait_for(2), (std::vector<std::string>{"for the first", "still the first"}));
  EXPECT_TRUE(second.messages().empty());
}

TEST_F(NamedPipeServerTest, OfCopiesStartingTogetherExactlyOneListens) {
  for (int round = 0; round < 5; ++round) {
    // A new name for each round, so nothing left from the round before can decide who wins.
    const std::string name = RecordingServer::unique_pipe_name();
    std::vector<std::unique_ptr<RecordingServer>> copies;
    for (int i = 0; i < 4; ++i)
      copies.push_back(std::make_unique<RecordingServer>(name));
    std::vector<std::thread> starting;
    for (auto &copy : copies)
      starting.emplace_back([&copy] { copy->start(); });
    // Which copies listen is looked at only after every start() has returned; before that the
    // outcome could still change.
    for (auto &thread : starting)
      thread.join();
    RecordingServer *listening = nullptr;
    int count = 0;
    for (auto &copy : copies)
      if (copy->is_listening()) {
        listening = copy.get();
        ++count;
      }
    // Has to end the test when it fails: with no copy listening, the pointer used below would be
    // null.
    ASSERT_EQ(count, 1) << "round " << round;
    EXPECT_TRUE(send_request(name, "to the one"));
    EXPECT_EQ(listening->wait_for(1), std::vector<std::string>{"to the one"});
  }
}

TEST_F(NamedPipeServerTest, StopJoinsPromptlyWhateverTheListenerWaitsFor) {
  enum class Waiting { ForAClient, ForAStalledClient };
  for (const Waiting waiting : {Waiting::ForAClient, Waiting::ForAStalledClient}) {
    RecordingServer server;
    server.start();
    // TestClient can be neither copied nor moved, so emplace() builds it in place, and only for
    // the stalled case. It stays connected through stop() and the restart.
    std::optional<TestClient> stalled;
    if (waiting == Waiting::ForAStalledClient) {
      stalled.emplace(server.name());
      ASSERT_TRUE(stalled->connected());
      std::this_thread::sleep_for(100ms); // let the listener take it
    }
    const auto before = Clock::now();
    server.stop();
    // Well below the stall time-out: stop() did not wait for the client.
    EXPECT_LT(Clock::now() - before, 2s);
    EXPECT_FALSE(server.is_listening());
    // A client must now fail to connect. The pipe client does so without using up its patience,
    // since a missing pipe is not a busy one.
    EXPECT_FALSE(TestClient(server.name()).connected());
    // The name is free again for the next start.
    server.start();
    EXPECT_TRUE(server.is_listening());
    EXPECT_TRUE(send_request(server.name(), "after a restart"));
    EXPECT_EQ(server.wait_for(1), std::vector<std::string>{"after a restart"});
  }
}

TEST_F(NamedPipeServerTest, StopRacesConnectingClients) {
  for (int round = 0; round < 5; ++round) {
    RecordingServer server;
    std::atomic<bool> stopped{false};
    std::atomic<int> late{0};
    // Counts handler calls that begin after stop() has returned.
    server.on_message = [&](const std::vector<char> &) {
      if (stopped) ++late;
    };
    server.start();
    std::atomic<bool> done{false};
    std::vector<std::thread> clients;
    for (int i = 0; i < 3; ++i)
      clients.emplace_back([&, i] {
        // Results are ignored, since requests are bound to fail once the listener stops.
        while (!done)
          send_request(server.name(), "client " + std::to_string(i));
      });
    // Moves the stop to another moment each round: at once in round 0, after 40 ms in round 4.
    std::this_thread::sleep_for(std::chrono::milliseconds(10 * round));
    server.stop();
    // Set only after stop() has returned, so a call still running during stop() is not counted.
    // The clients go on until they see done, which gives a late call the chance to show itself.
    stopped = true;
    done = true;
    for (auto &client : clients)
      client.join();
    EXPECT_FALSE(server.is_listening());
    EXPECT_EQ(late, 0) << "round " << round;
  }
}

TEST_F(NamedPipeServerTest, HandlerMayFailOrStopTheListener) {
  RecordingServer server;
  std::atomic<int> calls{0};
  server.on_message = [&](const std::vector<char> &message) {
    ++calls;
    if (std::string(message.begin(), message.end()) == "fail")
      throw std::runtime_error("handler failed");
    // Calls stop() from within the handler, so it must return without waiting for this very call
    // to end.
    if (std::string(message.begin(), message.end()) == "stop") server.stop();
  };
  server.start();
  EXPECT_TRUE(send_request(server.name(), "fail"));
  EXPECT_TRUE(send_request(server.name(), "stop"));
  // The message whose handler threw is not recorded: calls reaches 2, yet only "stop" comes back.
  // Its arrival also shows that the exception did not end the listener.
  EXPECT_EQ(server.wait_for(1), std::vector<std::string>{"stop"});
  const auto deadline = Clock::now() + patience;
  // The listener may still be winding down after the handler's stop(), so its end is polled for,
  // up to patience, instead of checked once.
  while (server.is_listening() && Clock::now() < deadline)
    std::this_thread::sleep_for(10ms);
  EXPECT_FALSE(server.is_listening());
  EXPECT_EQ(calls, 2);
}

#ifdef _WIN32

TEST_F(NamedPipeServerTest, OnlyTheCurrentUserMayOpenThePipe) {
  RecordingServer server;
  server.start();
  // READ_CONTROL is the right needed to read the pipe's access list through this handle.
  platform::UniqueHandle client = platform::own_file_handle(
      CreateFileW(full_pipe_name(server.name()).c_str(), GENERIC_WRITE | READ_CONTROL, 0, nullptr,
                  OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(client);
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  const DWORD status = GetSecurityInfo(client.get(), SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION,
                                       nullptr, nullptr, &dacl, nullptr, &descriptor);
  // The dacl pointer points into this descriptor, so the owner has to live until the entry has
  // been compared.
  const platform::UniqueLocalMemory descriptor_owner(descriptor);
  client.reset();
  ASSERT_EQ(status, static_cast<DWORD>(ERROR_SUCCESS));
  // A null list would grant everyone full access, so it is ruled out before the entries are
  // counted.
  ASSERT_NE(dacl, nullptr);
  HANDLE token = nullptr;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
  const platform::UniqueHandle token_owner(token);
  // Holds the TOKEN_USER and, behind it, the SID that its pointer refers to; aligned because it is
  // read through a cast. The user pointer below is valid only as long as this buffer.
  alignas(TOKEN_USER) unsigned char user_buffer[256];
  DWORD size = 0;
  ASSERT_TRUE(GetTokenInformation(token, TokenUser, user_buffer, sizeof(user_buffer), &size));
  const PSID user = reinterpret_cast<TOKEN_USER *>(user_buffer)->User.Sid;
  // A single entry that allows the current user leaves no entry for anyone else.
  ASSERT_EQ(dacl->AceCount, 1);
  void *ace = nullptr;
  ASSERT_TRUE(GetAce(dacl, 0, &ace));
  const auto *allowed = static_cast<ACCESS_ALLOWED_ACE *>(ace);
  EXPECT_EQ(allowed->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
  // The SID is stored inside the entry itself, beginning at SidStart, so that field's address is
  // the SID's address.
  EXPECT_TRUE(EqualSid(const_cast<DWORD *>(&allowed->SidStart), user));
}

#else

// Gives the permission bits as four octal digits, such as "0600", or "missing". Tests that only
// ask whether something exists check for a length of 4, as "missing" has 7. lstat() reports a link
// itself, not its target.
std::string mode_of(const std::string &path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return "missing";
  char text[8];
  std::snprintf(text, sizeof(text), "%04o", static_cast<unsigned>(st.st_mode & 07777));
  return text;
}

TEST_F(NamedPipeServerTest, SocketFileIsTheUsersAloneAndGoesWithTheListener) {
  RecordingServer server;
  // Even with nothing masked the file never grants more than the user's rights.
  const mode_t old_mask = ::umask(0);
  server.start();
  ::umask(old_mask);
  ASSERT_TRUE(server.is_listening());
  EXPECT_EQ(mode_of(socket_path(server.name())), "0600");
  server.stop();
  EXPECT_EQ(mode_of(socket_path(server.name())), "missing");
}

// A socket file whose program died without removing it.
void leave_stale_socket(const std::string &path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  path.copy(address.sun_path, sizeof(address.sun_path) - 1);
  // bind() creates the file and closing the descriptor does not remove it, so the path remains
  // with nobody listening behind it.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  // ASSERT_EQ needs a function returning void and ends only this one, so the caller checks for the
  // file itself.
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
  ::listen(fd, 1);
  ::close(fd);
}

TEST_F(NamedPipeServerTest, StaleSocketFileIsReplaced) {
  RecordingServer server;
  // The server has its name before it is started, so the stale file can be put exactly where it
  // will listen.
  leave_stale_socket(socket_path(server.name()));
  ASSERT_EQ(mode_of(socket_path(server.name())).size(), 4u);
  server.start();
  ASSERT_TRUE(server.is_listening());
  EXPECT_TRUE(send_request(server.name(), "to the new listener"));
  EXPECT_EQ(server.wait_for(1), std::vector<std::string>{"to the new listener"});
}

TEST_F(NamedPipeServerTest, FileInTheWayThatIsNoSocketIsLeftAlone) {
  RecordingServer server;
  runtime_.write_file(std::u16string(server.name().begin(), server.name().end()), "mine");
  server.start();
  EXPECT_FALSE(server.is_listening());
  // Only that the file is still there; its mode depends on the mask in force.
  EXPECT_EQ(mode_of(socket_path(server.name())).size(), 4u);
}

TEST_F(NamedPipeServerTest, ClientOfAnotherUserIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can connect as another user";
  RecordingServer server;
  server.start();
  const std::string path = socket_path(server.name());
  // The child passes the file's checks as root but connects as "nobody", so
  // only the listener's own check of the peer stands in its way.
  const pid_t child = ::fork();
  // The child leaves through _exit() on each path, so it never runs the parent's destructors or
  // the remaining tests. Code 2 means the user could not be changed, 3 that the connection failed.
  if (child == 0) {
    // The saved user id stays 0, which is what permits the setfsuid(0) after it. The order
    // matters: changing the effective id also changes the id used for file access, so root's must
    // be restored afterwards.
    if (::setresuid(65534, 65534, 0) != 0) ::_exit(2);
    ::setfsuid(0);
    const int fd = connect_socket(path);
    if (fd < 0) ::_exit(3);
    // The listener may have dropped the connection already: the send may fail.
    const char text[] = "from nobody";
    [[maybe_unused]] const ssize_t sent = ::send(fd, text, sizeof(text) - 1, MSG_NOSIGNAL);
    ::_exit(0);
  }
  int status = 0;
  // The child has finished before the user's own request goes out, so a message accepted from it
  // would appear in the list below.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(send_request(server.name(), "from the user"));
  EXPECT_EQ(server.wait_for(1), std::vector<std::string>{"from the user"});
}

// Does not use the fixture, which would set the very variable that has to be missing here.
TEST(NamedPipeServerRuntimeFolder, OwnFolderUnderTheTemporaryFolderWithoutXdgRuntimeDir) {
  struct Case {
    const char *name;
    // Brings the folder into the case's state before the server starts.
    std::function<void(const std::filesystem::path &folder)> prepare;
    bool listens;
  };
  namespace fs = std::filesystem;
  const Case cases[] = {
      {"made when missing", [](const fs::path &) {}, true},
      {"taken when the user's own", [](const fs::path &folder) { ::mkdir(folder.c_str(), 0700); },
       true},
      {"refused when others may enter",
       [](const fs::path &folder) {
         ::mkdir(folder.c_str(), 0700);
         ::chmod(folder.c_str(), 0755);
       },
       false},
      {"refused when a link",
       [](const fs::path &folder) {
         // The target is the user's own with mode 0700, so the link is the only ground left for
         // refusing it.
         fs::create_directory(folder.string() + "-target");
         ::chmod((folder.string() + "-target").c_str(), 0700);
         fs::create_directory_symlink(folder.string() + "-target", folder);
       },
       false},
      {"refused when a file", [](const fs::path &folder) { std::ofstream(folder) << "x"; }, false},
      {"refused when another user's",
       [](const fs::path &folder) {
         ::mkdir(folder.c_str(), 0700);
         if (::chown(folder.c_str(), 65534, 65534) != 0) fs::remove(folder);
       },
       false},
  };
  for (const auto &c : cases) {
    // Only root can give a folder to another user, so the case is passed over for everyone else.
    if (std::string_view(c.name) == "refused when another user's" && geteuid() != 0) continue;
    test_support::TempFolder temp;
    ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
    // The trailing slash checks that the listener still arrives at the same folder as the path
    // built below.
    ScopedEnv temp_env("TMPDIR", (temp.path().string() + "/").c_str());
    // The effective user id ends the name, so each user gets a separate folder under a shared
    // temporary one.
    const fs::path folder = temp.path() / ("pelorin-" + std::to_string(geteuid()));
    c.prepare(folder);
    RecordingServer server;
    server.start();
    EXPECT_EQ(server.is_listening(), c.listens) << c.name;
    if (!c.listens) continue;
    EXPECT_EQ(mode_of(folder.string()), "0700") << c.name;
    EXPECT_EQ(mode_of((folder / server.name()).string()), "0600") << c.name;
    // Set only once the server is listening, so it cannot affect the choice of folder; it is there
    // for socket_path(), which the client uses. Being the last ScopedEnv made, it is undone first,
    // and the older ones then restore the original values.
    ScopedEnv found("XDG_RUNTIME_DIR", folder.c_str());
    EXPECT_TRUE(send_request(server.name(), c.name));
    EXPECT_EQ(server.wait_for(1), std::vector<std::string>{c.name});
  }
}

#endif

} // namespace
