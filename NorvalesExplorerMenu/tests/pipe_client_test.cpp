// The link to the configuration window: the request text, the command line of
// the launch, the pipe client against a test listener, the retry schedule with
// a stand-in program, and the error box.
#include "NorvalesExplorerMenu/pipe_client.h"

#include <windows.h>
// The shell's headers need windows.h first.
#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "NorvalesExplorerMenu/tests/test_pipe_listener.h"
#include "NorvalesExplorerMenu/tests/ui_driver.h"
#include "commands/nv_config.h"
#include "core/text_conversion.h"

using OpenResult = NamedPipeClient::OpenResult;

// Readable failures: gtest finds this beside the type.
void PrintTo(OpenResult result, std::ostream *out) {
  switch (result) {
  case OpenResult::opened:
    *out << "opened";
    return;
  case OpenResult::busy:
    *out << "busy";
    return;
  case OpenResult::absent:
    *out << "absent";
    return;
  }
}

namespace {

// Copies unit by unit. On Windows wchar_t is a 16-bit UTF-16 unit, so surrogate pairs come through
// unchanged.
std::u16string u16(const std::wstring &text) {
  return std::u16string(text.begin(), text.end());
}

// A link whose sleeps are recorded instead of slept, and whose program must
// not be started unless the test says so.
struct RecordingLink {
  // The waits asked for, in order and in milliseconds; the tests compare them with full_schedule.
  std::vector<DWORD> sleeps;
  // Counts how often the link asked for the program's path. A launch that then fails counts as
  // well, so 0 proves that no launch was even tried.
  int launches_asked = 0;
  // Whether the recorded sleeps are slept as well, for a test that needs the
  // schedule's time to pass.
  bool sleeps_pass = false;
  ConfigureLink link;
  // The two callbacks set below capture this, so the object must stay where it was made: a copy or
  // a moved one would still record into the first. With no program given the path is empty, and a
  // launch would fail.
  explicit RecordingLink(std::u16string program = {}) {
    link.pipe_name = test_pipe::unique_name();
    // A started stand-in is waited for until it takes input or ends (each
    // mode does one or the other, and every one ends within its lifetime), so
    // that a start slower than the product's 5 s on a busy machine cannot
    // turn a case into a timeout; the not-ready case sets its own time.
    link.ready_timeout_ms = INFINITE;
    // The wait is recorded before it is slept, so the list already holds a step while that step is
    // running.
    link.sleep = [this](DWORD ms) {
      sleeps.push_back(ms);
      if (sleeps_pass) Sleep(ms);
    };
    link.app_path = [this, program] {
      ++launches_asked;
      return program;
    };
  }
};

std::u16string standin_program() {
  return u16(ui_driver::standins_folder() + L"PelorinConfigure.exe");
}

// Sets the variables in the test process, from which a program started later inherits them. They
// must therefore be set before the request is sent, and they stay set until the next call replaces
// them.
void set_standin_environment(const wchar_t *mode, const std::u16string &pipe,
                             const std::wstring &out = L"") {
  SetEnvironmentVariableW(L"PELORIN_STANDIN_MODE", mode);
  SetEnvironmentVariableW(L"PELORIN_STANDIN_PIPE", std::wstring(pipe.begin(), pipe.end()).c_str());
  // A null value deletes the variable, so a test without an output file does not pass on the path
  // of the test before it.
  SetEnvironmentVariableW(L"PELORIN_STANDIN_OUT", out.empty() ? nullptr : out.c_str());
  SetEnvironmentVariableW(L"PELORIN_STANDIN_LIFETIME", L"4000");
}

// Turns the outcome into one string, so that a test can compare success and failure alike.
// Exceptions not derived from std::exception pass through.
std::string error_of(const std::function<void()> &action) {
  try {
    action();
  } catch (const std::exception &error) {
    return error.what();
  }
  return "(no exception)";
}

// A file that is missing or cannot be opened reads as an empty string, which standin_received
// takes as "not written yet".
std::string read_file(const std::wstring &path) {
  std::ifstream in(std::filesystem::path(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Where the stand-in serving `pipe` writes the request it takes; no older
// file of that name is left.
std::wstring standin_out_file(const std::u16string &pipe) {
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  // The unique pipe name is part of the file name, so two tests do not read each other's requests.
  const std::wstring out =
      std::wstring(temp) + L"pelorin-standin-" + std::wstring(pipe.begin(), pipe.end()) + L".txt";
  DeleteFileW(out.c_str());
  return out;
}

// The request the stand-in wrote, once it is there; the file is removed.
std::string standin_received(const std::wstring &out) {
  // Each poll reads the file anew and keeps the text for the return value. If the wait gives up,
  // the result is empty and the caller's comparison fails.
  std::string received;
  ui_driver::wait_until([&] { return !(received = read_file(out)).empty(); });
  DeleteFileW(out.c_str());
  return received;
}

// Compared in full, both as the text of the exception and as the reason in the error box.
const std::string busy_window_error =
    "NamedPipeClient::open() failed: a configuration window is running but stays busy with "
    "another request. Try again once it has taken that one.";

// The waits double from 10 ms up to 640 ms and stay there, ten in all: 630 ms for the first six
// and 4 x 640 = 2560 ms for the rest, 3190 ms together.
const std::vector<DWORD> full_schedule = {10, 20, 40, 80, 160, 320, 640, 640, 640, 640};

// The length is checked first because std::equal takes its range from sleeps alone and would read
// past the end of a shorter schedule. An empty list passes, so callers that need a wait check for
// it themselves.
bool is_start_of_schedule(const std::vector<DWORD> &sleeps) {
  return sleeps.size() <= full_schedule.size() &&
         std::equal(sleeps.begin(), sleeps.end(), full_schedule.begin());
}

// Another client holding the listener's only instance, so that the pipe is
// busy until it lets go (after writing a message of its own).
class OtherClient {
public:
  explicit OtherClient(const std::u16string &pipe)
      : handle_(
            platform::own_file_handle(CreateFileW(test_pipe::full_name(pipe).c_str(), GENERIC_WRITE,
                                                  0, nullptr, OPEN_EXISTING, 0, nullptr))) {}
  // The thread is joined before release() runs here, since both use handle_, which has no lock. If
  // the thread has already let go, the second release() does nothing.
  ~OtherClient() {
    if (thread_.joinable()) thread_.join();
    release();
  }
  OtherClient(const OtherClient &) = delete;
  OtherClient &operator=(const OtherClient &) = delete;

  bool holds() const { return handle_ != nullptr; }
  bool released() const { return released_; }
  // The flag is set last, so whoever sees released() return true knows that the message is written
  // and the handle closed. "first" goes out as 5 bytes, without its terminating null.
  void release() {
    if (!handle_) return;
    DWORD written = 0;
    WriteFile(handle_.get(), "first", 5, &written, nullptr);
    handle_.reset();
    released_ = true;
  }
  // To be called once per object: assigning to a thread that is still joinable ends the program.
  void release_after(DWORD ms) {
    thread_ = std::thread([this, ms] {
      Sleep(ms);
      release();
    });
  }

private:
  platform::UniqueHandle handle_;
  // Atomic because a test reads it while the thread of release_after may be setting it.
  std::atomic<bool> released_{false};
  std::thread thread_;
};

} // namespace

TEST(MakeOpenRequest, EscapesAndKeepsKeyOrder) {
  struct Case {
    const char *name;
    std::int32_t index;
    std::vector<std::u16string> paths;
    std::string json;
  };
  const Case cases[] = {
      {"backslashes doubled",
       2,
       {u"C:\\data\\a.txt"},
       R"({"paths":["C:\\data\\a.txt"],"commandIndex":2})"},
      {"quote escaped", -1, {u"C:\\x\"y"}, R"({"paths":["C:\\x\"y"],"commandIndex":-1})"},
      {"control characters",
       0,
       {u"a\nb\tc\x01"},
       R"({"paths":["a\nb\tc\u0001"],"commandIndex":0})"},
      {"non-ASCII as UTF-8",
       5,
       {u"C:\\caf\u00e9", u"D:\\\U0001F600"},
       "{\"paths\":[\"C:\\\\caf\xC3\xA9\",\"D:\\\\\xF0\x9F\x98\x80\"],\"commandIndex\":5}"},
      {"no paths", -1, {}, R"({"paths":[],"commandIndex":-1})"},
      {"selection order kept",
       1,
       {u"Z:\\b", u"Z:\\a"},
       R"({"paths":["Z:\\b","Z:\\a"],"commandIndex":1})"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(make_open_request(c.index, c.paths), c.json) << c.name;
}

TEST(AppLauncherCommandLine, QuotesWhatWouldOtherwiseSplit) {
  struct Case {
    std::vector<std::u16string> args;
    std::u16string line;
  };
  const Case cases[] = {
      {{u"C:\\Program Files\\x\\PelorinConfigure.exe"},
       u"\"C:\\Program Files\\x\\PelorinConfigure.exe\""},
      {{u"C:\\x\\PelorinConfigure.exe"}, u"C:\\x\\PelorinConfigure.exe"},
      {{u"a", u""}, u"a \"\""},
      {{u"a b\\"}, u"\"a b\\\\\""},
      {{u"say \"hi\""}, u"\"say \\\"hi\\\"\""},
      {{u"x\\\\\"y"}, u"\"x\\\\\\\\\\\"y\""},
      {{u"tab\there"}, u"\"tab\there\""},
      {{u"C:\\no\\space\\"}, u"C:\\no\\space\\"},
  };
  for (const auto &c : cases) {
    const std::u16string line = AppLauncher::command_line(c.args);
    EXPECT_EQ(line, c.line) << std::string(line.begin(), line.end());
  }
}

TEST(AppLauncherCommandLine, ProgramReceivesEachArgumentUnchanged) {
  const std::vector<std::u16string> args = {u"prog.exe", u"a b",      u"say \"hi\"", u"end\\",
                                            u"",         u"x\\\\\"y", u"tab\there"};
  const std::u16string line = AppLauncher::command_line(args);
  int count = 0;
  // Windows' own parser reads the line back, which checks the quoting independently of the
  // expected texts in the test above.
  LPWSTR *parsed = CommandLineToArgvW(reinterpret_cast<const wchar_t *>(line.c_str()), &count);
  // Takes ownership before the assertions, which return from the test when they fail and would
  // otherwise leak the block.
  const platform::UniqueLocalMemory parsed_owner(parsed);
  ASSERT_NE(parsed, nullptr);
  ASSERT_EQ(count, static_cast<int>(args.size()));
  // Starts at 1 because the parser treats the program name by different quoting rules from the
  // other arguments.
  for (int i = 1; i < count; ++i)
    EXPECT_EQ(u16(parsed[i]), args[static_cast<std::size_t>(i)]) << i;
}

TEST(SendToConfigureApp, RunningWindowGetsTheRequestAtOnce) {
  RecordingLink recording;
  // The second argument is the number of messages the listener takes before it is finished.
  test_pipe::Listener listener(recording.link.pipe_name, 1);
  ASSERT_TRUE(listener.created());
  const std::vector<std::u16string> paths = {u"C:\\data\\a \"q\".txt", u"C:\\data\\b"};
  send_to_configure_app(2, paths, recording.link);
  ASSERT_EQ(listener.messages().size(), 1u);
  EXPECT_EQ(listener.messages()[0], make_open_request(2, paths));
  // No wait and no launch: the first attempt to open the pipe must already have succeeded.
  EXPECT_TRUE(recording.sleeps.empty());
  EXPECT_EQ(recording.launches_asked, 0);
}

TEST(NamedPipeClient, OpenTellsAnOpenPipeFromABusyAndAnAbsentOne) {
  enum class Server { none, waiting, serving_another_client, between_two_clients };
  struct Case {
    const char *name;
    Server server;
    OpenResult result;
  };
  const Case cases[] = {
      {"no pipe", Server::none, OpenResult::absent},
      {"the instance waits for a client", Server::waiting, OpenResult::opened},
      {"the instance serves another client", Server::serving_another_client, OpenResult::busy},
      // As the window's listener is while it hands the request before over.
      {"the instance is between two clients", Server::between_two_clients, OpenResult::busy},
  };
  for (const Case &c : cases) {
    const std::u16string name = test_pipe::unique_name();
    platform::UniqueHandle server;
    if (c.server != Server::none) {
      // A new instance can be opened by a client even before the server calls ConnectNamedPipe, so
      // creating it is enough for the waiting case.
      server = test_pipe::create(name);
      ASSERT_TRUE(server) << c.name;
    }
    std::optional<OtherClient> other;
    if (c.server == Server::serving_another_client || c.server == Server::between_two_clients) {
      // Declared after the server handle, so the client's end closes first when the case is over.
      other.emplace(name);
      ASSERT_TRUE(other->holds()) << c.name;
    }
    // After the disconnect the instance still exists but listens for nobody until ConnectNamedPipe
    // is called again. The name is found, no instance is free, and that must read as busy, not as
    // absent.
    if (c.server == Server::between_two_clients) {
      other->release();
      ASSERT_TRUE(DisconnectNamedPipe(server.get())) << c.name;
    }
    NamedPipeClient client(name);
    EXPECT_EQ(client.open(), c.result) << c.name;
    EXPECT_EQ(client.is_open(), c.result == OpenResult::opened) << c.name;
  }
}

TEST(NamedPipeClient, ABusyPipeIsToldAtOnceNotWaitedFor) {
  const std::u16string name = test_pipe::unique_name();
  test_pipe::Listener listener(name, 2);
  ASSERT_TRUE(listener.created());
  OtherClient other(name);
  ASSERT_TRUE(other.holds());
  // An open() that waited for a free instance would return only after these 1500 ms and find
  // released() true. One that answers at once returns long before.
  other.release_after(1500);
  NamedPipeClient client(name);
  EXPECT_EQ(client.open(), OpenResult::busy);
  EXPECT_FALSE(other.released()) << "the attempt waited for the other client";
  // Once the instance is free again, an attempt gets it.
  EXPECT_TRUE(ui_driver::wait_until([&] { return client.open() == OpenResult::opened; }));
  EXPECT_EQ(error_of([&] { client.send_message("second"); }), "(no exception)");
  // Closed before the messages are asked for, so that the listener sees the end of this
  // connection.
  client.close();
  EXPECT_EQ(listener.messages(), (std::vector<std::string>{"first", "second"}));
}

TEST(SendToConfigureApp, ABusyWindowIsWaitedForAndNoSecondProgramStarted) {
  struct Case {
    const char *name;
    // The sleep of the schedule at whose start the other client lets go; 0: never.
    std::size_t frees_at;
  };
  const Case cases[] = {
      {"lets go at the first step", 1},
      {"lets go late in the schedule", 6},
      {"stays busy throughout", 0},
  };
  for (const Case &c : cases) {
    // No program: a launch would fail the request with its own error.
    RecordingLink recording;
    // The listener needs the time to take the other client's message.
    recording.sleeps_pass = c.frees_at != 0;
    // With a release there are two messages to take, the other client's and ours. In the case that
    // stays busy only "first" ever arrives, and a listener expecting two would not finish.
    test_pipe::Listener listener(recording.link.pipe_name, c.frees_at != 0 ? 2 : 1);
    ASSERT_TRUE(listener.created()) << c.name;
    OtherClient other(recording.link.pipe_name);
    ASSERT_TRUE(other.holds()) << c.name;
    // The recording callback is copied out before it is replaced, because the new one calls it.
    const auto record = recording.link.sleep;
    recording.link.sleep = [&, record](DWORD ms) {
      // The size plus one is the number of the step about to be recorded. With frees_at 1 the pipe
      // is let go before the 10 ms wait, with 6 before the 320 ms one; 0 matches no step, as the
      // sum is at least 1.
      if (recording.sleeps.size() + 1 == c.frees_at) other.release();
      record(ms);
    };
    const std::vector<std::u16string> paths = {u"C:\\second"};
    const std::string error = error_of([&] { send_to_configure_app(-1, paths, recording.link); });
    // A busy pipe means that a window exists, so no launch may be tried in any of the cases, not
    // even once the schedule has run out.
    EXPECT_EQ(recording.launches_asked, 0) << c.name;
    if (c.frees_at == 0) {
      EXPECT_EQ(error, busy_window_error) << c.name;
      EXPECT_EQ(recording.sleeps, full_schedule) << c.name;
      // Lets the listener take its one message and finish; until then messages() would have
      // nothing to return.
      other.release();
      EXPECT_EQ(listener.messages(), std::vector<std::string>{"first"}) << c.name;
    } else {
      // Without our request the listener would wait for it for ever.
      ASSERT_EQ(error, "(no exception)") << c.name;
      // A lower bound only: the listener needs a moment to take "first" and listen again, so
      // further steps may pass before our attempt gets through.
      EXPECT_GE(recording.sleeps.size(), c.frees_at) << c.name;
      EXPECT_TRUE(is_start_of_schedule(recording.sleeps)) << c.name;
      EXPECT_EQ(listener.messages(),
                (std::vector<std::string>{"first", make_open_request(-1, paths)}))
          << c.name;
    }
  }
}

TEST(SendToConfigureApp, AWindowThatClosesWhileBusyIsStartedAfresh) {
  RecordingLink recording(standin_program());
  recording.sleeps_pass = true;
  const std::wstring out = standin_out_file(recording.link.pipe_name);
  set_standin_environment(L"pipe:100", recording.link.pipe_name, out);
  // Created without a listener thread, so that the test itself can close the server's end and make
  // the window disappear.
  platform::UniqueHandle window = test_pipe::create(recording.link.pipe_name);
  ASSERT_TRUE(window);
  OtherClient other(recording.link.pipe_name);
  ASSERT_TRUE(other.holds());
  // At the first step the window is still busy; then it closes.
  std::optional<int> launches_while_busy;
  const auto record = recording.link.sleep;
  recording.link.sleep = [&, record](DWORD ms) {
    // Runs in the first wait only, as the optional is filled from then on. Both ends of the pipe
    // are closed here, so the next attempt finds no pipe and goes on to the launch.
    if (!launches_while_busy) {
      launches_while_busy = recording.launches_asked;
      other.release();
      window.reset();
    }
    record(ms);
  };
  const std::vector<std::u16string> paths = {u"C:\\data\\one"};
  ASSERT_EQ(error_of([&] { send_to_configure_app(1, paths, recording.link); }), "(no exception)");
  // Recorded in the first wait: while the pipe was merely busy, no program had been asked for.
  EXPECT_EQ(launches_while_busy, 0);
  EXPECT_EQ(recording.launches_asked, 1);
  // One step while busy, then the schedule from its start after the launch.
  ASSERT_FALSE(recording.sleeps.empty());
  EXPECT_EQ(recording.sleeps.front(), full_schedule.front());
  // The first wait belongs to the busy window and the rest start over, for example 10, 10, 20, 40.
  // Carrying on with 20 after the launch would leave the new program less time.
  EXPECT_TRUE(is_start_of_schedule({recording.sleeps.begin() + 1, recording.sleeps.end()}));
  EXPECT_EQ(standin_received(out), make_open_request(1, paths));
}

TEST(SendToConfigureApp, AServerOfAnotherUserOrSessionIsTreatedAsAbsent) {
  const std::optional<ProcessIdentity> ours = process_identity(GetCurrentProcessId());
  ASSERT_TRUE(ours);
  ProcessIdentity other_user = *ours;
  BYTE system_sid[SECURITY_MAX_SID_SIZE] = {};
  DWORD sid_size = sizeof(system_sid);
  ASSERT_TRUE(CreateWellKnownSid(WinLocalSystemSid, nullptr, system_sid, &sid_size));
  // Only the bytes that the call filled are kept, since the buffer has room for the largest SID.
  other_user.user_sid.assign(system_sid, system_sid + sid_size);
  // Under the LocalSystem account the two identities would be equal and the "another user" case
  // would test nothing.
  ASSERT_NE(other_user, *ours);
  ProcessIdentity other_session = *ours;
  ++other_session.session;
  struct Case {
    const char *name;
    std::optional<ProcessIdentity> server;
    bool trusted;
  };
  const Case cases[] = {
      {"same user and session", ours, true},
      {"another user", other_user, false},
      {"another session", other_session, false},
      {"cannot be told", std::nullopt, false},
  };
  for (const Case &c : cases) {
    RecordingLink recording(standin_program());
    set_standin_environment(L"never", recording.link.pipe_name);
    std::vector<DWORD> asked;
    // Stands in for the lookup of the server's identity: it notes which process was asked about
    // and gives the answer of the case.
    recording.link.identify_server = [&](DWORD process) {
      asked.push_back(process);
      return c.server;
    };
    test_pipe::Listener listener(recording.link.pipe_name, 1);
    ASSERT_TRUE(listener.created()) << c.name;
    const std::vector<std::u16string> paths = {u"C:\\private\\report.txt"};
    const std::string error = error_of([&] { send_to_configure_app(4, paths, recording.link); });
    ASSERT_FALSE(asked.empty()) << c.name;
    // The listener is in this process.
    EXPECT_EQ(asked.front(), GetCurrentProcessId()) << c.name;
    const std::vector<std::string> messages = listener.messages();
    if (c.trusted) {
      EXPECT_EQ(error, "(no exception)") << c.name;
      EXPECT_EQ(recording.launches_asked, 0) << c.name;
      EXPECT_EQ(messages, std::vector<std::string>{make_open_request(4, paths)}) << c.name;
    } else {
      // As with no window: the program is started and the pipe tried on the
      // schedule; the stranger is never written to, and the box says why.
      EXPECT_EQ(error, "NamedPipeClient::open() failed: '" +
                           wstring_to_utf8(u16(test_pipe::full_name(recording.link.pipe_name))) +
                           "' is served by a program of another user or session")
          << c.name;
      EXPECT_EQ(recording.launches_asked, 1) << c.name;
      EXPECT_EQ(recording.sleeps, full_schedule) << c.name;
      // An attempt that connects, checks the server and closes again may count as an empty
      // message. What must not arrive is any byte of the request.
      for (const std::string &message : messages)
        EXPECT_EQ(message, "") << c.name;
    }
  }
}

TEST(ProcessIdentity, IsTheUserAndSessionOfTheProcess) {
  const std::optional<ProcessIdentity> ours = process_identity(GetCurrentProcessId());
  ASSERT_TRUE(ours);
  EXPECT_TRUE(IsValidSid(const_cast<unsigned char *>(ours->user_sid.data())));
  // The stored SID has exactly its own length. Trailing bytes would make two identities of the
  // same user compare unequal.
  EXPECT_EQ(ours->user_sid.size(),
            GetLengthSid(const_cast<unsigned char *>(ours->user_sid.data())));
  DWORD session = 0;
  ASSERT_TRUE(ProcessIdToSessionId(GetCurrentProcessId(), &session));
  EXPECT_EQ(ours->session, session);
  // No process has the id 0 that could be asked.
  EXPECT_FALSE(process_identity(0));
}

TEST(SendToConfigureApp, ARequestPastTheWindowsLimitIsNeverSent) {
  struct Case {
    std::size_t size;
    bool sent;
  };
  // The limit is inclusive: a request of exactly that size is sent, and one byte more is refused.
  for (const Case &c :
       {Case{configure_request_limit, true}, Case{configure_request_limit + 1, false}}) {
    const std::vector<std::u16string> paths = test_pipe::selection_of_request_size(c.size);
    // Makes sure that the helper hit the size exactly, as both cases depend on a single byte.
    ASSERT_EQ(make_open_request(-1, paths).size(), c.size);
    RecordingLink recording(standin_program());
    test_pipe::Listener listener(recording.link.pipe_name, 1);
    ASSERT_TRUE(listener.created());
    const std::string error = error_of([&] { send_to_configure_app(-1, paths, recording.link); });
    if (c.sent) {
      EXPECT_EQ(error, "(no exception)");
      ASSERT_EQ(listener.messages().size(), 1u);
      EXPECT_EQ(listener.messages()[0].size(), c.size);
    } else {
      EXPECT_EQ(error, "The selection is too large for the configuration window: its " +
                           std::to_string(paths.size()) + " paths take " + std::to_string(c.size) +
                           " bytes, more than the 8388608 bytes the window takes. Select "
                           "fewer items.");
      // Nothing was started or tried, and the first message the window gets
      // is one sent after the refusal.
      EXPECT_EQ(recording.launches_asked, 0);
      EXPECT_TRUE(recording.sleeps.empty());
      // The listener still waits for its one message, so this one both lets it finish and shows
      // that nothing came before it.
      NamedPipeClient later(recording.link.pipe_name);
      ASSERT_EQ(later.open(), OpenResult::opened);
      later.send_message("later");
      later.close();
      EXPECT_EQ(listener.messages(), std::vector<std::string>{"later"});
    }
  }
}

TEST(SendToConfigureApp, MissingProgramFailsWithoutStartingAnything) {
  const std::u16string missing =
      u16(ui_driver::standins_folder() + L"NoSuchFolder\\PelorinConfigure.exe");
  RecordingLink recording(missing);
  const std::string error = error_of([&] { send_to_configure_app(0, {u"C:\\a"}, recording.link); });
  EXPECT_EQ(error,
            "Pelorin Configure App not found at: " + std::string(missing.begin(), missing.end()));
  // The missing file is noticed before the retries begin, so the user is told without waiting for
  // the schedule.
  EXPECT_TRUE(recording.sleeps.empty());
}

TEST(SendToConfigureApp, ProgramThatNeverListensGetsTheFullSchedule) {
  RecordingLink recording(standin_program());
  set_standin_environment(L"never", recording.link.pipe_name);
  const std::string error = error_of([&] { send_to_configure_app(0, {u"C:\\a"}, recording.link); });
  // The plain message, without a reason added: the pipe was neither busy nor served by another
  // user or session.
  EXPECT_EQ(error, "NamedPipeClient::open() failed");
  EXPECT_EQ(recording.sleeps, full_schedule);
  EXPECT_EQ(recording.launches_asked, 1);
}

TEST(SendToConfigureApp, AProgramNotReadyInTimeStillGetsTheRetries) {
  struct Case {
    const char *name;
    const wchar_t *mode;
    bool listens;
  };
  const Case cases[] = {
      // As the configuration window starting for the first time on a busy
      // machine: its pipe is there before it takes input.
      {"listens before it is ready", L"late:2500", true},
      {"neither ready nor listening", L"stuck", false},
  };
  for (const Case &c : cases) {
    RecordingLink recording(standin_program());
    // Far shorter than the stand-in takes; the retries take their real time.
    recording.link.ready_timeout_ms = 200;
    recording.sleeps_pass = true;
    const std::wstring out = standin_out_file(recording.link.pipe_name);
    set_standin_environment(c.mode, recording.link.pipe_name, out);
    const std::vector<std::u16string> paths = {u"C:\\data\\slow"};
    const std::string error = error_of([&] { send_to_configure_app(4, paths, recording.link); });
    EXPECT_EQ(recording.launches_asked, 1) << c.name;
    if (c.listens) {
      EXPECT_EQ(error, "(no exception)") << c.name;
      EXPECT_TRUE(is_start_of_schedule(recording.sleeps)) << c.name;
      EXPECT_EQ(standin_received(out), make_open_request(4, paths)) << c.name;
    } else {
      // The timeout of the launch is reported and not the failed open that followed it, because it
      // is the earlier cause. It comes only after the whole schedule has been tried.
      EXPECT_EQ(error, "WaitForInputIdle() timed out") << c.name;
      EXPECT_EQ(recording.sleeps, full_schedule) << c.name;
    }
  }
}

TEST(SendToConfigureApp, ProgramThatEndsAtOnceIsAFailure) {
  RecordingLink recording(standin_program());
  // The stand-in ends without ever taking input: the launcher's wait (see
  // RecordingLink) ends with its end, however long the start takes.
  set_standin_environment(L"exit:3", recording.link.pipe_name);
  const std::string error = error_of([&] { send_to_configure_app(0, {u"C:\\a"}, recording.link); });
  const std::u16string program = standin_program();
  EXPECT_EQ(error,
            "Process exited with code 3:\n'" + std::string(program.begin(), program.end()) + "'");
  // Unlike a program that is merely slow, one that has ended cannot open the pipe any more, so no
  // retry is made.
  EXPECT_TRUE(recording.sleeps.empty());
}

TEST(SendToConfigureApp, StartedProgramReceivesTheRequestOnceItListens) {
  // A plain link and not a RecordingLink: its own sleep is used, so here the schedule runs in real
  // time.
  ConfigureLink link;
  link.pipe_name = test_pipe::unique_name();
  link.app_path = [] { return standin_program(); };
  // As in RecordingLink: the start is waited for however long it takes; the
  // pipe comes 150 ms after it, well inside the schedule's 3190 ms.
  link.ready_timeout_ms = INFINITE;
  const std::wstring out = standin_out_file(link.pipe_name);
  set_standin_environment(L"pipe:150", link.pipe_name, out);
  const std::vector<std::u16string> paths = {u"C:\\data\\one", u"C:\\data\\two"};
  // An assertion that ends the test, since after a failed request the wait for the output file
  // would be in vain.
  ASSERT_EQ(error_of([&] { send_to_configure_app(3, paths, link); }), "(no exception)");
  EXPECT_EQ(standin_received(out), make_open_request(3, paths));
}

TEST(OpenConfigureApp, FailureShowsTheErrorBoxCaptionedWithTheTitle) {
  const std::u16string missing =
      u16(ui_driver::standins_folder() + L"Missing\\PelorinConfigure.exe");
  const std::vector<std::u16string> too_large =
      test_pipe::selection_of_request_size(configure_request_limit + 1);
  struct Case {
    const char *name;
    std::vector<std::u16string> paths;
    std::wstring reason;
    bool window_busy = false;
  };
  const Case cases[] = {
      {"program missing",
       {u"C:\\a"},
       L"Pelorin Configure App not found at: " + std::wstring(missing.begin(), missing.end())},
      {"window busy throughout",
       {u"C:\\a"},
       std::wstring(busy_window_error.begin(), busy_window_error.end()),
       true},
      {"selection too large", too_large,
       L"The selection is too large for the configuration window: its " +
           std::to_wstring(too_large.size()) + L" paths take " +
           std::to_wstring(configure_request_limit + 1) +
           L" bytes, more than the 8388608 bytes the window takes. Select fewer items."},
  };
  for (const Case &c : cases) {
    // The missing program serves all three cases. Only the first gets as far as the launch: the
    // busy window rules one out, and the oversized selection is refused before the pipe is tried.
    RecordingLink recording(missing);
    // Declared in this order so that the other client lets go before the
    // listener is closed.
    std::optional<test_pipe::Listener> listener;
    std::optional<OtherClient> other;
    if (c.window_busy) {
      listener.emplace(recording.link.pipe_name, 1);
      other.emplace(recording.link.pipe_name);
      ASSERT_TRUE(other->holds()) << c.name;
    }
    std::wstring caption;
    std::vector<std::wstring> texts;
    // The message box blocks the thread that opens it, so the helper has to be running before the
    // call below. It reads the box and presses OK, which lets the call return.
    ui_driver::Helper helper([&] {
      HWND box = ui_driver::wait_for_dialog(L"More Commands... Error");
      if (box == nullptr) return;
      caption = ui_driver::window_text(box);
      texts = ui_driver::static_texts(box);
      ui_driver::press(box, IDOK);
    });
    open_configure_app(nullptr, c.paths, u"More Commands...", -1, recording.link);
    // The helper writes caption and texts without a lock, so they may be read only after this
    // join.
    helper.join();
    EXPECT_EQ(caption, L"More Commands... Error") << c.name;
    const std::wstring expected =
        L"Failed to open Pelorin Configure App with selected paths\n\n" + c.reason;
    // The box can hold other static controls beside the message, so one exact match among the
    // texts is enough.
    bool found = false;
    for (const auto &text : texts)
      found = found || text == expected;
    EXPECT_TRUE(found) << c.name << ": message box texts: " << texts.size();
  }
}

TEST(NamedPipeClient, WritesOnlyToAnOpenPipeAndReportsAFailedWrite) {
  // open() is not called on this client, so the write must be refused with a message of its own
  // before any system call is made.
  NamedPipeClient closed(test_pipe::unique_name());
  EXPECT_EQ(error_of([&] { closed.send_message("x"); }),
            "NamedPipeClient::send_message(): named pipe is not open");

  const std::u16string name = test_pipe::unique_name();
  const platform::UniqueHandle server = test_pipe::create(name);
  ASSERT_TRUE(server);
  NamedPipeClient client(name);
  ASSERT_EQ(client.open(), OpenResult::opened);
  // The listener drops the connection before the request is written.
  DisconnectNamedPipe(server.get());
  const std::string error = error_of([&] { client.send_message("{}"); });
  // Only the start of the text is compared, as rfind with position 0 looks nowhere else. The error
  // number after it depends on how the system reports the dropped connection.
  EXPECT_EQ(error.rfind("WriteFile() failed with error ", 0), 0u) << error;
}

TEST(NamedPipeClient, ListenerMayIdentifyButNeverImpersonateTheUser) {
  if (ui_driver::running_under_wine())
    GTEST_SKIP() << "Wine's pipes ignore the client's quality-of-service level";
  const std::u16string name = test_pipe::unique_name();
  const platform::UniqueHandle server = test_pipe::create(name);
  ASSERT_TRUE(server);
  // Starts at a level that the test does not accept, so a value left unset cannot pass for the
  // right one.
  SECURITY_IMPERSONATION_LEVEL level = SecurityDelegation;
  bool measured = false;
  std::thread listener([&] {
    // A client that connected between the creation of the pipe and this call makes it fail with
    // ERROR_PIPE_CONNECTED, which is a connection all the same.
    if (!ConnectNamedPipe(server.get(), nullptr) && GetLastError() != ERROR_PIPE_CONNECTED) return;
    char buffer[64];
    DWORD read = 0;
    // Windows lets a server impersonate a client only after it has read from the pipe, so the read
    // must come first.
    ReadFile(server.get(), buffer, sizeof(buffer), &read, nullptr);
    if (!ImpersonateNamedPipeClient(server.get())) return;
    HANDLE token = nullptr;
    // TRUE makes the access check use the process's own identity. The thread is impersonating at
    // this point, and a token of identification level could not pass that check.
    if (OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token)) {
      const platform::UniqueHandle token_owner(token);
      DWORD size = 0;
      measured = GetTokenInformation(token, TokenImpersonationLevel, &level, sizeof(level), &size);
    }
    // Reached whether or not the token could be opened, so the thread does not go on under the
    // client's identity.
    RevertToSelf();
  });
  // The listener is joined on every path, before its findings are read: a
  // thread left joinable would end the test program.
  {
    NamedPipeClient client(name);
    if (client.open() == OpenResult::opened) {
      EXPECT_EQ(error_of([&] { client.send_message("{}"); }), "(no exception)");
    } else {
      ADD_FAILURE() << "the client could not open the pipe";
      // A plain client ends the listener's wait for one.
      const platform::UniqueHandle plain =
          platform::own_file_handle(CreateFileW(test_pipe::full_name(name).c_str(), GENERIC_WRITE,
                                                0, nullptr, OPEN_EXISTING, 0, nullptr));
    }
  }
  // The join also makes level and measured, which are plain variables written by the thread, ready
  // to be read here.
  listener.join();
  if (!measured) GTEST_SKIP() << "this system does not report the client's impersonation level";
  // At this level a server can find out who the client is but cannot act in the client's name.
  EXPECT_EQ(level, SecurityIdentification);
}

TEST(ConfigureAppPath, ComesFromTheInstalledConfiguration) {
  // The configuration is global to the process, so one left by an earlier test is removed first to
  // reach the error.
  NVConfig::set_global(nullptr);
  EXPECT_EQ(error_of([] { default_configure_app_path(); }),
            "NVConfig::set_global() has not been called, call NVConfigLive::install() or "
            "NVConfigTest::install()");
  // The folder ends in a backslash, and the path expected below has just one before the program's
  // name.
  NVConfigTest::install(u"C:\\Program Files\\Pelorin\\", u"C:\\user");
  EXPECT_EQ(default_configure_app_path(), u"C:\\Program Files\\Pelorin\\PelorinConfigure.exe");
  // Clears the global again, so that later tests do not run with these folders.
  NVConfig::set_global(nullptr);
}
