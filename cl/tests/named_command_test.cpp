// PelorinCL run as a process: -l lists the stored text commands and -c runs
// one of them over the paths.
#include "cl/tests/cl_fixture.h"

#include "core/platform/file_system.h"
#include "core/text_conversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#endif

using namespace cl_test;

namespace {

namespace fs = std::filesystem;

class NamedCommandTest : public PelorinCLTest {
protected:
  std::string path_utf8(std::u16string_view relative) const {
    return utf8_encode(work_path(relative));
  }
};

TEST_F(NamedCommandTest, ListsTextCommandsOfBothListsInOrder) {
  write_default_commands(commands_file(
      {command_json({"Zeta", name_parts}), builtin_json("Configure", "More Commands..."),
       command_json({"Alpha", name_parts}), command_json({"Zeta", name_parts})},
      {command_json({"Library", name_parts}), builtin_json("MultiRename", "Rename")}));
  ChildResult result = run({u"-l"});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, text_lines("Zeta\nAlpha\nZeta\nLibrary\n"));

  // An empty argument after -c leaves no command name, so -l stands.
  result = run({u"-l", u"-c", u""});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.out, text_lines("Zeta\nAlpha\nZeta\nLibrary\n"));
}

TEST_F(NamedCommandTest, ListsInUtf16AfterTheByteOrderMark) {
  write_default_commands(commands_file({command_json({"Ab", name_parts})}, {}));
  const ChildResult result = run({u"-l", u"-utf16"});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(hex(result.out), hex(std::string("\xFF\xFE"
                                             "A\0b\0\n\0",
                                             8)));
}

TEST_F(NamedCommandTest, MissingCommandsFileIsAnError) {
  remove_default_commands();
  for (const auto &args : {std::vector<std::u16string>{u"-l"},
                           std::vector<std::u16string>{u"-c", u"Names", u"a.txt"}}) {
    const ChildResult result = run(args);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err.rfind("Error: ", 0), 0u) << result.err;
    EXPECT_NE(result.err.find("PLCmds.json: Missing File"), std::string::npos) << result.err;
  }
}

TEST_F(NamedCommandTest, UserCommandsComeBeforeTheDefaults) {
#ifdef _WIN32
  GTEST_SKIP() << "Wine takes the per-user folder from its prefix, not from the child's "
                  "environment, so a test cannot give the program a per-user file of its own";
#endif
  write_user_commands(commands_file({command_json({"Mine", name_parts})}, {}));
  const ChildResult result = run({u"-l"});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.out, text_lines("Mine\n"));
}

TEST_F(NamedCommandTest, RunsTheCommandOverRelativeAndAbsolutePaths) {
  make_file(u"a.txt");
  make_file(u"sub/b.txt");
  const std::u16string absolute = work_path(u"sub\\b.txt");
  const ChildResult result =
      run({u"-c", u"Full Paths", u"a.txt", u"sub/../sub/b.txt", absolute, u"\\\\?\\" + absolute});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.err, "");
  const std::string a = path_utf8(u"a.txt"), b = path_utf8(u"sub\\b.txt");
  EXPECT_EQ(result.out, text_lines(a + "\n" + b + "\n" + b + "\n" + b + "\n"));
}

TEST_F(NamedCommandTest, FindsNamesWithoutRegardToAsciiCase) {
  make_file(u"a.txt");
  write_default_commands(commands_file(
      {command_json({"Copy Paths", name_parts}), command_json({"\xC3\x84rger", name_parts})}, {}));
  struct Case {
    std::u16string name;
    bool found;
  } cases[] = {
      {u"Copy Paths", true},   {u"copy paths", true}, {u"COPY PATHS", true},
      {u"Copy  Paths", false}, {u"\u00C4RGER", true}, {u"\u00E4rger", false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(utf8_encode(c.name));
    const ChildResult result = run({u"-c", c.name, u"a.txt"});
    if (c.found) {
      EXPECT_EQ(result.exit_code, 0);
      EXPECT_EQ(result.out, text_lines("a.txt\n"));
    } else {
      EXPECT_EQ(result.exit_code, 1);
      EXPECT_EQ(result.out, "");
      EXPECT_EQ(result.err,
                text_lines("Error: Command '" + utf8_encode(c.name) + "' not found.\n"));
    }
  }
}

TEST_F(NamedCommandTest, ContextMenuEntryWinsAndBuiltinsAreNotFound) {
  make_file(u"a.txt");
  write_default_commands(
      commands_file({builtin_json("Configure", "More Commands..."),
                     command_json({"Same", R"([{"text":"menu","item-type":"text"}])"})},
                    {command_json({"Same", R"([{"text":"library","item-type":"text"}])"}),
                     command_json({"Lib", R"([{"text":"lib","item-type":"text"}])"})}));
  ChildResult result = run({u"-c", u"same", u"a.txt"});
  EXPECT_EQ(result.out, text_lines("menu\n"));
  result = run({u"-c", u"Lib", u"a.txt"});
  EXPECT_EQ(result.out, text_lines("lib\n"));
  result = run({u"-c", u"More Commands...", u"a.txt"});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.err, text_lines("Error: Command 'More Commands...' not found.\n"));
}

