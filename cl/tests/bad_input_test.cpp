// PelorinCL with bad input and odd file systems: what it could not read is
// named on standard error and ends the run with exit code 1, while the text
// keeps its form; broken stored-commands files and odd standard input are
// said so at once.
#include "cl/tests/cl_fixture.h"

#include "core/text_conversion.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace cl_test;

namespace {

namespace fs = std::filesystem;

const char *const name_and_checksum_parts =
    R"([{"name-type":"full-name","item-type":"name"},{"text":" ","item-type":"text"},)"
    R"({"checksum-type":"md5","item-type":"checksum"}])";

// A text command that adds the files found inside selected folders.
std::string walking_command(const std::string &name, const char *parts) {
  std::string json = command_json({name, parts});
  json.insert(1, R"("addFilesFromFolders":true,)");
  return json;
}

class BadInputTest : public PelorinCLTest {
protected:
  void SetUp() override {
    PelorinCLTest::SetUp();
    write_default_commands(commands_file({command_json({"Sums", name_and_checksum_parts}),
                                          walking_command("Walk Sums", name_and_checksum_parts),
                                          command_json({"Names", name_parts})},
                                         {}));
  }

  fs::path work_folder() const { return files_->path() / "work"; }
  fs::path user_folder() const {
    return files_->path() / "profile" / "AppData" / "Roaming" / "Norvale" / "Pelorin";
  }
  std::string utf8(std::u16string_view relative) const { return utf8_encode(work_path(relative)); }
};

#if !defined(_WIN32)
constexpr const char *empty_md5 = "d41d8cd98f00b204e9800998ecf8427e";

// A FIFO without a writer and endless devices must neither block nor be read:
// the item keeps its empty checksum and is named with the reason.
TEST_F(BadInputTest, SpecialFilesAreNamedAndTheRunFails) {
  make_file(u"empty.txt");
  make_file(u"dir/empty.txt");
  ASSERT_EQ(mkfifo((work_folder() / "fifo").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo((work_folder() / "dir" / "pipe").c_str(), 0600), 0);
  struct Case {
    const char *label;
    std::vector<std::u16string> args;
    std::string out;
    std::vector<std::string> named;
  } cases[] = {
      {"fifo",
       {u"-c", u"Sums", u"empty.txt", u"fifo"},
       "empty.txt " + std::string(empty_md5) + "\nfifo \n",
       {utf8(u"fifo")}},
      {"devices",
       {u"-c", u"Sums", u"/dev/zero", u"/dev/urandom"},
       "zero \nurandom \n",
       {"Z:\\dev\\zero", "Z:\\dev\\urandom"}},
      {"fifo in a walked folder",
       {u"-c", u"Walk Sums", u"dir"},
       "empty.txt " + std::string(empty_md5) + "\npipe \n",
       {utf8(u"dir\\pipe")}},
  };
  for (const Case &c : cases) {
    const ChildResult result = run(c.args);
    EXPECT_EQ(result.exit_code, 1) << c.label;
    EXPECT_EQ(result.out, text_lines(c.out)) << c.label;
    for (const std::string &path : c.named)
      EXPECT_NE(result.err.find("Error: No checksum for '" + path + "': not a regular file"),
                std::string::npos)
          << c.label << ": " << result.err;
  }
}

TEST_F(BadInputTest, AnUnreadableFileIsNamedWithTheReason) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads files without read permission";
  make_file(u"secret.txt", "abc");
  fs::permissions(work_folder() / "secret.txt", fs::perms::none);
  const ChildResult result = run({u"-c", u"Sums", u"secret.txt"});
  fs::permissions(work_folder() / "secret.txt", fs::perms::owner_all);
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.out, text_lines("secret.txt \n"));
  EXPECT_EQ(result.err, text_lines("Error: No checksum for '" + utf8(u"secret.txt") +
                                   "': Permission denied\n"));
}

