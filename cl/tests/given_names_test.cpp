// The names of given paths: a path given on the command line, on standard
// input or as a wildcard, and the file name written without a command, name
// the item a listing names, with the very text the listing writes for it.
#include "cl/tests/cl_fixture.h"

#include "core/text_conversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace cl_test;

namespace {

namespace fs = std::filesystem;

// A text command that adds the files found inside selected folders.
std::string walking_command(const std::string &name, const char *parts) {
  std::string json = command_json({name, parts});
  json.insert(1, R"("addFilesFromFolders":true,)");
  return json;
}

std::string joined_lines(const std::vector<std::string> &lines) {
  std::string text;
  for (const std::string &line : lines)
    text += line + "\n";
  return text_lines(text);
}

// One file of the tree: the path given for it (relative to the working
// folder, in the form a shell gives it), its bytes, and the text that a
// listing writes for it below the working folder.
struct GivenName {
  std::string label;
  std::u16string given;
  std::string content;
  std::u16string listed;
};

class GivenNamesTest : public PelorinCLTest {
protected:
  void SetUp() override {
    PelorinCLTest::SetUp();
    write_default_commands(commands_file({command_json({"Full Paths", full_path_parts}),
                                          walking_command("Walk Paths", full_path_parts)},
                                         {}));
    // Two folders whose names differ only in case; where the file system
    // folds case, both paths lead into the first.
    write(u"t/Pod/Usage.pm", "1");
    write(u"t/pod/perldiag.pod", "22");
    folds_case_ = fs::exists(files_->path() / "work" / "t" / "pod" / "Usage.pm");
    names_ = {
        {"Pod", u"t/Pod/Usage.pm", "1", u"t\\Pod\\Usage.pm"},
        {"pod", u"t/pod/perldiag.pod", "22",
         folds_case_ ? u"t\\Pod\\perldiag.pod" : u"t\\pod\\perldiag.pod"},
    };
#if !defined(_WIN32)
    // Linux names that Windows could not hold: each character it forbids is
    // the name's own, shown as U+F000 plus the character.
    names_.push_back({"backslash", u"t/system-systemd\\x2dcryptsetup.slice", "333",
                      u"t\\system-systemd\uF05Cx2dcryptsetup.slice"});
    names_.push_back({"colon", u"t/libc6:amd64.list", "4444", u"t\\libc6\uF03Aamd64.list"});
    names_.push_back(
        {"colon too", u"t/libc6:amd64.md5sums", "55555", u"t\\libc6\uF03Aamd64.md5sums"});
    // A folder beside another of that name with a trailing dot, and a file
    // whose name ends with a space.
    names_.push_back({"trailing dot", u"t/apache./y.conf", "666666", u"t\\apache.\\y.conf"});
    names_.push_back({"no trailing dot", u"t/apache/x.conf", "7777777", u"t\\apache\\x.conf"});
    names_.push_back({"trailing space", u"t/space ", "88888888", u"t\\space "});
#endif
    for (const GivenName &name : names_)
      if (name.label != "Pod" && name.label != "pod") write(name.given, name.content);
  }

  void write(const std::u16string &relative, const std::string &content) const {
    const fs::path file = files_->path() / "work" / fs::path(relative);
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
  }

  std::string listed_line(const GivenName &name) const {
    return utf8_encode(work_path() + u"\\" + name.listed);
  }

  std::vector<std::u16string> given_paths() const {
    std::vector<std::u16string> paths;
    for (const GivenName &name : names_)
      paths.push_back(name.given);
    return paths;
  }

  std::vector<std::string> listed_lines() const {
    std::vector<std::string> lines;
    for (const GivenName &name : names_)
      lines.push_back(listed_line(name));
    return lines;
  }

