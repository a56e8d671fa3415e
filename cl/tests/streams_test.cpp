// PelorinCL's standard streams when they misbehave: an output whose reader
// goes away with input left, an input that is not ready or cannot be read,
// both outputs in one file, and more refused paths than are held in memory.
#include "cl/tests/cl_fixture.h"

#include "core/text_conversion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace cl_test;

namespace {

// A command that sorts its items: it reads all paths before it writes.
std::string sorted_command(const std::string &name) {
  std::string json = command_json({name, full_path_parts});
  json.insert(1, R"("sortOrder":"name",)");
  return json;
}

class StreamsTest : public PelorinCLTest {
protected:
  void SetUp() override {
    PelorinCLTest::SetUp();
    write_default_commands(commands_file(
        {command_json({"Full Paths", full_path_parts}), sorted_command("Sorted Paths")}, {}));
  }
  std::string path_utf8(std::u16string_view relative) const {
    return utf8_encode(work_path(relative));
  }
};

// Once nobody reads standard output the run ends, said so, however much
// input is left: also when the paths write nothing (all refused) and when
// the command reads every path before it writes. (The time limit only keeps
// a run that never ends from holding up the tests.)
struct ClosedOutputCase {
  const char *name;
  std::vector<std::u16string> args;
  std::string endless;
  StdoutMode mode;
};

class ClosedOutputTest : public StreamsTest,
                         public ::testing::WithParamInterface<ClosedOutputCase> {};

TEST_P(ClosedOutputTest, EndsTheRunWhateverInputIsLeft) {
  // The pipes the tests make are the system's own (under Wine, Wine's), whose
  // state the program can ask: every case must end, whatever it writes.
  const ClosedOutputCase &c = GetParam();
  make_file(u"a.txt");
  ChildRequest request;
  request.endless_input = c.endless;
  request.stdout_mode = c.mode;
  const ChildResult result = run(c.args, request);
  EXPECT_FALSE(result.killed) << "the run did not end";
  EXPECT_EQ(result.exit_code, 1);
  const std::string failed = text_lines("Error: Failed to write to standard output.\n");
  EXPECT_TRUE(result.err.ends_with(failed)) << result.err.substr(0, 300) << "...";
  if (c.mode == StdoutMode::FirstLineThenClosed) {
    EXPECT_EQ(lines_of(result.out).front(), path_utf8(u"a.txt"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    StreamsTest, ClosedOutputTest,
    ::testing::Values(
        ClosedOutputCase{"HeadOfEndlessPaths",
                         {u"-c", u"Full Paths"},
                         "a.txt\n",
                         StdoutMode::FirstLineThenClosed},
        ClosedOutputCase{
            "EndlessRefusedPaths", {u"-c", u"Full Paths"}, "missing.txt\n", StdoutMode::ClosedPipe},
        ClosedOutputCase{
            "EndlessPathsToSort", {u"-c", u"Sorted Paths"}, "a.txt\n", StdoutMode::ClosedPipe},
        ClosedOutputCase{"EndlessFileNames", {u"-utf8"}, "a.txt\n", StdoutMode::ClosedPipe}),
    [](const ::testing::TestParamInfo<ClosedOutputCase> &info) { return info.param.name; });

// A listing of a deep and wide tree whose reader goes away after its first
// line ends there, each time wherever the walk and the workers listing ahead
// of it stand: the folders it lets go as it stops are never read again.
TEST_F(StreamsTest, AListingOfADeepAndWideTreeEndsAtAClosedOutput) {
  // Names long enough that the text is far more than a pipe holds.
  const std::string padding(200, 'n');
  for (int t = 0; t < 20; ++t)
    for (int s = 0; s < 15; ++s) {
      const std::string folder = "tree/t" + std::to_string(t) + "/s" + std::to_string(s);
      for (int f = 0; f < 4; ++f)
        make_file(utf8_decode(folder + "/f" + std::to_string(f) + padding + ".txt"));
      make_file(utf8_decode(folder + "/deeper/still/more/x" + padding + ".txt"));
    }
  const std::string listing = indented_listing_command();
  write_default_commands(commands_file({listing}, {}));
  const std::string failed = text_lines("Error: Failed to write to standard output.\n");
  for (int run_number = 0; run_number < 20; ++run_number) {
    ChildRequest request;
    request.stdout_mode = StdoutMode::FirstLineThenClosed;
    const ChildResult result = run({u"-c", u"Listing", u"tree"}, request);
    ASSERT_FALSE(result.killed) << "run " << run_number;
    EXPECT_EQ(result.exit_code, 1) << "run " << run_number << ": " << result.err.substr(0, 2000);
    EXPECT_TRUE(result.err.ends_with(failed)) << result.err.substr(0, 2000);
    EXPECT_EQ(lines_of(result.out).front(), "tree");
  }
}

// With 2>&1 both streams go to one pipe: each line is a whole path or a
// whole message, whether the message is told as the paths are read (a line
// too long for a path), once they all are (a missing path) or after the
// text (a file that cannot be hashed).
TEST_F(StreamsTest, MessagesNeverSplitALineOfOutput) {
  std::string input;
  std::vector<std::string> expected;
  const std::string padding(150, 'p');
  for (int i = 0; i < 1000; ++i) {
    const std::u16string name = utf8_decode("f" + std::to_string(i) + padding + ".txt");
    make_file(name);
    input += utf8_encode(name) + "\n";
    expected.push_back(path_utf8(name));
    if (i % 25 == 7) input += std::string(100000, 'x') + "\n";
    if (i % 50 == 9) input += "missing" + std::to_string(i) + ".txt\n";
  }
  ChildRequest request;
  request.input = input;
  request.stdout_mode = StdoutMode::SharedWithStderr;
  const ChildResult result = run({u"-c", u"Full Paths"}, request);
  EXPECT_EQ(result.exit_code, 0);
  std::vector<std::string> paths;
  std::size_t messages = 0;
  const std::vector<std::string> lines = lines_of(result.out);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string &line = lines[i];
    if (line.starts_with("Warning: Skipping ")) {
      ++messages;
      continue;
    }
    EXPECT_TRUE(line.starts_with(path_utf8(u"f")))
        << "a line cut by a message: '" << line << "' after '"
        << (i == 0 ? "" : lines[i - 1].substr(0, 300)) << "'";
    paths.push_back(line);
  }
  EXPECT_EQ(messages, 40u + 20u);
  EXPECT_TRUE(paths == expected) << paths.size() << " path lines";
}

// A standard input opened non-blocking is empty between the pieces its
// writer sends: each command waits for the next piece instead of taking the
// first empty read for the end.
TEST_F(StreamsTest, AnInputThatIsNotReadyIsWaitedFor) {
  std::vector<std::string> pieces;
  std::string names;
  std::string paths;
  for (int i = 1; i <= 6; ++i) {
    const std::string name = "f" + std::to_string(i) + ".txt";
    make_file(utf8_decode(name));
    pieces.push_back(name + "\n");
    names += name + "\n";
    paths += path_utf8(utf8_decode(name)) + "\n";
  }
  struct Case {
    const char *label;
    std::vector<std::u16string> args;
    std::string out;
  } cases[] = {
      {"paths as they come", {u"-c", u"Full Paths"}, paths},
      {"paths to sort", {u"-c", u"Sorted Paths"}, paths},
      {"file names", {u"-utf8"}, names},
  };
  for (const Case &c : cases) {
    ChildRequest request;
    request.input_pieces = pieces;
    request.nonblocking_input = true;
    const ChildResult result = run(c.args, request);
    EXPECT_EQ(result.exit_code, 0) << c.label << ": " << result.err;
    EXPECT_EQ(result.out, text_lines(c.out)) << c.label;
    EXPECT_EQ(result.err, "") << c.label;
  }
}

// A standard input that cannot be read (opened for writing only) is an
// error with the system's reason, never an input without paths.
TEST_F(StreamsTest, AnInputThatCannotBeReadIsAnError) {
  const std::vector<std::u16string> runs[] = {
      {u"-c", u"Full Paths"}, {u"-c", u"Sorted Paths"}, {u"-utf8"}};
  for (const auto &args : runs) {
    ChildRequest request;
    request.write_only_input = files_->path() / "input.txt";
    const ChildResult result = run(args, request);
    const std::string label = utf8_encode(args.back());
    EXPECT_EQ(result.exit_code, 1) << label;
    EXPECT_EQ(result.out, "") << label;
    EXPECT_TRUE(result.err.starts_with("Error: Failed to read from standard input: "))
        << label << ": " << result.err;
    EXPECT_EQ(lines_of(result.err).size(), 1u) << label << ": " << result.err;
  }
}

// More refusals than are held in memory come out whole and in order: the
// expansion's warnings first, then each refused path in turn.
TEST_F(StreamsTest, ManyRefusedPathsAreToldInOrder) {
  make_file(u"a.txt");
  std::string input = "nothing*\n";
  std::string refusals;
  const std::string padding(100, 'm');
  for (int i = 0; i < 5000; ++i) {
    const std::string name = "gone" + std::to_string(i) + padding + ".txt";
    input += name + "\n";
    refusals +=
        "Warning: Skipping '" + path_utf8(utf8_decode(name)) + "': GetFileAttributesEx failed\n";
    if (i == 2500) input += "a.txt\nnone?\n";
  }
  const ChildResult result = run({u"-c", u"Full Paths"}, input);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.out, text_lines(path_utf8(u"a.txt") + "\n"));
  const std::string expected = text_lines("Warning: No files matched 'nothing*'.\n"
                                          "Warning: No files matched 'none?'.\n" +
                                          refusals);
  EXPECT_TRUE(result.err == expected) << result.err.size() << " bytes against " << expected.size();
}

} // namespace