TEST_F(NamedCommandTest, OptionAfterMinusCIsTheCommandName) {
  make_file(u"a.txt");
  write_default_commands(commands_file({command_json({"-l", name_parts})}, {}));
  const ChildResult result = run({u"-c", u"-l", u"a.txt"});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.out, text_lines("a.txt\n"));
}

TEST_F(NamedCommandTest, SkipsPathsThatCannotBecomeItems) {
  make_file(u"a.txt");
  make_file(u"c.txt");
  const ChildResult result = run({u"-c", u"Names", u"a.txt", u"b.txt", u"c.txt"});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.out, text_lines("a.txt\nc.txt\n"));
  EXPECT_EQ(result.err, text_lines("Warning: Skipping '" + path_utf8(u"b.txt") +
                                   "': GetFileAttributesEx failed\n"));
}

// A path refused changes nothing: a folder selected beside it is listed
// whole, and no folder that is not there is named, whether the refused path
// goes through a spelling of a folder that differs in case or through a
// folder that was never there, on the command line or on standard input.
TEST_F(NamedCommandTest, ARefusedPathLeavesTheListingOfASelectedFolderWhole) {
  std::string walk = command_json({"Files in Folders", full_path_parts});
  walk.insert(1, R"("addFilesFromFolders":true,)");
  write_default_commands(commands_file({walk}, {}));
  make_file(u"fa/Pod/Sub/File.txt");
  const bool folds_case = fs::exists(files_->path() / "work" / "fa" / "pod" / "sub");
  const std::string file = path_utf8(u"fa\\Pod\\Sub\\File.txt");
  const std::string skipped = "': GetFileAttributesEx failed\n";
  const std::string respelt = path_utf8(u"fa\\pod\\sub\\File.txt") + "\n";
  struct Case {
    const char *label;
    std::u16string refused;
    std::string out;
    std::string err;
  } cases[] = {
      // Where names ignore case that path is the folder there, listed in turn,
      // and the folders named on the way keep the spelling they were given in.
      {"another spelling", u"fa/pod/sub", folds_case ? respelt + respelt : file + "\n",
       folds_case ? "" : "Warning: Skipping '" + path_utf8(u"fa\\pod\\sub") + skipped},
      {"a folder never there", u"fa/Pod/nope/x", file + "\n",
       "Warning: Skipping '" + path_utf8(u"fa\\Pod\\nope\\x") + skipped},
  };
  for (const Case &c : cases) {
    for (const bool from_stdin : {false, true}) {
      SCOPED_TRACE(std::string(c.label) + (from_stdin ? ", standard input" : ", command line"));
      const ChildResult result =
          from_stdin ? run({u"-c", u"Files in Folders"}, "fa\n" + utf8_encode(c.refused) + "\n")
                     : run({u"-c", u"Files in Folders", u"fa", c.refused});
      EXPECT_EQ(result.exit_code, 0);
      EXPECT_EQ(result.out, text_lines(c.out));
      EXPECT_EQ(result.err, text_lines(c.err));
    }
  }
}

TEST_F(NamedCommandTest, RelativePathsPastMaxPathBecomeAbsolute) {
  std::u16string relative;
  while (relative.size() < 300)
    relative += u"folder-of-a-long-path/";
  relative += u"x.txt";
  const ChildResult result = run({u"-c", u"Names", relative});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.err, text_lines("Warning: Skipping '" + path_utf8(relative) +
                                   "': GetFileAttributesEx failed\nError: No valid items to "
                                   "process.\n"));
}

