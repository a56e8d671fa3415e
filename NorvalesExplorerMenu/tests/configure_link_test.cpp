// The extension's own client against the configuration program's real
// listener: requests of every size arrive whole, requests in a row all reach
// the running window without starting another copy, and the menu's path shows
// no error box on the way.
#include "NorvalesExplorerMenu/pipe_client.h"

#include <windows.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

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
    send_to_configure_app(c.index, c.paths, link.link);
    const auto received = server.wait_for(++count);
    ASSERT_EQ(received.size(), count) << c.name;
    EXPECT_EQ(received.back().size(), request.size()) << c.name;
    EXPECT_TRUE(received.back() == request) << c.name;
  }
  EXPECT_EQ(link.launches_asked, 0);
  EXPECT_TRUE(link.sleeps.empty());
}

TEST(ConfigureLink, RequestsInARowReachTheRunningWindowWithoutStartingAnother) {
  RecordingPipeServer server;
  // The window takes its time with each request, as a large selection would.
  server.on_message = [](const std::vector<char> &) { Sleep(100); };
  server.start();
  ListenerLink link(server);
  constexpr int count = 5;
  for (int i = 0; i < count; ++i)
    send_to_configure_app(i, {u"C:\\data\\" + std::u16string(1, u'a' + i)}, link.link);
  const auto received = server.wait_for(count);
  ASSERT_EQ(received.size(), static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i)
    EXPECT_EQ(received[static_cast<std::size_t>(i)],
              make_open_request(i, {u"C:\\data\\" + std::u16string(1, u'a' + i)}));
  EXPECT_EQ(link.launches_asked, 0);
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
