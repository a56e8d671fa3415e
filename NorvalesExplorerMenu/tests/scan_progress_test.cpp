// The progress text between two timer ticks of the scanning dialog.
#include "NorvalesExplorerMenu/scan_progress.h"

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

// Pins how ScanProgress folds the paths given to set into the one text that take returns. A single
// report comes back whole, several come back as their shared leading code units plus an ellipsis,
// and a path sharing nothing with what came before replaces it. The later tests cover repeated
// takes and reports from several threads.
TEST(ScanProgress, FoldsReportsBetweenTicks) {
  struct Case {
    const char *name;
    std::vector<std::u16string> reports;
    std::u16string shown;
  };
  const Case cases[] = {
      {"nothing reported", {}, u""},
      {"one path shows exactly", {u"C:\\data\\one"}, u"C:\\data\\one"},
      {"common prefix in code units", {u"C:\\data\\abc", u"C:\\data\\abd"}, u"C:\\data\\ab\u2026"},
      {"common folder", {u"C:\\data\\one", u"C:\\data\\two"}, u"C:\\data\\\u2026"},
      {"nothing in common starts again", {u"C:\\a", u"D:\\b"}, u"D:\\b"},
      {"three paths", {u"C:\\x\\1", u"C:\\x\\2", u"C:\\y"}, u"C:\\\u2026"},
  };
  for (const auto &c : cases) {
    ScanProgress progress;
    for (const auto &path : c.reports)
      progress.set(path);
    EXPECT_EQ(progress.take(), c.shown) << c.name;
  }
}

TEST(ScanProgress, AfterAPrefixTheNextTickShowsTheLatestPath) {
  ScanProgress progress;
  progress.set(u"C:\\data\\one");
  progress.set(u"C:\\data\\two");
  EXPECT_EQ(progress.take(), u"C:\\data\\\u2026");
  // No report came in between: the shortened text is followed once by the latest path in full,
  // then by nothing.
  EXPECT_EQ(progress.take(), u"C:\\data\\two");
  EXPECT_EQ(progress.take(), u"");
}

TEST(ScanProgress, ConcurrentReportsKeepAPrefixOfWhatWasReported) {
  ScanProgress progress;
  std::vector<std::thread> workers;
  for (int w = 0; w < 4; ++w)
    workers.emplace_back([&progress, w] {
      for (int i = 0; i < 2000; ++i)
        progress.set(u"C:\\tree\\" + std::u16string(1, char16_t(u'a' + w)) + u"\\file");
    });
  for (auto &worker : workers)
    worker.join();
  const std::u16string shown = progress.take();
  ASSERT_FALSE(shown.empty());
  // The workers' paths differ only after this folder, so no interleaving can fold them shorter.
  EXPECT_EQ(shown.rfind(u"C:\\tree\\", 0), 0u) << std::string(shown.begin(), shown.end());
}