TEST_F(BadInputTest, AFolderThatCannotBeListedIsNamed) {
  if (geteuid() == 0) GTEST_SKIP() << "root lists folders without read permission";
  make_file(u"top/a.txt");
  make_file(u"top/closed/b.txt");
  fs::permissions(work_folder() / "top" / "closed", fs::perms::none);
  const ChildResult result = run({u"-c", u"Walk Sums", u"top"});
  fs::permissions(work_folder() / "top" / "closed", fs::perms::owner_all);
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.out, text_lines("a.txt " + std::string(empty_md5) + "\n"));
  EXPECT_EQ(result.err,
            text_lines("Error: Cannot list the folder '" + utf8(u"top\\closed") + "'\n"));
}

// A folder that no run can list, also one by root: without permissions and,
// for root, owned by a user that the run's user namespace does not map, where
// root's override does not reach (the run then goes through unshare).
constexpr uid_t unmapped_user = 12345;

void close_folder(const fs::path &folder) {
  if (geteuid() == 0) {
    ASSERT_EQ(::chown(folder.c_str(), unmapped_user, unmapped_user), 0);
  }
  fs::permissions(folder, fs::perms::none);
}

void reopen_folder(const fs::path &folder) {
  fs::permissions(folder, fs::perms::owner_all);
}

class UnlistableFolderTest : public BadInputTest {
protected:
  void SetUp() override {
    BadInputTest::SetUp();
    if (geteuid() != 0) return;
    ChildRequest probe;
    probe.program = "/usr/bin/unshare";
    probe.args = {u"--user", u"--map-root-user", u"/bin/true"};
    if (!fs::exists(probe.program) || run_child(probe).exit_code != 0)
      GTEST_SKIP() << "root lists every folder, and no user namespace can be made here";
  }

  ChildResult run_closed(const std::vector<std::u16string> &args) const {
    if (geteuid() != 0) return run(args);
    ChildRequest request;
    request.program = "/usr/bin/unshare";
    request.args = {u"--user", u"--map-root-user", utf8_decode(program_.string())};
    request.args.insert(request.args.end(), args.begin(), args.end());
    request.working_directory = work_folder();
    request.environment = {
        {"XDG_CONFIG_HOME", (files_->path() / "profile" / "AppData" / "Roaming").string()}};
    return run_child(request);
  }
};

// A folder that cannot be listed, also by root: the walk names it and goes on
// with the rest.
TEST_F(UnlistableFolderTest, AFolderThatNoRunCanListIsNamed) {
  make_file(u"long/a.txt");
  make_file(u"long/closed/b.txt");
  close_folder(work_folder() / "long" / "closed");
  const ChildResult result = run_closed({u"-c", u"Walk Sums", u"long"});
  reopen_folder(work_folder() / "long" / "closed");
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.out, text_lines("a.txt " + std::string(empty_md5) + "\n"));
  EXPECT_EQ(result.err,
            text_lines("Error: Cannot list the folder '" + utf8(u"long\\closed") + "'\n"));
}