TEST_F(NamedCommandTest, OnlyMissingPathsIsAnError) {
  const ChildResult result = run({u"-c", u"Names", u"x.txt", u"y.txt"});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err,
            text_lines("Warning: Skipping '" + path_utf8(u"x.txt") +
                       "': GetFileAttributesEx failed\nWarning: Skipping '" + path_utf8(u"y.txt") +
                       "': GetFileAttributesEx failed\nError: No valid items to process.\n"));
}

TEST_F(NamedCommandTest, WritesTheTextAsGenerated) {
  make_file(u"a.txt");
  make_file(u"b.txt");
  // No line feed is added after an end text without one; a CR LF in the text
  // stays CR LF, and a lone LF follows the platform's text convention.
  write_default_commands(commands_file({command_json({"Bare", name_parts, ",", ""}),
                                        command_json({"Mixed", name_parts, "\\r\\n", "\\n"})},
                                       {}));
  ChildResult result = run({u"-c", u"Bare", u"a.txt", u"b.txt"});
  EXPECT_EQ(result.out, "a.txt,b.txt");
  result = run({u"-c", u"Mixed", u"a.txt", u"b.txt"});
#ifdef _WIN32
  EXPECT_EQ(hex(result.out), hex("a.txt\r\nb.txt\r\n"));
#else
  EXPECT_EQ(hex(result.out), hex("a.txt\r\nb.txt\n"));
#endif
  result = run({u"-c", u"Mixed", u"-utf16", u"a.txt"});
  EXPECT_EQ(hex(result.out), hex(std::string("\xFF\xFE"
                                             "a\0.\0t\0x\0t\0\n\0",
                                             14)));
}

TEST_F(NamedCommandTest, ExpandsWildcardsToFullPaths) {
  make_file(u"one.txt");
  make_file(u"two.txt");
  make_file(u"three.log");
  const ChildResult result = run({u"-c", u"Full Paths", u"*.txt", u"nothing*"});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.out, text_lines(path_utf8(u"one.txt") + "\n" + path_utf8(u"two.txt") + "\n"));
  EXPECT_EQ(result.err, text_lines("Warning: No files matched 'nothing*'.\n"));
}

// A pattern that matches thousands of files has them read ahead on several
// threads, a batch each, and placed in name order: each file's line is its
// own, whether the command writes paths or checksums.
TEST_F(NamedCommandTest, ManyMatchesOfAWildcardKeepTheirOrder) {
  write_default_commands(
      commands_file({command_json({"MD5", R"([{"checksum-type":"md5","item-type":"checksum"}])"}),
                     command_json({"Full Paths", full_path_parts})},
                    {}));
  std::string paths;
  std::string digests;
  for (int i = 0; i < 5000; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "f%04d", i);
    const std::u16string relative = u"many/" + utf8_decode(name);
    make_file(relative, i % 3 == 0 ? "abc" : "");
    paths += path_utf8(u"many\\" + utf8_decode(name)) + "\n";
    digests +=
        i % 3 == 0 ? "900150983cd24fb0d6963f7d28e17f72\n" : "d41d8cd98f00b204e9800998ecf8427e\n";
  }
  const struct {
    const char16_t *command;
    const std::string &expected;
  } cases[] = {{u"Full Paths", paths}, {u"MD5", digests}};
  for (const auto &test : cases) {
    const ChildResult result = run({u"-c", test.command, u"many/f*"});
    EXPECT_EQ(result.exit_code, 0) << utf8_encode(test.command);
    EXPECT_TRUE(result.out == text_lines(test.expected)) << utf8_encode(test.command);
    EXPECT_EQ(result.err, "") << utf8_encode(test.command);
  }
}

// Paths from standard input are read, made absolute and placed at once, but
// standard error tells of each step in turn: the lines read, then the paths
// made of them, then the items made of those.
TEST_F(NamedCommandTest, PathsFromStandardInputTellEachStepInTurn) {
  make_file(u"a.txt");
  make_file(u"b.txt");
  const std::string input =
      "a.txt\nmissing.txt\na.txt/x\nA.TXT/y\nnothing*\n" + std::string(100000, 'x') + "\nb.txt\n";
  const ChildResult result = run({u"-c", u"Names"}, input);
  // Where names differ by case, A.TXT is another entry than a.txt, one that
  // is not there.
  const std::string other_case_refusal = platform::names_ignore_case()
                                             ? "Path subfolder is not a folder"
                                             : "GetFileAttributesEx failed";
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.out, text_lines("a.txt\nb.txt\n"));
  EXPECT_EQ(result.err,
            text_lines("Warning: Skipping line 6 of standard input: longer than any path.\n"
                       "Warning: No files matched 'nothing*'.\n"
                       "Warning: Skipping '" +
                       path_utf8(u"missing.txt") +
                       "': GetFileAttributesEx failed\n"
                       "Warning: Skipping '" +
                       path_utf8(u"a.txt\\x") +
                       "': Path subfolder is not a folder\n"
                       "Warning: Skipping '" +
                       path_utf8(u"A.TXT\\y") + "': " + other_case_refusal + "\n"));
}

