// Checksum check against the clipboard: when it applies, the tokens and the comparison.
#include "commands/clipboard_checksum.h"

#include "commands/pelorin_command.h"
#include "core/item_part_checksum.h"
#include "core/item_part_text.h"
#include "core/items_set.h"
#include "core/platform/clipboard.h"
#include "core/tests/test_support.h"

#include <gtest/gtest.h>

namespace {

// Exercises compare_checksum_with_clipboard, which sets a command's finished text against a digest
// found in the clipboard's text. The fixture installs an in-memory clipboard as the global backend
// and gives the command a single checksum part; each test then varies the clipboard, the finished
// text, the selected items or the parts. A result carries both digests and whether they match,
// while an empty optional means that no comparison applies. The fake's open count shows whether
// the clipboard was consulted at all.
const std::u16string sha256 = u"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

// A clipboard of the test's own, so the desktop's clipboard is never touched.
class FakeClipboard : public platform::ClipboardBackend {
public:
  // Counts only successful opens, so a refused open leaves both the count and the open state as
  // they were.
  bool open() override {
    if (!can_open) return false;
    ++opens;
    is_open = true;
    return true;
  }
  void close() override { is_open = false; }
  bool has_text() override { return text.has_value(); }
  std::optional<std::u16string> get_text() override { return text; }
  bool set_text(const std::u16string &value) override {
    text = value;
    return true;
  }

  bool can_open = true;
  bool is_open = false;
  int opens = 0;
  std::optional<std::u16string> text;
};

class ClipboardChecksumTest : public ::testing::Test {
protected:
  void SetUp() override {
    platform::set_clipboard_backend(&clipboard);
    // The command shares this part with the fixture, so a later set_checksum_type on checksum
    // changes what the command computes.
    command.file_parts()->push_back(checksum);
    checksum->set_checksum_type(ChecksumType::SHA256);
  }
  // The backend points at a member of this fixture, so it is taken out before that member is
  // destroyed.
  void TearDown() override { platform::set_clipboard_backend(nullptr); }

  // The text argument stands in for what the command would have generated; no text is generated
  // here.
  std::optional<ClipboardChecksumMatch> compare(const std::u16string &clipboard_text,
                                                const std::u16string &text = sha256) {
    clipboard.text = clipboard_text;
    return compare_checksum_with_clipboard(command, file_set, text);
  }

  test_support::TempFolder temp;
  // Must stay below temp: members are initialised in order of declaration, and this one writes its
  // file through temp.
  NVItemsSet file_set{test_support::windows_path(temp.write_file(u"a.txt", "abc"))};
  FakeClipboard clipboard;
  PelorinCommand command{u"SHA-256"};
  std::shared_ptr<ItemPartChecksum> checksum = std::make_shared<ItemPartChecksum>();
};

TEST_F(ClipboardChecksumTest, FindsTheFirstFittingToken) {
  std::u16string upper = sha256;
  for (auto &c : upper)
    if (c >= u'a' && c <= u'f') c = static_cast<char16_t>(c - u'a' + u'A');
  const std::u16string letters(64, u'g');
  const std::u16string other = u"0000000000000000000000000000000000000000000000000000000000000000";
  // A token fits by length and by being hexadecimal. In "x splits a token" the 64 digits become
  // two runs of 32, so neither fits. The first fitting token decides, even when a later one would
  // have matched.
  const struct {
    const char *label;
    std::u16string clipboard;
    std::u16string digest; // empty: no comparison
    bool match;
  } cases[] = {
      {"named with 0x prefix", u"SHA-256: 0x" + sha256, sha256, true},
      {"upper case", upper + u"\r\n", upper, true},
      {"non-hex token first", letters + u" " + other + u" " + sha256, other, false},
      {"letter beyond f inside", sha256.substr(0, 63) + u"z " + sha256, sha256, true},
      {"too long", sha256 + u"0", u"", false},
      {"only an MD5", u"900150983cd24fb0d6963f7d28e17f72", u"", false},
      {"x splits a token", sha256.substr(0, 32) + u"x" + sha256.substr(32), u"", false},
  };
  for (const auto &c : cases) {
    const auto result = compare(c.clipboard);
    ASSERT_EQ(result.has_value(), !c.digest.empty()) << c.label;
    if (!result) continue;
    // The clipboard's digest is reported in its own letter case, although the match ignores case.
    EXPECT_EQ(result->clipboard_digest, c.digest) << c.label;
    EXPECT_EQ(result->computed_digest, sha256) << c.label;
    EXPECT_EQ(result->type_name, u"SHA-256") << c.label;
    EXPECT_EQ(result->match, c.match) << c.label;
  }
  EXPECT_FALSE(clipboard.is_open) << "closed again";
}

TEST_F(ClipboardChecksumTest, AppliesOnlyToABareDigestOfOneFile) {
  EXPECT_TRUE(compare(sha256));
  EXPECT_FALSE(compare(sha256, u"<" + sha256 + u">")) << "a start text around the digest";
  // Dropping one digit and adding a g keeps the length at 64, so only the test for hexadecimal
  // digits can refuse it.
  EXPECT_FALSE(compare(sha256, sha256.substr(1) + u"g")) << "not hexadecimal";

  // The same path given twice still counts as two items.
  NVItemsSet two_files(std::vector<std::u16string>{file_set.selected()[0]->full_path(),
                                                   file_set.selected()[0]->full_path()});
  clipboard.text = sha256;
  EXPECT_FALSE(compare_checksum_with_clipboard(command, two_files, sha256));
  NVItemsSet folder(test_support::windows_path(temp.make_folder(u"dir")));
  EXPECT_FALSE(compare_checksum_with_clipboard(command, folder, sha256));

  command.file_parts()->push_front(std::make_shared<ItemPartName>());
  EXPECT_FALSE(compare(sha256)) << "a name part beside the checksum";
  // Only the first comparison opened the clipboard; the five refused ones were turned down before
  // reaching it.
  EXPECT_EQ(clipboard.opens, 1) << "the clipboard is read only when a comparison applies";
}

TEST_F(ClipboardChecksumTest, CrcAgainstAnMd5OnTheClipboard) {
  checksum->set_checksum_type(ChecksumType::CRC32);
  // CRC32 looks for 8 digits, so the 32 digits of an MD5 are no candidate rather than a mismatch.
  EXPECT_FALSE(compare(u"900150983cd24fb0d6963f7d28e17f72", u"352441c2"));
  const auto result = compare(u"crc: 352441C2", u"352441c2");
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->match);
  EXPECT_EQ(result->type_name, u"CRC32");
}

TEST_F(ClipboardChecksumTest, NoTextOrNoClipboardGivesNoComparison) {
  clipboard.text.reset();
  EXPECT_FALSE(compare_checksum_with_clipboard(command, file_set, sha256));
  EXPECT_FALSE(compare(u""));
  // The clipboard is still unable to give its text here although compare sets one, because opening
  // it fails.
  clipboard.can_open = false;
  EXPECT_FALSE(compare(sha256));
}

} // namespace
