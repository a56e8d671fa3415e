// PelorinCL run as a process: options, usage, messages, paths from the
// command line and standard input, wildcards and the output encodings.
#include "cl/tests/cl_fixture.h"

#include "cl/pelorin_cl.h"
#include "core/text_conversion.h"

#include <gtest/gtest.h>

using namespace cl_test;

namespace {

std::string bytes(std::initializer_list<int> values) {
  std::string result;
  for (int value : values)
    result.push_back(static_cast<char>(value));
  return result;
}

struct MessageCase {
  const char *title;
  std::vector<std::u16string> args;
  int exit_code;
  std::string err; // before line-end translation
  std::string out; // UTF-8 lines, before line-end translation
};

void PrintTo(const MessageCase &c, std::ostream *os) {
  *os << c.title;
}

class MessageTest : public PelorinCLTest, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(MessageTest, WritesExactMessagesAndExitCode) {
  const MessageCase &c = GetParam();
  const ChildResult result = run(c.args);
  EXPECT_EQ(result.exit_code, c.exit_code);
  EXPECT_EQ(result.err, text_lines(c.err));
  EXPECT_EQ(result.out, text_lines(c.out));
}

const std::string usage = [] {
  // The usage text before line-end translation.
  std::string text = usage_text();
  std::string plain;
  for (char ch : text)
    if (ch != '\r') plain.push_back(ch);
  return plain;
}();

INSTANTIATE_TEST_SUITE_P(
    Options, MessageTest,
    ::testing::Values(
        MessageCase{"no arguments", {}, 0, usage, ""}, MessageCase{"-h", {u"-h"}, 0, usage, ""},
        MessageCase{"--help with paths", {u"--help", u"a.txt"}, 0, usage, ""},
        MessageCase{"-? with encoding", {u"-utf16", u"-?", u"a.txt"}, 0, usage, ""},
        MessageCase{"-c alone", {u"-c"}, 1, "Error: -c option requires a command name.\n", ""},
        MessageCase{"-l then -c name",
                    {u"-l", u"-c", u"name"},
                    1,
                    "Error: -c and -l cannot be used together.\n",
                    ""},
        MessageCase{"same encoding twice",
                    {u"-utf8", u"-utf8", u"x"},
                    1,
                    "Error: Only one encoding option can be specified.\n",
                    ""},
        MessageCase{"two encodings",
                    {u"-utf-16", u"-ansi", u"x"},
                    1,
                    "Error: Only one encoding option can be specified.\n",
                    ""},
        // An error stops parsing before any warning is written.
        MessageCase{"unknown option then error",
                    {u"-x", u"-c"},
                    1,
                    "Error: -c option requires a command name.\n",
                    ""},
        MessageCase{
            "unknown options in order",
            {u"-x", u"-y", u"a.txt"},
            0,
            "Warning: Unknown option '-x' ignored.\nWarning: Unknown option '-y' ignored.\n",
            "a.txt\n"},
        // Options are case-sensitive; a lone "-" is an option too.
        MessageCase{"wrong case and lone dash",
                    {u"-UTF8", u"-", u"x"},
                    0,
                    "Warning: Unknown option '-UTF8' ignored.\nWarning: Unknown option '-' "
                    "ignored.\n",
                    "x\n"},
        MessageCase{"file names of paths",
                    {u"a.txt", u"sub/b.txt", u"missing/c"},
                    0,
                    "",
                    "a.txt\nb.txt\nc\n"},
        // The "?" of a long-path prefix is no wildcard.
        MessageCase{"long-path drive root", {u"\\\\?\\Z:\\"}, 0, "", "\n"},
        MessageCase{"nothing matches",
                    {u"nomatch*.txt"},
                    1,
                    "Warning: No files matched 'nomatch*.txt'.\nError: No files found.\n",
                    ""},
        MessageCase{"wildcard in a folder component",
                    {u"a.txt", u"s*\\x.txt"},
                    0,
                    "Warning: No files matched 's*\\x.txt'.\n",
                    "a.txt\n"}),
    [](const auto &info) {
      std::string name;
      for (const char *p = info.param.title; *p; ++p)
        name.push_back(std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
      return name;
    });

using CommandLineTest = PelorinCLTest;

TEST_F(CommandLineTest, HelpWritesNoByteOrderMark) {
  const ChildResult result = run({u"-h", u"-utf16"});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.out, "");
}

struct EncodingCase {
  const char *title;
  std::vector<std::u16string> args;
  std::string out;
};

TEST_F(CommandLineTest, EncodesFileNamesWithTheirByteOrderMarks) {
  const EncodingCase cases[] = {
      {"utf16",
       {u"-utf16", u"a.txt"},
       bytes({0xFF, 0xFE, 0x61, 0, 0x2E, 0, 0x74, 0, 0x78, 0, 0x74, 0, 0x0A, 0})},
      {"utf-16 two lines",
       {u"-utf-16", u"a", u"b"},
       bytes({0xFF, 0xFE, 0x61, 0, 0x0A, 0, 0x62, 0, 0x0A, 0})},
      {"utf32 outside the BMP",
       {u"-utf32", u"\U0001F600"},
       bytes({0xFF, 0xFE, 0, 0, 0x00, 0xF6, 0x01, 0x00, 0x0A, 0, 0, 0})},
      {"utf-32 ASCII", {u"-utf-32", u"a"}, bytes({0xFF, 0xFE, 0, 0, 0x61, 0, 0, 0, 0x0A, 0, 0, 0})},
      {"utf8", {u"-utf8", u"\u00E9.txt"}, text_lines("\xC3\xA9.txt\n")},
      // Windows-1252: e acute and the euro sign fit, a CJK character does not.
      {"ansi",
       {u"-ansi", u"\u00E9\u20AC\u4E2D.txt"},
       bytes({0xE9, 0x80, '?', '.', 't', 'x', 't', 0x0A})},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.title);
    const ChildResult result = run(c.args);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(hex(result.out), hex(c.out));
  }
}