// Folders listed on several threads that cannot be listed are named in the
// order of the text (the selection's, then the folders' child order), the
// same in every run, whichever thread met them first.
TEST_F(UnlistableFolderTest, FoldersThatCannotBeListedAreNamedInTheTextsOrder) {
  const std::string listing_parts =
      R"([{"name-type":"full-name","item-type":"name"},)"
      R"({"indentText":" ","startText":"\\n","endText":"","item-type":"folder-subfolders"},)"
      R"({"indentText":" ","startText":"\\n","endText":"","item-type":"folder-files"}])";
  std::string listing = command_json({"Listing", name_parts});
  listing.insert(1, R"("folderParts":)" + listing_parts + ",");
  std::string sorted = listing;
  sorted.insert(1, R"("sortOrder":"name",)");
  sorted.replace(sorted.find("Listing"), 7, "Sorted Listing");
  write_default_commands(commands_file({listing, sorted}, {}));
  std::vector<std::string> chains;
  for (int i = 0; i < 12; ++i) {
    const std::string chain = "c" + std::to_string(10 + i);
    make_file(u"top/" + utf8_decode(chain) + u"/x.txt");
    close_folder(work_folder() / "top" / chain);
    chains.push_back(chain);
  }
  // The folder of each message, in the messages' order.
  const std::string named = "Error: Cannot list the folder '" + utf8(u"top\\");
  const auto chains_named = [&](const std::string &err) {
    std::vector<std::string> found;
    std::istringstream lines(err);
    for (std::string line; std::getline(lines, line);) {
      EXPECT_TRUE(line.starts_with(named)) << line.substr(0, 200);
      if (line.starts_with(named)) found.push_back(line.substr(named.size(), 3));
    }
    return found;
  };
  struct Case {
    const char *label;
    std::vector<std::u16string> args;
    std::vector<std::string> chains;
  } cases[] = {
      {"one folder", {u"-c", u"Listing", u"top"}, chains},
      {"two in reverse order", {u"-c", u"Listing", u"top/c15", u"top/c12"}, {"c15", "c12"}},
      {"two sorted by name", {u"-c", u"Sorted Listing", u"top/c15", u"top/c12"}, {"c12", "c15"}},
  };
  for (const Case &c : cases)
    for (int repeat = 0; repeat < 4; ++repeat) {
      const ChildResult result = run_closed(c.args);
      EXPECT_EQ(result.exit_code, 1) << c.label;
      EXPECT_EQ(chains_named(result.err), c.chains) << c.label << ", run " << repeat;
    }
  for (const std::string &chain : chains)
    reopen_folder(work_folder() / "top" / chain);
}

// Each item that cannot be hashed is named when the text reaches it: in the
// selection's order also inside a selected folder, and in a sorted command's
// order, never by where the item lies in the tree.
TEST_F(BadInputTest, MessagesComeInTheTextsOrder) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no FIFO in the file system, the file that no run can hash";
#else
  const auto sums = [](const char *name, const char *sort, bool walk) {
    std::string json = command_json({name, name_and_checksum_parts});
    json.insert(1, std::string(R"("sortOrder":")") + sort + "\",");
    if (walk) json.insert(1, R"("addFilesFromFolders":true,)");
    return json;
  };
  write_default_commands(commands_file(
      {sums("Sums", "as-selected", false), sums("Sorted Sums", "name", false),
       sums("Reversed Sums", "name-rev", false), sums("Walk Reversed Sums", "name-rev", true)},
      {}));
  make_folder(u"R");
  make_file(u"ok");
  for (const char *name : {"a", "b"})
    ASSERT_EQ(mkfifo((work_folder() / "R" / name).c_str(), 0600), 0);
  const std::string a = "Error: No checksum for '" + utf8(u"R\\a") + "': not a regular file\n";
  const std::string b = "Error: No checksum for '" + utf8(u"R\\b") + "': not a regular file\n";
  struct Case {
    const char *label;
    std::vector<std::u16string> args;
    std::string out;
    std::string err;
  } cases[] = {
      {"a selected folder, then its items",
       {u"-c", u"Sums", u"R", u"R/b", u"R/a"},
       "R \nb \na \n",
       b + a},
      {"sorted by name", {u"-c", u"Sorted Sums", u"R/b", u"R/a"}, "a \nb \n", a + b},
      {"sorted by name, reversed", {u"-c", u"Reversed Sums", u"R/a", u"R/b"}, "b \na \n", b + a},
      {"a walk sorted by name, reversed", {u"-c", u"Walk Reversed Sums", u"R"}, "b \na \n", b + a},
      // One message for an item, however often it was given and written.
      {"the same item twice", {u"-c", u"Sums", u"R/a", u"R/b", u"R/a"}, "a \nb \na \n", a + b},
      {"the same item twice, a file between",
       {u"-c", u"Sums", u"R/a", u"ok", u"R/b", u"R/a"},
       "a \nok " + std::string(empty_md5) + "\nb \na \n",
       a + b},
  };
  for (const Case &c : cases) {
    const ChildResult result = run(c.args);
    EXPECT_EQ(result.exit_code, 1) << c.label;
    EXPECT_EQ(result.out, text_lines(c.out)) << c.label;
    EXPECT_EQ(result.err, text_lines(c.err)) << c.label;
  }
