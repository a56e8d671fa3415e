// The extension's own client against the configuration program's real
// listener: requests of every size up to the window's limit arrive whole,
// requests in a row all reach a window that is still busy with the one before,
// and the menu's path shows no error box on the way.
#include "NorvalesExplorerMenu/pipe_client.h"

#include <windows.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "NorvalesExplorerMenu/tests/test_pipe_listener.h"
#include "NorvalesExplorerMenu/tests/ui_driver.h"
#include "core/tests/recording_pipe_server.h"

namespace {

using test_support::RecordingPipeServer;

// A link to the test's listener whose sleeps are recorded, and which fails the
// test when it is asked for the program to start.
struct ListenerLink {
  std::atomic<int> launches_asked{0};
  std::vector<DWORD> sleeps;
  ConfigureLink link;
  explicit ListenerLink(const RecordingPipeServer &server) {
    link.pipe_name = std::u16string(server.name().begin(), server.name().end());
    link.sleep = [this](DWORD ms) { sleeps.push_back(ms); };
    link.app_path = [this] {
      ++launches_asked;
      return std::u16string(u"C:\\no such folder\\PelorinConfigure.exe");
    };
  }
};

// The window listens again once it has handed the last request over; until
// then its pipe is busy, and a request would wait for it on the schedule.
void wait_until_listening(const RecordingPipeServer &server) {
  const std::wstring pipe =
      test_pipe::full_name(std::u16string(server.name().begin(), server.name().end()));
  ui_driver::wait_until([&] { return WaitNamedPipeW(pipe.c_str(), 1) != FALSE; });
}

std::vector<std::u16string> many_paths(std::size_t count, std::size_t length) {
  std::vector<std::u16string> paths;
  for (std::size_t i = 0; i < count; ++i) {
    std::u16string path = u"C:\\Users\\me\\Documents\\" + std::u16string(length, u'x');
    const std::string number = std::to_string(i);
    path.append(number.begin(), number.end());
    paths.push_back(path + u".txt");
  }
  return paths;
}

} // namespace

TEST(ConfigureLink, RealClientsRequestsArriveWholeAtTheRealListener) {
  struct Case {
    const char *name;
    std::int32_t index;
    std::vector<std::u16string> paths;
  };
  const Case cases[] = {
      {"one path", 3, {u"C:\\data\\a \"q\".txt"}},
      {"More Commands...", -1, {u"C:\\data\\caf\u00e9", u"D:\\\U0001F600"}},
      {"one path longer than the first read", 0, many_paths(1, 20000)},
      {"thousands of paths", 7, many_paths(5000, 40)},
      {"the longest request the window takes", -1,
       test_pipe::selection_of_request_size(configure_request_limit)},
  };
  RecordingPipeServer server;
  server.start();
  ASSERT_TRUE(server.is_listening());
  ListenerLink link(server);
  std::size_t count = 0;
  for (const auto &c : cases) {
    const std::string request = make_open_request(c.index, c.paths);
    if (c.paths.size() > 1000) {
      EXPECT_GT(request.size(), 100u * 1024) << c.name;
    }
    wait_until_listening(server);
    send_to_configure_app(c.index, c.paths, link.link);
    const auto received = server.wait_for(++count);
    ASSERT_EQ(received.size(), count) << c.name;
    EXPECT_EQ(received.back().size(), request.size()) << c.name;
    EXPECT_TRUE(received.back() == request) << c.name;
  }
  EXPECT_EQ(link.launches_asked, 0);
  EXPECT_TRUE(link.sleeps.empty());
}

TEST(ConfigureLink, RequestsInARowAllReachAWindowStillBusyWithTheOneBefore) {
  RecordingPipeServer server;
  // The window takes its time with each request, as a large selection would,
  // and its pipe is busy meanwhile.
  server.on_message = [](const std::vector<char> &) { Sleep(100); };
  server.start();
  ListenerLink link(server);
  // A busy pipe is a window at work: each request waits for it on the
  // schedule, and none asks for the program to be started.
  link.link.sleep = [&link](DWORD ms) {
    link.sleeps.push_back(ms);
    Sleep(ms);
  };
  constexpr int count = 5;
  for (int i = 0; i < count; ++i)
    send_to_configure_app(i, {u"C:\\data\\" + std::u16string(1, u'a' + i)}, link.link);
  const auto received = server.wait_for(count);
  ASSERT_EQ(received.size(), static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i)
    EXPECT_EQ(received[static_cast<std::size_t>(i)],
              make_open_request(i, {u"C:\\data\\" + std::u16string(1, u'a' + i)}));
  EXPECT_EQ(link.launches_asked, 0);
  // The requests did meet the busy pipe, and no wait is longer than the
  // schedule's step.
  EXPECT_FALSE(link.sleeps.empty());
  for (const DWORD ms : link.sleeps)
    EXPECT_LE(ms, 640u);
}

TEST(ConfigureLink, MenuPathSendsTheSelectionWithoutAnErrorBox) {
  RecordingPipeServer server;
  server.start();
  ListenerLink link(server);
  const std::vector<std::u16string> paths = many_paths(300, 60);
  // Should the request fail, the box is answered so that the test can end.
  std::wstring box;
  ui_driver::Helper helper([&] {
    HWND found = nullptr;
    ui_driver::wait_until([&] {
      found = ui_driver::find_dialog(L"More Commands... Error");
      return found != nullptr || !server.messages().empty();
    });
    if (found != nullptr) {
      box = ui_driver::window_text(found);
      ui_driver::press(found, IDOK);
    }
  });
  open_configure_app(nullptr, paths, u"More Commands...", -1, link.link);
  helper.join();
  EXPECT_EQ(box, L"");
  EXPECT_EQ(server.wait_for(1), std::vector<std::string>{make_open_request(-1, paths)});
}
