/*
 * Follows a rename from the new names to the list of moves handed over at the end. Validation
 * gives the entries a status and puts those that can be renamed into their folder's rename_order;
 * validate_overall draws one verdict from the statuses, and the failure counts and messages put
 * them into words. The order of calls matters: included and new_name come first, then validate_all
 * or recompute_new_names, then validate_overall. rename_files walks the folders, children before
 * parents, and passes the entries to a RenameProgress, which here only records them, so no file is
 * moved.
 */
#include "multirename/validation.h"

#include "model_fixture.h"
#include "multirename/library_strings.h"
#include "multirename/part_transforms.h"
#include "multirename/rename_files.h"

#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly_test;
using Status = Filename::Status;

namespace {

// One folder C:\F\ with its files; `renames` maps selected names to new names.
struct Folder {
  using Renames = std::vector<std::pair<std::u16string, std::u16string>>;
  // Lets a test write its renames as a braced list, and hands them on to the constructor below.
  Folder(std::initializer_list<Renames::value_type> renames,
         std::vector<std::u16string> others = {})
      : Folder(Renames(renames), std::move(others), 0) {}
  // The unnamed int is not used; it only selects this constructor, which also takes lists built at
  // run time.
  Folder(const Renames &renames, std::vector<std::u16string> others, int) {
    std::vector<std::u16string> names;
    for (const auto &[name, _] : renames)
      names.push_back(name);
    select_files(model, names, others);
    // The entries are included by hand, without a filter, so each status depends on the new name
    // alone.
    for (const auto &[name, new_name] : renames) {
      auto entry = entry_named(model, name);
      entry->included = true;
      entry->new_name = new_name;
    }
    validate_all(model);
    // The verdict is drawn from the statuses, so it has to follow validate_all.
    validate_overall(model);
  }
  Status status(const std::u16string &name) const { return entry_named(model, name)->status; }
  // Gives the old names in the order their renames will run. Entries that a swap or cycle blocks
  // are missing from it.
  std::vector<std::u16string> order() const {
    std::vector<std::u16string> names;
    for (const auto &entry : (*model.folders.begin())->rename_order)
      names.push_back(entry->name);
    return names;
  }
  RenameModel model;
};

struct StatusCase {
  const char *title;
  std::u16string new_name;
  Status status;
};

class SingleEntryStatus : public testing::TestWithParam<StatusCase> {};

TEST_P(SingleEntryStatus, Of) {
  Folder folder({{u"a.txt", GetParam().new_name}}, {u"kept.txt"});
  EXPECT_EQ(folder.status(u"a.txt"), GetParam().status);
  EXPECT_EQ(folder.status(u"kept.txt"), Status::fine); // not included
}

// Names are compared without letter case, so KEPT.txt collides with kept.txt. A.txt does not
// collide with a.txt, because that is the entry being renamed. A length of 255 passes and 256
// fails.
INSTANTIATE_TEST_SUITE_P(
    Names, SingleEntryStatus,
    testing::Values(StatusCase{"renamed", u"b.txt", Status::fine},
                    StatusCase{"letter_case_only", u"A.txt", Status::fine},
                    StatusCase{"same", u"a.txt", Status::unchanged},
                    StatusCase{"empty", u"", Status::empty},
                    StatusCase{"length_255", std::u16string(255, u'n'), Status::fine},
                    StatusCase{"length_256", std::u16string(256, u'n'), Status::too_long},
                    StatusCase{"leading_space", u" b.txt", Status::bad_edges},
                    StatusCase{"trailing_space", u"b.txt ", Status::bad_edges},
                    StatusCase{"trailing_period", u"b.", Status::bad_edges},
                    StatusCase{"only_a_space", u" ", Status::bad_edges},
                    StatusCase{"name_of_an_unselected_entry", u"KEPT.txt", Status::exists}),
    [](const auto &info) { return std::string(info.param.title); });

TEST(Validation, LetterCaseChangeIsRenamed) {
  Folder folder({{u"a.txt", u"A.txt"}});
  // Both names have the same key, yet the entry must be in the order, or the new spelling would
  // never reach the disk.
  EXPECT_EQ(folder.order(), (std::vector<std::u16string>{u"a.txt"}));
  EXPECT_EQ(folder.model.overall_status, Status::fine);
  EXPECT_TRUE(folder.model.any_changed);
}

TEST(Validation, NameOfASelectedEntryThatKeepsItsName) {
  // The second entry is included but keeps its name, so "b" does not become free for the first.
  Folder folder({{u"a", u"b"}, {u"b", u"b"}});
  EXPECT_EQ(folder.status(u"a"), Status::exists);
  EXPECT_EQ(folder.status(u"b"), Status::unchanged);
  EXPECT_NE(folder.model.overall_status, Status::fine);
}

TEST(Validation, ChainRunsTheFreeRenameFirst) {
  Folder folder({{u"a", u"b"}, {u"b", u"c"}});
  EXPECT_EQ(folder.status(u"a"), Status::fine);
  EXPECT_EQ(folder.status(u"b"), Status::fine);
  // "a" can take the name b only after the file that has it has moved on to c.
  EXPECT_EQ(folder.order(), (std::vector<std::u16string>{u"b", u"a"}));
}

TEST(Validation, LongChainIsOrderedFromItsFreeEnd) {
  // Every name moves up by one, as renumbering from 2 does.
  std::vector<std::pair<std::u16string, std::u16string>> renames;
  std::vector<std::u16string> expected;
  // Only IMG_11000 has a free target, IMG_11001, at the start. Each other entry waits for the one
  // numbered above it, so the order must run from the highest down, against key order.
  for (int i = 1000; i >= 1; --i) {
    const auto name = [](int n) {
      std::u16string text = u"IMG_";
      // Adding 10000 keeps the numbers at five digits, from 10001 to 11001, so key order is also
      // numeric order.
      for (char c : std::to_string(10000 + n))
        text += char16_t(c);
      return text;
    };
    renames.emplace_back(name(i), name(i + 1));
    expected.push_back(name(i));
  }
  Folder folder(renames, {}, 0);
  EXPECT_EQ(folder.order(), expected);
  EXPECT_EQ(folder.model.overall_status, Status::fine);
}

TEST(Validation, OrderFollowsPassesInKeyOrder) {
  // c waits for nobody, a for b... as the passes in key order settle them:
  // pass 1: b (d is free) then c; pass 2: a (waits for b, settled earlier).
  Folder folder({{u"a", u"b"}, {u"b", u"d"}, {u"c", u"e"}});
  EXPECT_EQ(folder.order(), (std::vector<std::u16string>{u"b", u"c", u"a"}));
  // z waits for y which comes earlier in key order, so y and z go in one pass.
  Folder later({{u"y", u"x1"}, {u"z", u"y"}, {u"w", u"z"}});
  // "w" is first in key order but waits for z, which is settled later in the same pass, so w has
  // to wait for the second pass.
  EXPECT_EQ(later.order(), (std::vector<std::u16string>{u"y", u"z", u"w"}));
}

TEST(Validation, SwapAndCycleAreRefused) {
  // Each entry waits for the other, and no temporary name is used to break the tie, so both are
  // refused and nothing is ordered.
  Folder swap({{u"a", u"b"}, {u"b", u"a"}});
  EXPECT_EQ(swap.status(u"a"), Status::exists);
  EXPECT_EQ(swap.status(u"b"), Status::exists);
  EXPECT_TRUE(swap.order().empty());
  // A cycle blocks only its own members: e, in the same folder, still goes through.
  Folder cycle({{u"a", u"b"}, {u"b", u"c"}, {u"c", u"a"}, {u"e", u"f"}});
  for (auto name : {u"a", u"b", u"c"})
    EXPECT_EQ(cycle.status(name), Status::exists) << std::string(name, name + 1);
  EXPECT_EQ(cycle.status(u"e"), Status::fine);
  EXPECT_EQ(cycle.order(), (std::vector<std::u16string>{u"e"}));
}

TEST(Validation, Duplicates) {
  Folder same({{u"a", u"x"}, {u"b", u"x"}});
  EXPECT_EQ(same.status(u"a"), Status::duplicate);
  EXPECT_EQ(same.status(u"b"), Status::duplicate);
  // The trailing space is reported in preference to a clash, so c does not count as a duplicate.
  Folder letter_case({{u"a", u"x"}, {u"b", u"X"}, {u"c", u"X "}});
  EXPECT_EQ(letter_case.status(u"a"), Status::duplicate);
  EXPECT_EQ(letter_case.status(u"b"), Status::duplicate);
  EXPECT_EQ(letter_case.status(u"c"), Status::bad_edges);
}

TEST(Validation, CaseSensitiveFolderChecksAgainstTheOtherSpelling) {
  FakeFolderReader reader;
  reader.add(u"Z:\\d\\", {file(u"a"), file(u"A")});
  RenameModel model;
  build_rename_model(model, {u"Z:\\d\\a"}, reader);
  auto &entry = *model.selected[0];
  entry.included = true;
  // With one entry this would be a mere change of letter case. Here the folder has a separate file
  // spelled "A", so the target is taken.
  entry.new_name = u"A"; // the other entry keeps that name
  validate_all(model);
  EXPECT_EQ(entry.status, Status::exists);
  entry.new_name = u"b";
  // Validation can be repeated after an edit, and the earlier exists status does not stick.
  validate_all(model);
  EXPECT_EQ(entry.status, Status::fine);
}

TEST(Validation, BadPartTextAndOverallVerdict) {
  Folder folder({{u"a", u"a"}, {u"b", u"b"}});
  EXPECT_EQ(folder.model.overall_status, Status::fine);
  // A fine verdict does not mean there is work to do: when both names stay as they are, only
  // any_changed tells.
  EXPECT_FALSE(folder.model.any_changed);
  mark_bad_part_text(folder.model);
  // Marking changes the statuses but not the verdict drawn from them earlier, so the verdict is
  // drawn again.
  validate_overall(folder.model);
  EXPECT_EQ(folder.status(u"a"), Status::bad_part_text);
  EXPECT_NE(folder.model.overall_status, Status::fine);
  // The counts stand for duplicate, existing, empty, bad edges, too long and bad part text, in
  // that order. A seventh, for names that do not fit, is left out here.
  EXPECT_EQ(count_failures(folder.model), (FailureCounts{0, 0, 0, 0, 0, 2}));
}

TEST(Validation, FailureMessageCountsByKind) {
  Folder folder({{u"a", u""},
                 {u"b", u""},
                 {u"c", std::u16string(300, u'c')},
                 {u"d", std::u16string(256, u'd')},
                 {u"e", std::u16string(999, u'e')}});
  const FailureCounts counts = count_failures(folder.model);
  EXPECT_EQ(counts, (FailureCounts{0, 0, 2, 0, 3, 0}));
  // The introduction comes first, then one line for each kind that occurred, in the order of the
  // counts. Kinds with a count of zero get no line.
  EXPECT_EQ(failure_message(counts), library_string(2501) + u"\r\n2 " + library_string(2510) +
                                         u"\r\n3 " + library_string(2514));
  // A count of one takes a singular wording, and larger counts a plural one, as the next message
  // shows with "2 files are".
  EXPECT_EQ(failure_message({0, 0, 0, 1, 0, 0}),
            u"Unable to rename files:\r\n1 file is being renamed to an invalid name. Filenames "
            u"must not start or end with a space, and must not end with a period.");
  EXPECT_EQ(failure_message({1, 2, 0, 0, 0, 1}),
            u"Unable to rename files:\r\n1 file is being renamed to the same name.\r\n2 files "
            u"are being renamed to the same name as existing files.\r\n1 file is being renamed "
            u"to an invalid name. Filenames cannot contain any of these characters: \\ / : * ? "
            u"\" < > | Nor can they contain control characters, such as a tab or a line break.");
}

// Folders IMG_1, IMG_2.old and IMG_3 have no common extension, so the dialog
// works with the stems' variant: its filter takes every folder, and every
// one gets its new name.
TEST(Validation, EverySelectedFolderIsRenamedUnderTheVariantInUse) {
  FakeFolderReader reader;
  reader.add(u"C:\\P\\",
             {folder(u"IMG_1"), folder(u"IMG_2.old"), folder(u"IMG_3"), folder(u"IMG_4.x")});
  RenameModel model;
  build_rename_model(model, {u"C:\\P\\IMG_1", u"C:\\P\\IMG_2.old", u"C:\\P\\IMG_3"}, reader);
  ASSERT_FALSE(model.has_file);
  PatternVariants all = build_pattern_variants(model);
  // IMG_1 is first in key order and has no extension, which settles the matter although IMG_2.old
  // has one.
  ASSERT_TRUE(all.extension_empty); // so extension changes stay off
  PatternVariant &variant = all.variants[variant_index(false, false)];
  EXPECT_EQ(variant.pattern_text, u"IMG_#");
  apply_include_filter(model, include_filter_for(variant));
  set_typed_text(variant.parts[0], u"Photo_");
  // This sets both the new names and their statuses, so validate_all is not called separately. It
  // needs the included flags of the filter and the typed text to be in place already.
  recompute_new_names(model, variant);
  validate_overall(model);
  std::vector<std::pair<std::u16string, Status>> rows;
  for (const auto &entry : model.selected)
    rows.emplace_back(entry->new_name, entry->status);
  // The variant matches stems only, and the part after the period is put back unchanged, so
  // IMG_2.old becomes Photo_2.old.
  EXPECT_EQ(rows, (std::vector<std::pair<std::u16string, Status>>{{u"Photo_1", Status::fine},
                                                                  {u"Photo_2.old", Status::fine},
                                                                  {u"Photo_3", Status::fine}}));
  EXPECT_EQ(entry_named(model, u"IMG_4.x")->status, Status::fine); // not selected
  EXPECT_EQ(model.overall_status, Status::fine);
}

// A selected name the pattern does not fit, or that the filter leaves out,
// keeps its name and is shown as not fitting; Rename says so and refuses
// until the row is removed.
TEST(Validation, ASelectedNameThatDoesNotFitIsNeverFine) {
  RenameModel model;
  select_files(model, {u"IMG_1.jpg", u"IMG_2.jpg", u"DSC_3.jpg"}, {u"other.jpg"});
  PatternVariant variant = parse(u"IMG_#");
  set_typed_text(variant.parts[0], u"P");
  // The empty filter lets DSC_3.jpg through to a pattern it does not fit, and the other one leaves
  // it out beforehand. Both ways must end in no_fit.
  const IncludeFilter filters[] = {make_include_filter(u"", false), include_filter_for(variant)};
  for (const auto &filter : filters) {
    apply_include_filter(model, filter);
    recompute_new_names(model, variant);
    validate_overall(model);
    const auto dsc = entry_named(model, u"DSC_3.jpg");
    EXPECT_EQ(dsc->status, Status::no_fit);
    // The two filters may leave different traces, the old name or no new name, and either is
    // accepted as long as the status is no_fit.
    EXPECT_TRUE(dsc->new_name == u"DSC_3.jpg" || dsc->new_name.empty()) << dsc->included;
    EXPECT_EQ(entry_named(model, u"IMG_1.jpg")->new_name, u"P1.jpg");
    EXPECT_EQ(entry_named(model, u"IMG_1.jpg")->status, Status::fine);
    EXPECT_EQ(entry_named(model, u"other.jpg")->status, Status::fine); // not selected
    EXPECT_NE(model.overall_status, Status::fine);
    const FailureCounts counts = count_failures(model);
    EXPECT_EQ(counts, (FailureCounts{0, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(failure_message(counts),
              u"Unable to rename files:\r\n1 file does not fit the pattern of the names, so it "
              u"would keep its name. Remove such items from the list to rename the others.");
  }
  // Removed from the list, it no longer holds the others back.
  const auto dsc = entry_named(model, u"DSC_3.jpg");
  // These two flags make up the removal of a row: the entry is no longer part of the selection, so
  // it goes back to fine at the next computation.
  dsc->included = false;
  dsc->unselected = true;
  recompute_new_names(model, variant);
  validate_overall(model);
  EXPECT_EQ(dsc->status, Status::fine);
  EXPECT_EQ(model.overall_status, Status::fine);
  EXPECT_TRUE(model.any_changed);
}

TEST(Validation, StatusReasonSaysWhyARowCannotBeRenamed) {
  EXPECT_EQ(status_reason(Status::bad_part_text),
            u"This file is being renamed to an invalid name. Filenames cannot contain any of "
            u"these characters: \\ / : * ? \" < > | Nor can they contain control characters, "
            u"such as a tab or a line break.");
  EXPECT_EQ(status_reason(Status::no_fit),
            u"This file does not fit the pattern of the names, so it would keep its name. Remove "
            u"such items from the list to rename the others.");
  // The library text begins with "file", so the same string serves after a count in the summary
  // and after "This" for one row.
  EXPECT_EQ(status_reason(Status::duplicate), u"This " + library_string(IDS_SAME_NAME));
  // These statuses do not describe a failure, so there is no reason to show.
  for (Status renames : {Status::fine, Status::unchanged, Status::pending})
    EXPECT_TRUE(status_reason(renames).empty());
}

TEST(Validation, LeftOutMessageNamesThePaths) {
  const std::u16string intro = library_string(IDS_PATHS_TOO_LONG);
  EXPECT_EQ(left_out_message({u"C:\\a", u"C:\\b"}), intro + u"\nC:\\a\nC:\\b");
  std::vector<std::u16string> many;
  std::u16string shown = intro;
  // Thirteen paths exceed the ten that are listed, so the last line accounts for the other three.
  for (int i = 0; i < 13; ++i) {
    many.push_back(u"C:\\" + std::u16string(1, char16_t(u'a' + i)));
    if (i < 10) shown += u"\n" + many.back();
  }
  EXPECT_EQ(left_out_message(many), shown + u"\n3 more are left out for the same reason.");
}

TEST(LibraryStrings, Table) {
  EXPECT_EQ(library_string(IDS_MESSAGE_TITLE), u"Norvales - Multi Rename");
  // The inserts are in the form FormatMessage uses, an argument number followed by a printf
  // format. They come back unfilled, and the caller has to supply both counts.
  EXPECT_EQ(library_string(IDS_PASTE_LINE_COUNT),
            u"The text on the clipboard must contain one line for each filename.\n\nNumber of "
            u"files to rename: %1!d!\nNumber of lines on clipboard: %2!d!");
  EXPECT_EQ(library_string(2511), library_string(2515));
  // An id without a text gives an empty string.
  EXPECT_EQ(library_string(2517), u"");
}

// --- Renaming order ----------------------------------------------------------

class RecordingProgress : public RenameProgress {
public:
  // With cancel_after negative the answer is no and the questions are not counted. With 2, the
  // first two questions get a no and the third a yes.
  bool cancelled() override { return cancel_after >= 0 && asked++ >= cancel_after; }
  void rename(OwnerWindow owner, const std::vector<std::shared_ptr<Filename>> &list) override {
    ++calls;
    this->owner = owner;
    for (const auto &entry : list)
      moves.push_back(entry->folder->path + entry->name + u" > " + entry->new_name);
  }
  int cancel_after = -1;
  int asked = 0;
  int calls = 0;
  OwnerWindow owner = nullptr;
  std::vector<std::u16string> moves;
};

TEST(RenameFiles, ChildrenBeforeParents) {
  FakeFolderReader reader;
  reader.add(u"C:\\A\\", {folder(u"B"), file(u"c.txt")});
  reader.add(u"C:\\A\\B\\", {file(u"x.txt")});
  reader.add(u"C:\\", {folder(u"A")});
  RenameModel model;
  build_rename_model(model, {u"C:\\A\\B", u"C:\\A\\B\\x.txt", u"C:\\A", u"C:\\A\\c.txt"}, reader);
  // The last entry keeps its name, so it must not show up among the moves.
  const std::vector<std::u16string> new_names{u"B2", u"y.txt", u"A1", u"c.txt"};
  for (std::size_t i = 0; i < new_names.size(); ++i) {
    model.selected[i]->included = true;
    model.selected[i]->new_name = new_names[i];
  }
  std::vector<std::u16string> keys;
  for (RenameFolder *folder : rename_folder_order(model))
    keys.push_back(folder->key);
  EXPECT_EQ(keys, (std::vector<std::u16string>{u"C:\\A\\B\\", u"C:\\A\\", u"C:\\"}));
  // Fills the rename_order of each folder, which rename_files goes by. Without this step there
  // would be nothing to move.
  validate_all(model);
  RecordingProgress progress;
  // The address of a local variable serves as a window handle that can be recognised afterwards;
  // it is only compared.
  int window = 0;
  rename_files(&window, model, progress);
  EXPECT_EQ(progress.owner, &window);
  // x.txt has to move while its folder is still called B, since its recorded path would no longer
  // exist once B is B2. The same holds for B inside A.
  EXPECT_EQ(progress.moves, (std::vector<std::u16string>{u"C:\\A\\B\\x.txt > y.txt",
                                                         u"C:\\A\\B > B2", u"C:\\A > A1"}));
}

TEST(RenameFiles, FolderOrderKeepsSiblingsInKeyOrder) {
  RenameModel model;
  for (auto path : {u"C:\\A\\", u"C:\\AB\\", u"C:\\A\\X\\", u"C:\\B\\", u"C:\\A\\X\\Y\\"})
    get_or_add_folder(model, path);
  std::vector<std::u16string> keys;
  for (RenameFolder *folder : rename_folder_order(model))
    keys.push_back(folder->key);
  // A backslash sorts after the capital letters, so C:\AB\ comes first.
  EXPECT_EQ(keys, (std::vector<std::u16string>{u"C:\\AB\\", u"C:\\A\\X\\Y\\", u"C:\\A\\X\\",
                                               u"C:\\A\\", u"C:\\B\\"}));
}

TEST(RenameFiles, ChainAndUnchangedEntries) {
  Folder folder({{u"a", u"b"}, {u"b", u"c"}, {u"d", u"d"}, {u"e", u"E"}});
  RecordingProgress progress;
  rename_files(nullptr, folder.model, progress);
  // "a" waits for b, so it is settled in a second pass, after e, whose change of letter case is a
  // real rename. "d" stays as it is and is not passed on.
  EXPECT_EQ(progress.moves,
            (std::vector<std::u16string>{u"C:\\F\\b > c", u"C:\\F\\e > E", u"C:\\F\\a > b"}));
}

TEST(RenameFiles, CancelCutsTheListShortButStillRenames) {
  Folder folder({{u"a", u"x"}, {u"b", u"y"}});
  RecordingProgress progress;
  progress.cancel_after = 2; // the folder and the first entry pass
  rename_files(nullptr, folder.model, progress);
  // Cancelling ends the collecting of entries; what was collected up to then is still handed over
  // in a single call.
  EXPECT_EQ(progress.calls, 1);
  EXPECT_EQ(progress.moves, (std::vector<std::u16string>{u"C:\\F\\a > x"}));
}

TEST(RenameFiles, ShellMoveLists) {
  Folder folder({{u"a", u"b"}, {u"b", u"c"}});
  EXPECT_EQ(shell_move_lists({}).sources, u"");
  const ShellMoveLists lists = shell_move_lists((*folder.model.folders.begin())->rename_order);
  // Each path ends with a null and one more null closes the list, as the shell's file operations
  // expect: 6 + 1 + 6 + 1 + 1 = 15 characters. The length must be given, because construction from
  // the literal alone would stop at the first null.
  EXPECT_EQ(lists.sources, std::u16string(u"C:\\F\\b\0C:\\F\\a\0\0", 15));
  // Targets stand in the same order as the sources, so the first path here belongs to the first
  // one there.
  EXPECT_EQ(lists.targets, std::u16string(u"C:\\F\\c\0C:\\F\\b\0\0", 15));
}

} // namespace