TEST_F(CommandLineTest, DriveRootGivesAnEmptyLine) {
  const ChildResult result = run({u"Z:\\", u"a.txt"});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.out, text_lines("\na.txt\n"));
}

TEST_F(CommandLineTest, ReadsPathsFromStandardInput) {
  // Blank lines are skipped, one CR before the LF goes, a leading space
  // stays (Windows drops trailing ones from the full path; the stand-in's
  // names may end with one), a last line without LF counts, and ill-formed
  // UTF-8 becomes U+FFFD. (On Linux it stays the name's own byte, which no
  // written name leads back to: its line is left empty, and it is named.)
  const ChildResult result = run({u"-utf8"}, "a.txt\r\n\r\nsub/b.txt\r\n\n c.txt \nd\xFF.txt");
#ifdef _WIN32
  const std::string trailing_space_kept, last_name = "d\xEF\xBF\xBD.txt", err;
  const int exit_code = 0;
#else
  const std::string trailing_space_kept = " ", last_name;
  const std::string err = text_lines("Error: Cannot write the name of '" +
                                     utf8_encode(work_path(u"d\uFFFD.txt")) + "'\n");
  const int exit_code = 1;
#endif
  EXPECT_EQ(result.exit_code, exit_code);
  EXPECT_EQ(result.err, err);
  EXPECT_EQ(result.out,
            text_lines("a.txt\nb.txt\n c.txt" + trailing_space_kept + "\n" + last_name + "\n"));
}

TEST_F(CommandLineTest, ManyPathsFromStandardInputKeepTheirOrder) {
  // Enough lines to be turned into paths on several threads, over 2 MB of
  // them (read, and turned into paths, a block at a time, so lines are cut
  // across blocks); a blank line, a CR LF and a line longer than any path
  // among them.
  std::string input;
  std::string expected;
  for (int i = 0; i < 20000; ++i) {
    const std::string name = "n" + std::to_string(i) + std::string(100, 'p') + ".txt";
    input += i % 3 ? name + "\n" : name + "\r\n";
    expected += name + "\n";
    if (i == 9000) input += "\n" + std::string(100000, 'x') + "\n";
  }
  const ChildResult result = run({u"-utf8"}, input);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.out, text_lines(expected));
  EXPECT_EQ(result.err,
            text_lines("Warning: Skipping line 9003 of standard input: longer than any path.\n"));
}

TEST_F(CommandLineTest, NoPathsAnywhereIsAnError) {
  for (const std::string input : {"", "\r\n\n\r\n"}) {
    SCOPED_TRACE(hex(input));
    const ChildResult result = run({u"-utf8"}, input);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, text_lines("Error: No paths specified.\n") + usage_text());
  }
}

TEST_F(CommandLineTest, CommandLinePathsLeaveStandardInputUnread) {
  const ChildResult result = run({u"a.txt"}, "b.txt\n");
  EXPECT_EQ(result.out, text_lines("a.txt\n"));
}