// Every command that keeps the selection's order takes its paths as they
// come: checksums hashed in batches ahead of the text, numbers counted, and
// folders listed and let go. Its first line is written while paths are still
// read, and a reader gone after it ends a run whose input never ends.
TEST_F(NamedCommandTest, CommandsInSelectionOrderWriteAsThePathsCome) {
  make_file(u"abc.txt", "abc");
  make_file(u"dir/x.txt");
  std::string listing = command_json({"Listing", name_parts});
  listing.insert(1, R"("folderParts":[{"name-type":"full-name","item-type":"name"},)"
                    R"({"indentText":" ","startText":"\n","item-type":"folder-files"}],)");
  write_default_commands(commands_file(
      {command_json({"MD5", R"([{"checksum-type":"md5","item-type":"checksum"}])"}),
       command_json({"Numbered", R"([{"start":1,"step":1,"nDigits":1,"item-type":"auto-number"},)"
                                 R"({"text":" ","item-type":"text"},)"
                                 R"({"name-type":"full-name","item-type":"name"}])"}),
       listing},
      {}));
  struct Case {
    const char *command;
    std::string endless;
    std::string first_line;
  } cases[] = {
      {"MD5", "abc.txt\n", "900150983cd24fb0d6963f7d28e17f72\n"},
      {"Numbered", "abc.txt\n", "1 abc.txt\n"},
      {"Listing", "dir\n", "dir\n"},
  };
  for (const Case &c : cases) {
    ChildRequest request;
    request.endless_input = c.endless;
    request.stdout_mode = StdoutMode::FirstLineThenClosed;
    const ChildResult result = run({u"-c", utf8_decode(c.command)}, request);
    EXPECT_FALSE(result.killed) << c.command << ": the run did not end";
    EXPECT_EQ(result.exit_code, 1) << c.command;
    EXPECT_TRUE(result.out.starts_with(text_lines(c.first_line)))
        << c.command << ": " << result.out.substr(0, 100);
  }
}

// Many paths on standard input, more than the batches they are taken in,
// with files of one folder and of others in turn and paths through files
// selected long before: the text and the refusals of the run one step after
// another.
TEST_F(NamedCommandTest, ManyPathsFromStandardInputAsOneStepAfterAnother) {
  std::string input;
  std::string expected_out;
  std::string expected_err;
  for (int i = 0; i < 12000; ++i) {
    const std::string name = "f" + std::to_string(i % 300) + ".txt";
    const std::string folder = i % 3 == 0 ? "one" : "two";
    if (i < 600) make_file(utf8_decode(folder + "/" + name));
    if (i % 1000 == 999) {
      const std::string through = folder + "/" + name + "/inside";
      input += through + "\n";
      expected_err += "Warning: Skipping '" +
                      path_utf8(utf8_decode(folder + "\\" + name) + u"\\inside") +
                      "': Path subfolder is not a folder\n";
    } else {
      input += folder + "/" + name + "\n";
      expected_out += path_utf8(utf8_decode(folder + "\\" + name)) + "\n";
    }
  }
  const ChildResult result = run({u"-c", u"Full Paths"}, input);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.out, text_lines(expected_out));
  EXPECT_EQ(result.err, text_lines(expected_err));
}

