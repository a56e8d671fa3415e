// DPI tracking: watchers are told once per change, in order, and can leave.
#include "Libs/DialogSettingsLib/screen_dpi.h"

#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct RecordingWatcher : ScreenDpi::ScreenDpiWatcher {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> *log;
  int tag;
  std::vector<int> *order;
  RecordingWatcher(std::vector<std::pair<std::uint32_t, std::uint32_t>> *l, int t,
                   std::vector<int> *o)
      : log(l), tag(t), order(o) {}
  void dpi_changed(std::uint32_t old_dpi, std::uint32_t new_dpi) override {
    log->emplace_back(old_dpi, new_dpi);
    order->push_back(tag);
  }
};

} // namespace

TEST(ScreenDpi, StartsAt96) {
  ScreenDpi dpi;
  EXPECT_EQ(dpi.dpi(), 96u);
}

TEST(ScreenDpi, ChangeTellsEachWatcherOnceInOrder) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> log;
  std::vector<int> order;
  RecordingWatcher first(&log, 1, &order), second(&log, 2, &order);
  ScreenDpi dpi;
  dpi.add_watcher(&first);
  dpi.add_watcher(&second);

  dpi.update(nullptr, 144);
  EXPECT_EQ(dpi.dpi(), 144u);
  EXPECT_EQ(log, (decltype(log){{96, 144}, {96, 144}}));
  EXPECT_EQ(order, (std::vector<int>{1, 2}));

  // The same DPI again tells nobody.
  dpi.update(nullptr, 144);
  EXPECT_EQ(log.size(), 2u);

  dpi.remove_watcher(&first);
  dpi.remove_watcher(&first); // a second removal does nothing
  dpi.update(nullptr, 192);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 2}));
  EXPECT_EQ(log.back(), (std::pair<std::uint32_t, std::uint32_t>{144, 192}));
}

TEST(ScreenDpi, UpdateWithoutMessageAsksTheWindow) {
  HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  ScreenDpi dpi;
  dpi.update(window);
  // Whatever the system reports, it is a plausible DPI and repeated asks agree.
  const auto first = dpi.dpi();
  EXPECT_GE(first, 72u);
  dpi.update(window);
  EXPECT_EQ(dpi.dpi(), first);
  DestroyWindow(window);
}