TEST_F(CommandLineTest, ExpandsWildcardsInTheLastComponent) {
  make_file(u"b.TXT");
  make_file(u"a.txt");
  make_file(u"c.log");
  make_file(u"ab.log");
  make_folder(u"sub");
  make_folder(u"empty");
  struct Case {
    std::vector<std::u16string> args;
    std::string out;
    std::string err;
  } cases[] = {
      {{u"*.txt"}, "a.txt\nb.TXT\n", ""},
      {{u"*.TXT"}, "a.txt\nb.TXT\n", ""},
      {{u"?.log"}, "c.log\n", ""},
      {{u"A?.LOG"}, "ab.log\n", ""},
      {{u"*"}, "a.txt\nab.log\nb.TXT\nc.log\nempty\nsub\n", ""},
      // An empty folder's star draws the warning, also after earlier paths.
      {{u"a.txt", u"empty\\*"}, "a.txt\n", "Warning: No files matched 'empty\\*'.\n"},
      // Each takes its place among the others, and so do their warnings.
      {{u"a.txt", u"", u"*.log", u"sub\\none*", u"c.log"},
       "a.txt\nab.log\nc.log\nc.log\n",
       "Warning: Skipping an empty path.\nWarning: No files matched 'sub\\none*'.\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(hex(utf8_encode(c.args.back())));
    const ChildResult result = run(c.args);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.out, text_lines(c.out));
    EXPECT_EQ(result.err, text_lines(c.err));
  }
}

TEST_F(CommandLineTest, WildcardsAmongManyPathsFromStandardInputKeepTheirPlaces) {
  // Enough paths to be made absolute on several threads.
  make_file(u"a.txt");
  make_file(u"c.log");
  make_file(u"ab.log");
  std::string input;
  std::string expected;
  for (int i = 0; i < 6000; ++i) {
    if (i == 2500) {
      input += "*.log\n";
      expected += "ab.log\nc.log\n";
    }
    if (i == 4000) input += "none*\n";
    input += "a.txt\n";
    expected += "a.txt\n";
  }
  const ChildResult result = run({u"-utf8"}, input);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.out, text_lines(expected));
  EXPECT_EQ(result.err, text_lines("Warning: No files matched 'none*'.\n"));
}

TEST_F(CommandLineTest, AbsoluteAndRelativePathsAmongManyKeepTheirPlaces) {
  // Enough paths to be made absolute on several threads, in runs that hold
  // only absolute paths, only relative ones, both, and both beside wildcards.
  const std::string a = utf8_encode(make_file(u"a.txt"));
  const std::string c = utf8_encode(make_file(u"c.log"));
  const std::string ab = utf8_encode(make_file(u"ab.log"));
  std::string input;
  std::string expected;
  for (int i = 0; i < 6000; ++i) {
    const int kind = i / 300 % 4;
    if (kind == 3 && i % 100 == 0) {
      input += "*.log\n";
      expected += ab + "\n" + c + "\n";
    }
    input += (kind == 0 || (kind >= 2 && i % 2 == 0) ? a : "a.txt") + "\n";
    expected += a + "\n";
  }
  const ChildResult result = run({u"-c", u"Full Paths"}, input);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_TRUE(result.out == text_lines(expected))
      << "an output of " << result.out.size() << " bytes";
}

TEST_F(CommandLineTest, FailedWriteToStandardOutputIsAnError) {
  const ChildResult result = run({u"a.txt", u"b.txt"}, {}, StdoutMode::ClosedPipe);
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.err, text_lines("Error: Failed to write to standard output.\n"));
}

// The encoder itself, for text that no argument can carry (an unpaired
// surrogate does not survive UTF-8 arguments).
TEST(EncodeText, Utf32KeepsPairsAndUnpairedSurrogates) {
  struct Case {
    std::u16string text;
    std::string bytes;
  } cases[] = {
      {u"\U0001F600", bytes({0x00, 0xF6, 0x01, 0x00})},
      {std::u16string(1, char16_t(0xDC00)), bytes({0x00, 0xDC, 0x00, 0x00})},
      {std::u16string{char16_t(0xD83D), u'a'}, bytes({0x3D, 0xD8, 0, 0, 0x61, 0, 0, 0})},
      {std::u16string{char16_t(0xDE00), char16_t(0xD83D)},
       bytes({0x00, 0xDE, 0, 0, 0x3D, 0xD8, 0, 0})},
  };
  for (const auto &c : cases)
    EXPECT_EQ(hex(encode_text(c.text, OutputEncoding::Utf32)), hex(c.bytes));
}

TEST(EncodeText, Utf16KeepsUnpairedSurrogatesAndUtf8KeepsEmbeddedNul) {
  EXPECT_EQ(hex(encode_text(std::u16string(1, char16_t(0xDC00)), OutputEncoding::Utf16)),
            hex(bytes({0x00, 0xDC})));
  EXPECT_EQ(hex(encode_text(std::u16string(u"a\0b", 3), OutputEncoding::Utf8)),
            hex(bytes({'a', 0, 'b'})));
}

} // namespace