// Folders listed beside files selected inside them: the folders that hold
// the selected files are listed on several threads at once, as a folder
// that holds nothing selected is, with every file once.
TEST_F(NamedCommandTest, FolderListingBesideFilesSelectedInsideItsFolders) {
  constexpr int folders = 20;
  constexpr int files = 300;
  const auto number = [](int value) {
    std::string text = std::to_string(value);
    return std::string(3 - text.size(), '0') + text;
  };
  for (int f = 1; f <= folders; ++f)
    for (int i = 1; i <= files; ++i)
      make_file(utf8_decode("top/s" + number(f) + "/f" + number(i)));
  const std::string listing = indented_listing_command();
  write_default_commands(commands_file({listing}, {}));

  std::string top_alone = "top";
  for (int f = 1; f <= folders; ++f) {
    top_alone += "\n  s" + number(f);
    for (int i = 1; i <= files; ++i)
      top_alone += "\n    f" + number(i);
  }
  std::vector<std::u16string> inside;
  std::string inside_text;
  for (int f = 1; f <= folders; ++f) {
    inside.push_back(utf8_decode("top/s" + number(f) + "/f001"));
    inside_text += "\nf001";
  }
  std::vector<std::u16string> top_first{u"-c", u"Listing", u"top"};
  top_first.insert(top_first.end(), inside.begin(), inside.end());
  std::vector<std::u16string> top_last{u"-c", u"Listing"};
  top_last.insert(top_last.end(), inside.begin(), inside.end());
  top_last.push_back(u"top");
  for (int round = 0; round < 3; ++round) {
    ChildResult result = run(top_first);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.out, text_lines(top_alone + inside_text + "\n")) << "top first";
    result = run(top_last);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.out, text_lines(inside_text.substr(1) + "\n" + top_alone + "\n"))
        << "top last";
  }
}

#if !defined(_WIN32)
// Makes the folder `name` in the open folder `parent` and returns it open.
int make_folder_at(int parent, const std::string &name) {
  mkdirat(parent, name.c_str(), 0755);
  return openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// Empties the open folder through handles alone, as no path of a tree this
// deep can be used whole; the folder's handle is closed.
void remove_below(int folder) {
  DIR *dir = fdopendir(folder);
  if (dir == nullptr) return;
  std::vector<std::pair<std::string, bool>> entries;
  while (const dirent *entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") entries.push_back({name, entry->d_type == DT_DIR});
  }
  for (const auto &[name, is_folder] : entries) {
    if (is_folder)
      remove_below(openat(dirfd(dir), name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    unlinkat(dirfd(dir), name.c_str(), is_folder ? AT_REMOVEDIR : 0);
  }
  closedir(dir);
}

// A tree whose folders lie deeper than the longest path the system looks up
// whole (twice over) is listed to its end, each file with its own size and
// checksum, as a walk from folder to folder through their handles finds it.
TEST_F(NamedCommandTest, ListsFoldersDeeperThanAnyPathTheSystemTakesWhole) {
  std::string sizes = command_json(
      {"Sizes", R"([{"path-type":"full-path","separator-text":"\\","item-type":"path"},)"
                R"({"text":"\t","item-type":"text"},)"
                R"({"size-format":"bytes","add-thousands-separator":false,"item-type":"size"},)"
                R"({"text":"\t","item-type":"text"},)"
                R"({"checksum-type":"md5","item-type":"checksum"}])"});
  sizes.insert(1, R"("addFilesFromFolders":true,)");
  write_default_commands(commands_file({sizes}, {}));
  // MD5 of the bytes "x" repeated 1 to 3 times.
  const char *const digests[] = {"9dd4e461268c8034f5c8564e155c67a6",
                                 "9336ebf25087d91c818ee6e9ec29f8c1",
                                 "f561aaf6ef0bf14d4208bb46a4ccb3ad"};
  const std::string folder_name(200, 'd');
  const int work = open((files_->path() / "work").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const int top = make_folder_at(work, "deep");
  close(work);
  ASSERT_GE(top, 0);
  std::vector<std::string> expected;
  for (const char *chain : {"a", "b"}) {
    int folder = make_folder_at(top, chain);
    std::u16string path = work_path(u"deep\\") + utf8_decode(chain);
    for (int level = 0; level < 45; ++level) {
      ASSERT_GE(folder, 0) << level;
      if (level % 15 == 0 || level == 44) {
        const std::string content(1 + level % 3, 'x');
        const int file = openat(folder, "f.txt", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_EQ(write(file, content.data(), content.size()), ssize_t(content.size()));
        close(file);
        expected.push_back(utf8_encode(path) + "\\f.txt\t" + std::to_string(content.size()) + "\t" +
                           digests[content.size() - 1]);
      }
      const int next = make_folder_at(folder, folder_name);
      close(folder);
      folder = next;
      path += u"\\" + utf8_decode(folder_name);
    }
    close(folder);
  }
  ASSERT_GT(expected.back().size(), 2u * 4096u);
  const ChildResult result = run({u"-c", u"Sizes", u"deep"});
  remove_below(top);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.err, "");
  std::vector<std::string> written = lines_of(result.out);
  std::sort(written.begin(), written.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(written, expected);
}
#endif

} // namespace