  bool folds_case_ = false;
  std::vector<GivenName> names_;
};

// The listing of the tree writes each name's line once, and each given path
// leads to the line of its own item, with the same text, by every road.
TEST_F(GivenNamesTest, EachRoadNamesTheItemAsTheListingDoes) {
  const ChildResult listing = run({u"-c", u"Walk Paths", u"t"});
  ASSERT_EQ(listing.exit_code, 0) << listing.err;
  EXPECT_EQ(listing.err, "");
  std::vector<std::string> listed = lines_of(listing.out);
  std::vector<std::string> expected = listed_lines();
  std::sort(listed.begin(), listed.end());
  std::sort(expected.begin(), expected.end());
  ASSERT_EQ(listed, expected);

  std::string input;
  for (const GivenName &name : names_)
    input += utf8_encode(name.given) + "\n";
  std::vector<std::u16string> written_back;
  for (const std::string &line : listed_lines())
    written_back.push_back(utf8_decode(line));
  struct Road {
    const char *label;
    std::vector<std::u16string> args;
    std::string input;
  };
  std::vector<std::u16string> on_command_line = {u"-c", u"Full Paths"};
  for (const std::u16string &path : given_paths())
    on_command_line.push_back(path);
  std::vector<std::u16string> given_back = {u"-c", u"Full Paths"};
  given_back.insert(given_back.end(), written_back.begin(), written_back.end());
  const Road roads[] = {
      {"command line", on_command_line, ""},
      {"standard input", {u"-c", u"Full Paths"}, input},
      {"the listing's lines given back", given_back, ""},
  };
  for (const Road &road : roads) {
    SCOPED_TRACE(road.label);
    const ChildResult result = run(road.args, road.input);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, joined_lines(listed_lines()));
  }

  // Without a command each path's file name is the listed item's name.
  std::vector<std::string> names;
  for (const std::string &line : listed_lines())
    names.push_back(line.substr(line.rfind('\\') + 1));
  for (const Road &road :
       {Road{"command line", given_paths(), ""}, Road{"standard input", {u"-utf8"}, input}}) {
    SCOPED_TRACE(std::string("file names, ") + road.label);
    const ChildResult result = run(road.args, road.input);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, joined_lines(names));
  }
}

// A wildcard in the last component matches the names as the listing writes
// them, and a folder given with a trailing dot is that folder, not the one
// without it.
TEST_F(GivenNamesTest, WildcardsAndFoldersMatchTheListedNames) {
  struct Case {
    const char *label;
    std::vector<std::u16string> args;
    std::vector<std::string> labels; // of the names written, in order
  };
  std::vector<Case> cases = {
      {"star in a folder that differs in case", {u"-c", u"Full Paths", u"t/pod/*"}, {"pod"}},
  };
#if !defined(_WIN32)
  cases.push_back({"colon", {u"-c", u"Full Paths", u"t/libc6:amd64.*"}, {"colon", "colon too"}});
  cases.push_back({"backslash", {u"-c", u"Full Paths", u"t/system-systemd\\x2d*"}, {"backslash"}});
  cases.push_back({"trailing dot", {u"-c", u"Walk Paths", u"t/apache."}, {"trailing dot"}});
  cases.push_back({"no trailing dot", {u"-c", u"Walk Paths", u"t/apache"}, {"no trailing dot"}});
#endif
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<std::string> expected;
    for (const std::string &label : c.labels)
      for (const GivenName &name : names_)
        if (name.label == label) expected.push_back(listed_line(name));
    if (folds_case_ && c.labels.front() == "pod") {
      // One folder holds both files; where names ignore case a folder named
      // on the way keeps the spelling it was given in, as a drive does.
      expected = {utf8_encode(work_path(u"t\\pod\\Usage.pm")),
                  utf8_encode(work_path(u"t\\pod\\perldiag.pod"))};
    }
    const ChildResult result = run(c.args);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.err, "");
    // In the order the system lists the folder.
    std::vector<std::string> written = lines_of(result.out);
    std::sort(written.begin(), written.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(written, expected);
  }
}

#if !defined(_WIN32)
// A Linux path given whole, from the root, is read the same way.
TEST_F(GivenNamesTest, AbsoluteLinuxPathsNameTheListedItems) {
  const std::string root = (files_->path() / "work").string();
  std::vector<std::u16string> args = {u"-c", u"Full Paths"};
  for (const GivenName &name : names_)
    args.push_back(utf8_decode(root) + u"/" + name.given);
  const ChildResult result = run(args);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, joined_lines(listed_lines()));
}
#endif

} // namespace