#endif
}

// Linux names that no written text leads back to: bytes that are not UTF-8
// (written, they would be U+FFFD, another name), and a name's own U+F000 plus
// a character Windows forbids (written, it is the form of that character, so
// pua<U+F03A>x would name pua:x). Each stays an item of its own, with its own
// size and checksum by every road, but its name is never written: its place
// is left empty, it is named on standard error, and the run fails.
TEST_F(BadInputTest, NamesNoTextLeadsBackToAreRefused) {
  write_default_commands(commands_file(
      {command_json({"Sums", name_and_checksum_parts}),
       walking_command("Walk Sums", name_and_checksum_parts),
       command_json({"Digests", R"([{"checksum-type":"md5","item-type":"checksum"}])"}),
       command_json({"Full Paths", full_path_parts})},
      {}));
  fs::create_directories(work_folder() / "odd");
  fs::create_directories(work_folder() / "pua");
  const auto write = [&](const char *folder, const std::string &name, const char *content) {
    std::ofstream(work_folder() / folder / name) << content;
  };
  write("odd",
        "bad\xff"
        "name.txt",
        "abc");
  write("odd",
        "bad\xfe"
        "name.txt",
        "");
  write("odd",
        "bad\xEF\xBF\xBD"
        "name.txt",
        "de");
  write("pua", "pua:x", "one");
  write("pua",
        "pua\xEF\x80\xBA"
        "x",
        "twotwo");
  const std::string abc = "900150983cd24fb0d6963f7d28e17f72",
                    de = "5f02f0889301fd7be1ac972c11bf3e7d",
                    one = "f97c5d29941bfb1b2fdab0874906ab82",
                    twotwo = "c29061571064e796be195d4b9b99bc8b";
  // As the messages name them: the stray bytes as U+FFFD.
  const std::string fffd = "\xEF\xBF\xBD";
  const std::string odd_bad =
      "Error: Cannot write the name of '" + utf8(u"odd\\bad") + fffd + "name.txt'\n";
  const std::string pua_own =
      "Error: Cannot write the name of '" + utf8(u"pua\\pua") + fffd + fffd + fffd + "x'\n";
  struct Case {
    const char *label;
    std::vector<std::u16string> args;
    std::string input;
    std::string out;
    std::string err;
    int exit_code;
  } cases[] = {
      {"wildcard",
       {u"-c", u"Sums", u"odd/BAD*"},
       "",
       std::string(" ") + empty_md5 + "\n " + abc + "\nbad" + fffd + "name.txt " + de + "\n",
       odd_bad + odd_bad,
       1},
      {"walk",
       {u"-c", u"Walk Sums", u"pua"},
       "",
       " " + twotwo + "\npua\xEF\x80\xBAx " + one + "\n",
       pua_own,
       1},
      {"a name's own U+F000 plus a colon, given",
       {u"-c", u"Sums", u"pua/pua\uF03Ax"},
       "",
       " " + twotwo + "\n",
       pua_own,
       1},
      {"the same, its digest alone",
       {u"-c", u"Digests", u"pua/pua\uF03Ax"},
       "",
       twotwo + "\n",
       "",
       0},
      {"the colon's form in the program's own spelling",
       {u"-c", u"Digests", work_path(u"pua\\pua\uF03Ax")},
       "",
       one + "\n",
       "",
       0},
      {"stray byte on standard input",
       {u"-c", u"Full Paths"},
       "odd/bad\xff"
       "name.txt\n",
       "\n",
       odd_bad,
       1},
      {"stray byte, file names",
       {u"-utf8"},
       "odd/bad\xff"
       "name.txt\n",
       "\n",
       odd_bad,
       1},
      {"U+FFFD itself",
       {u"-c", u"Full Paths", u"odd/bad\uFFFDname.txt"},
       "",
       utf8(u"odd\\bad\uFFFDname.txt") + "\n",
       "",
       0},
  };
  for (const Case &c : cases) {
    const ChildResult result = run(c.args, c.input);
    EXPECT_EQ(result.exit_code, c.exit_code) << c.label;
    EXPECT_EQ(result.out, text_lines(c.out)) << c.label;
    EXPECT_EQ(result.err, text_lines(c.err)) << c.label;
  }
  // A name holding a backslash is one name, not a folder and a file.
  std::ofstream(work_folder() / "odd" / "a\\b.txt") << "abc";
  const ChildResult result = run({u"-c", u"Sums", u"odd/a*"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out, text_lines("a\xEF\x81\x9C"
                                   "b.txt " +
                                   abc + "\n"));
}

// The per-user file as a FIFO or a link to an endless device: refused at once,
// said so, and the defaults are used.
TEST_F(BadInputTest, AUserFileThatIsNoRegularFileFallsBackAtOnce) {
  fs::create_directories(user_folder());
  const fs::path user_file = user_folder() / "PLCmds.json";
  for (const char *kind : {"fifo", "device link"}) {
    fs::remove(user_file);
    if (std::string(kind) == "fifo")
      ASSERT_EQ(mkfifo(user_file.c_str(), 0600), 0);
    else
      fs::create_symlink("/dev/zero", user_file);
    const ChildResult result = run({u"-l"});
    EXPECT_EQ(result.exit_code, 0) << kind;
    EXPECT_EQ(result.out, text_lines("Sums\nWalk Sums\nNames\n")) << kind;
    EXPECT_NE(result.err.find("Warning: The per-user commands file cannot be used: "),
              std::string::npos)
        << kind << ": " << result.err;
    EXPECT_NE(result.err.find("Read Error (not a regular file)"), std::string::npos) << result.err;
    EXPECT_FALSE(fs::exists(user_folder() / "PLCmds.json.bak")) << kind;
  }
}
#endif

TEST_F(BadInputTest, ABrokenUserFileIsSaidSoAndAnOlderCopyIsKept) {
#ifdef _WIN32
  GTEST_SKIP() << "Wine takes the per-user folder from its prefix, not from the child's "
                  "environment, so a test cannot give the program a per-user file of its own";
#endif
  fs::create_directories(user_folder());
  std::ofstream(user_folder() / "PLCmds.json.bak") << "the good old copy";
  write_user_commands("{\"menuCommands\": [");
  for (int run_number = 0; run_number < 2; ++run_number) {
    const ChildResult result = run({u"-l"});
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.out, text_lines("Sums\nWalk Sums\nNames\n"));
    EXPECT_NE(result.err.find("Warning: The per-user commands file cannot be used: "),
              std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("Invalid JSON"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("the default commands are used; a copy of the file is kept as '"),
              std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("PLCmds.json.bak2'"), std::string::npos) << result.err;
  }
  std::ifstream old_copy(user_folder() / "PLCmds.json.bak");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(old_copy), {}), "the good old copy");
  std::ifstream new_copy(user_folder() / "PLCmds.json.bak2");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(new_copy), {}), "{\"menuCommands\": [");
  // The same broken file read again makes no third copy.
  EXPECT_FALSE(fs::exists(user_folder() / "PLCmds.json.bak3"));
}

