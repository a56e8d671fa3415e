// The clipboard guard: round trips, the empty text and the guard's states.
#include "core/clipboard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

class ClipboardTest : public ::testing::Test {
protected:
  void SetUp() override {
    Clipboard probe;
    if (!probe.open()) GTEST_SKIP() << "no clipboard can be opened on this desktop";
  }
};

TEST_F(ClipboardTest, RoundTrips) {
  const std::u16string cases[] = {u"hello", u"x", u"line 1\r\nline 2", u"\u00e9\u4e2d\U0001F600",
                                  std::u16string(100000, u'z')};
  for (const auto &text : cases) {
    Clipboard clipboard;
    ASSERT_TRUE(clipboard.open());
    ASSERT_TRUE(clipboard.set_text(text));
    clipboard.close();
    Clipboard reader;
    EXPECT_TRUE(reader.has_text());
    ASSERT_TRUE(reader.open());
    EXPECT_EQ(reader.get_text(), text);
  }
}

TEST_F(ClipboardTest, EmptyTextEmptiesTheClipboard) {
  Clipboard clipboard;
  ASSERT_TRUE(clipboard.open());
  ASSERT_TRUE(clipboard.set_text(u"something"));
  EXPECT_TRUE(clipboard.set_text(u""));
  EXPECT_FALSE(clipboard.has_text());
  EXPECT_EQ(clipboard.get_text(), u"");
}

// The clipboard holds text up to a NUL: a text with one would arrive cut
// short, so it is refused whole and the clipboard keeps what it held.
TEST_F(ClipboardTest, TextHoldingNulIsRefusedWhole) {
  Clipboard clipboard;
  ASSERT_TRUE(clipboard.open());
  ASSERT_TRUE(clipboard.set_text(u"kept"));
  for (const std::u16string &text :
       {std::u16string(u"ab\0cd", 5), std::u16string(u"\0", 1), std::u16string(u"ab\0", 3)}) {
    EXPECT_FALSE(clipboard.set_text(text)) << text.size();
    EXPECT_EQ(clipboard.get_text(), u"kept") << text.size();
  }
}

TEST_F(ClipboardTest, GuardThatIsNotOpenTouchesNothing) {
  {
    Clipboard writer;
    ASSERT_TRUE(writer.open());
    ASSERT_TRUE(writer.set_text(u"kept"));
  }
  Clipboard closed;
  EXPECT_FALSE(closed.is_open());
  EXPECT_FALSE(closed.set_text(u"lost"));
  EXPECT_EQ(closed.get_text(), u"");
  Clipboard reader;
  ASSERT_TRUE(reader.open());
  EXPECT_EQ(reader.get_text(), u"kept");
}

TEST_F(ClipboardTest, OpenAndCloseAreIdempotent) {
  Clipboard clipboard;
  EXPECT_TRUE(clipboard.open());
  EXPECT_TRUE(clipboard.open());
  clipboard.close();
  EXPECT_FALSE(clipboard.is_open());
  clipboard.close();
  // Closed once: another guard can open it now.
  Clipboard other;
  EXPECT_TRUE(other.open());
}

// Another program may put text there without a terminating NUL: the read
// stops at the end of the clipboard's block.
TEST_F(ClipboardTest, TextWithoutNulEndsWithItsBlock) {
#ifdef _WIN32
  {
    Clipboard owner;
    ASSERT_TRUE(owner.open());
    ASSERT_TRUE(EmptyClipboard());
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 4 * sizeof(char16_t));
    ASSERT_NE(block, nullptr);
    std::memcpy(GlobalLock(block), u"abcd", 4 * sizeof(char16_t));
    GlobalUnlock(block);
    if (!SetClipboardData(CF_UNICODETEXT, block)) {
      GlobalFree(block);
      FAIL() << "SetClipboardData failed";
    }
  }
  Clipboard reader;
  ASSERT_TRUE(reader.open());
  // Some clipboards force a NUL into the block's last unit; none may add more.
  const std::u16string text = reader.get_text();
  EXPECT_GE(text.size(), 3u);
  EXPECT_LE(text.size(), 4u);
  EXPECT_EQ(text, std::u16string(u"abcd").substr(0, text.size()));
#else
  GTEST_SKIP() << "only the Win32 clipboard takes blocks from other programs";
#endif
}

} // namespace
