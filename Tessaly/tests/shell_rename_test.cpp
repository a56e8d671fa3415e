// How the renames are carried out, seen through the seam: the shell's one
// move with its two lists, or the Wine rule of one move per entry in order.
#include "Tessaly/shell_rename.h"

#include <gtest/gtest.h>

#include "Tessaly/dialog_layout.h"
#include "multirename/tests/model_fixture.h"

namespace {

using namespace tessaly;

struct Recorded {
  int shell_calls = 0;
  ShellMoveLists lists;
  std::vector<std::pair<std::u16string, std::u16string>> moves;
};

RenameCalls recording(Recorded &record, bool one_by_one, bool shell_ok = true,
                      std::size_t fail_at = std::size_t(-1)) {
  RenameCalls calls;
  calls.one_by_one = one_by_one;
  calls.shell_move = [&record, shell_ok](HWND, const ShellMoveLists &lists) {
    ++record.shell_calls;
    record.lists = lists;
    return shell_ok;
  };
  calls.move_file = [&record, fail_at](const std::u16string &from, const std::u16string &to) {
    // Checked before recording, so `fail_at` is the number of moves that succeed first and the
    // failing one is not listed. The count then stays put, so a further call would fail as well.
    if (record.moves.size() == fail_at) return DWORD(ERROR_ALREADY_EXISTS);
    record.moves.emplace_back(from, to);
    return DWORD(0);
  };
  return calls;
}

// a -> b and b -> c in one folder: the rename order passes b -> c first.
void chain(RenameModel &model) {
  tessaly_test::select_files(model, {u"a", u"b"});
  for (const auto &entry : model.selected) {
    entry->included = true;
    entry->new_name = entry->name == u"a" ? u"b" : u"c";
  }
  auto &folder = **model.folders.begin();
  // Entry b goes first to free its name: moving a to b while b still exists would collide.
  folder.rename_order = {model.selected[1], model.selected[0]};
}

TEST(ShellRename, OneShellMoveCarriesBothListsInOrder) {
  RenameModel model;
  chain(model);
  Recorded record;
  RenameProgressDlg progress(recording(record, false));
  rename_files(nullptr, model, progress);
  EXPECT_EQ(record.shell_calls, 1);
  EXPECT_TRUE(record.moves.empty());
  // The length is given because the text holds nulls, and without it the string would end at the
  // first one. Each path is 6 characters plus its null, so two take 14, and the extra null that
  // closes the list makes 15.
  EXPECT_EQ(record.lists.sources, std::u16string(u"C:\\F\\b\0C:\\F\\a\0\0", 15));
  EXPECT_EQ(record.lists.targets, std::u16string(u"C:\\F\\c\0C:\\F\\b\0\0", 15));
  EXPECT_FALSE(progress.failed());
}

TEST(ShellRename, AFailedOrAbortedShellMoveIsReported) {
  RenameModel model;
  chain(model);
  Recorded record;
  RenameProgressDlg progress(recording(record, false, false));
  rename_files(nullptr, model, progress);
  EXPECT_TRUE(progress.failed());
}

TEST(ShellRename, UnderWineEachEntryMovesInOrderAndTheFirstFailureStops) {
  struct Case {
    const char *name;
    std::size_t fail_at;
    std::size_t moves;
    bool failed;
  };
  // With `fail_at` 1 the move of b succeeds and the move of a fails, leaving one recorded. With 0
  // the first move fails, and an empty list shows that the second was not attempted, or at least
  // not carried out.
  const Case cases[] = {{"all moved", std::size_t(-1), 2, false},
                        {"second fails", 1, 1, true},
                        {"first fails", 0, 0, true}};
  for (const auto &c : cases) {
    RenameModel model;
    chain(model);
    Recorded record;
    RenameProgressDlg progress(recording(record, true, true, c.fail_at));
    rename_files(nullptr, model, progress);
    EXPECT_EQ(record.shell_calls, 0) << c.name;
    // Stops the test on a wrong count, because the lines below index into the list.
    ASSERT_EQ(record.moves.size(), c.moves) << c.name;
    if (c.moves > 0) {
      EXPECT_EQ(record.moves[0].first, u"C:\\F\\b") << c.name;
      EXPECT_EQ(record.moves[0].second, u"C:\\F\\c") << c.name;
    }
    EXPECT_EQ(progress.failed(), c.failed) << c.name;
    if (c.failed) {
      // The error text has to name the call that failed.
      EXPECT_NE(progress.error().find(u"MoveFileExW"), std::u16string::npos) << c.name;
    }
  }
}

// The file is selected but, unlike in `chain`, gets no new name and no place in a rename order.
// The shell must then not be called with empty lists, and doing nothing does not count as a
// failure.
TEST(ShellRename, NothingToMoveMakesNoCall) {
  RenameModel model;
  tessaly_test::select_files(model, {u"a"});
  Recorded record;
  RenameProgressDlg progress(recording(record, false));
  rename_files(nullptr, model, progress);
  EXPECT_EQ(record.shell_calls, 0);
  EXPECT_FALSE(progress.failed());
}

// At 144 a unit is one and a half pixels, so 900 pixels are 600 units and 80 units are 120 pixels.
// A resolution of 0 returns the length unchanged.
TEST(DialogLengths, ConvertHalfUpAndNeverDivideByZero) {
  EXPECT_EQ(to_units(900, 144), 600);
  EXPECT_EQ(to_pixels(600, 144), 900);
  EXPECT_EQ(to_pixels(80, 144), 120);
  EXPECT_EQ(to_pixels(1, 144), 2); // 1.5 rounds up
  EXPECT_EQ(to_units(100, 0), 100);
  EXPECT_EQ(to_pixels(100, 0), 100);
  EXPECT_EQ(to_units(0, 144), 0);
}

} // namespace