// A run that ends before it tells the stored commands' notices (no paths, no
// files) makes no copy of a broken per-user file: a copy is made only where
// the notice that names it is written.
TEST_F(BadInputTest, ABrokenUserFileIsCopiedOnlyWhenItsNoticeIsWritten) {
#ifdef _WIN32
  GTEST_SKIP() << "Wine takes the per-user folder from its prefix, not from the child's "
                  "environment, so a test cannot give the program a per-user file of its own";
#endif
  std::string sorted = command_json({"Sorted Names", name_parts});
  sorted.insert(1, R"("sortOrder":"name",)");
  write_default_commands(commands_file({command_json({"Names", name_parts}), sorted}, {}));
  write_user_commands("{\"menuCommands\": [");
  const fs::path copy = user_folder() / "PLCmds.json.bak";
  struct Case {
    const char *label;
    std::vector<std::u16string> args;
    std::string err;
  } cases[] = {
      {"no paths, as they come",
       {u"-c", u"Names"},
       text_lines("Error: No paths specified.\n") + usage_text()},
      {"no paths, sorted",
       {u"-c", u"Sorted Names"},
       text_lines("Error: No paths specified.\n") + usage_text()},
      {"no files, as they come",
       {u"-c", u"Names", u""},
       text_lines("Warning: Skipping an empty path.\nError: No files found.\n")},
      {"no files, sorted",
       {u"-c", u"Sorted Names", u""},
       text_lines("Warning: Skipping an empty path.\nError: No files found.\n")},
  };
  for (const Case &c : cases) {
    const ChildResult result = run(c.args);
    EXPECT_EQ(result.exit_code, 1) << c.label;
    EXPECT_EQ(result.err, c.err) << c.label;
    EXPECT_FALSE(fs::exists(copy)) << c.label;
  }
  make_file(u"a.txt");
  const ChildResult result = run({u"-c", u"Names", u"a.txt"});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_NE(result.err.find("a copy of the file is kept as '"), std::string::npos) << result.err;
  EXPECT_TRUE(fs::exists(copy));
}

TEST_F(BadInputTest, AByteOrderMarkIsAcceptedAndADroppedEntryIsSaidSo) {
#ifdef _WIN32
  GTEST_SKIP() << "Wine takes the per-user folder from its prefix, not from the child's "
                  "environment, so a test cannot give the program a per-user file of its own";
#endif
  write_user_commands(
      "\xEF\xBB\xBF" +
      commands_file({command_json({"Mine", name_parts}), R"({"commandType":"Pelorin"})"}, {}));
  make_file(u"a.txt");
  const ChildResult result = run({u"-c", u"mine", u"a.txt"});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.out, text_lines("a.txt\n"));
  EXPECT_NE(result.err.find("Warning: "), std::string::npos);
  EXPECT_NE(result.err.find("PLCmds.json: \"menuCommands\" entry 2: Missing key in JSON: name; "
                            "the entry is left out."),
            std::string::npos)
      << result.err;
}

TEST_F(BadInputTest, StandardInputLinesAreCutAtANulAndBounded) {
  make_file(u"a.txt");
  make_file(u"b.txt");
  const std::string long_line(200000, 'x');
  const ChildResult result =
      run({u"-c", u"Names"}, std::string("a.txt\0ignored\n", 14) + long_line + "\nb.txt\n");
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.out, text_lines("a.txt\nb.txt\n"));
  EXPECT_EQ(result.err,
            text_lines("Warning: Skipping line 2 of standard input: longer than any path.\n"));
}

TEST_F(BadInputTest, AnEmptyArgumentIsSkippedWithAMessage) {
  make_file(u"a.txt");
  ChildResult result = run({u"-c", u"Names", u"", u"a.txt"});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.out, text_lines("a.txt\n"));
  EXPECT_EQ(result.err, text_lines("Warning: Skipping an empty path.\n"));
  result = run({u""});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, text_lines("Warning: Skipping an empty path.\nError: No files found.\n"));
}

} // namespace
