// The file and folder filter widgets of the editor, their checks and undo
// steps, and the filter presets dialog.
#include "commands/pelorin_command.h"
#include "configure/app/qt_text.h"
#include "configure/editor/pelorin_controller.h"
#include "configure/editor/pelorin_main_widget.h"
#include "configure/editor/pl_parts_sections.h"
#include "configure/editor/pl_section_widget.h"
#include "configure/filters/filter_checks.h"
#include "configure/filters/filter_presets_dialog.h"
#include "configure/filters/filter_settings.h"
#include "configure/filters/pl_file_filter_widget.h"
#include "configure/filters/pl_folder_filter_widget.h"
#include "configure/filters/undo_filter_change.h"
#include "configure/lists/commands_list_controller.h"
#include "configure/tests/window_fixture.h"
#include "configure/widgets/disclosure_triangle.h"
#include "core/item_filter.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Mode = ItemFilter::FilterMode;
using Action = ItemFilter::FilterAction;

// --- The checks ------------------------------------------------------------------

struct CheckCase {
  // Printed by PrintTo when a case fails. The generated test names use the case's index instead,
  // because GoogleTest refuses the spaces these names contain.
  const char *name;
  QString text;
  // The whole message, compared exactly; an empty string means the text is accepted.
  QString expected;
};

// GoogleTest finds this overload through the argument's type. Without it a failing case would be
// printed as the raw bytes of the struct.
void PrintTo(const CheckCase &c, std::ostream *out) {
  *out << c.name;
}

class ExtensionsCheck : public ::testing::TestWithParam<CheckCase> {};

TEST_P(ExtensionsCheck, NamesEachOffendingCharacterOnceInOrder) {
  EXPECT_EQ(extensions_error(GetParam().text).toStdString(), GetParam().expected.toStdString());
}

// The offending characters follow this prefix directly, with nothing between them, so a refused
// "*" and ":" end the message in "*:".
const QString ext_message = QStringLiteral("Invalid characters for extensions: ");

// The order in the message is that of first appearance. In "a*b*c::d*" the star comes at index 1
// and the colon at index 5, and the later repeats add nothing, which leaves "*:". Control
// characters are reported as they are, so the tab and the \x01 stand unescaped in the expected
// text.
INSTANTIATE_TEST_SUITE_P(
    Table, ExtensionsCheck,
    ::testing::Values(CheckCase{"empty", "", ""}, CheckCase{"plain list", "jpg; png; gif", ""},
                      CheckCase{"dots spaces and empty pieces", "jpg; .png; ;", ""},
                      CheckCase{"star and colon", "jpg; p*g; a:b", ext_message + "*:"},
                      CheckCase{"repeats once", "a*b*c::d*", ext_message + "*:"},
                      CheckCase{"every refused character", "\"a<b>c|d*e/f:g?h\\i",
                                ext_message + "\"<>|*/:?\\"},
                      CheckCase{"control characters", QString("a\tb\x01"), ext_message + "\t\x01"},
                      CheckCase{"letters beyond ASCII", QStringLiteral("jpé; ü"), ""}),
    [](const auto &info) { return "Case" + std::to_string(info.index); });

class WildcardCheck : public ::testing::TestWithParam<CheckCase> {};

TEST_P(WildcardCheck, NamesEachOffendingCharacterOnceInOrder) {
  EXPECT_EQ(filename_characters_error(GetParam().text).toStdString(),
            GetParam().expected.toStdString());
}

const QString name_message = QStringLiteral("Invalid filename characters: ");

// Unlike the extensions check, this one lets "*" and "?" through, since they are the wildcards
// themselves. The refused characters are again listed in the order the text has them, so "a/b\c:d"
// begins the list with the slash, the backslash and the colon.
INSTANTIATE_TEST_SUITE_P(
    Table, WildcardCheck,
    ::testing::Values(CheckCase{"empty", "", ""}, CheckCase{"stars and marks", "*.t?t", ""},
                      CheckCase{"less-than and bar", "a<b|c", name_message + "<|"},
                      CheckCase{"repeats once", "<a<b<", name_message + "<"},
                      CheckCase{"every refused character", "a/b\\c:d\"e>f<g|h",
                                name_message + "/\\:\"><|"},
                      CheckCase{"control character", QString("a\nb"), name_message + "\n"}),
    [](const auto &info) { return "Case" + std::to_string(info.index); });

// The widgets refuse exactly what the core's filter refuses, character by
// character.
TEST(FilterChecks, AgreeWithTheCoreFilterOnEveryAsciiCharacter) {
  // The loop covers all 128 ASCII values, NUL included. The character sits between "a" and "b", so
  // the pattern is never empty and the character is never at an end, where tidying could remove it
  // unseen.
  for (char16_t c = 0; c < 0x80; ++c) {
    // The character is added as a char16_t to a std::u16string, so a NUL is kept as a character of
    // the pattern instead of ending it.
    const std::u16string pattern = std::u16string(u"a") + c + u"b";
    const QString text = to_qstring(pattern);
    // Only the verdicts are compared, not the message. A character newly refused by one side alone
    // fails here, and the number printed is its code, since many of these characters can't be
    // shown.
    EXPECT_EQ(extensions_error(text).isEmpty(),
              ItemFilter(Mode::Extensions, Action::Include, pattern).is_valid())
        << int(c);
    EXPECT_EQ(filename_characters_error(text).isEmpty(),
              ItemFilter(Mode::Wildcard, Action::Include, pattern).is_valid())
        << int(c);
  }
}

struct RegexCase {
  const char *pattern;
  bool valid;
  // A piece of the regex engine's own description of the fault.
  const char *description;
};

void PrintTo(const RegexCase &c, std::ostream *out) {
  *out << c.pattern;
}

// The cases go through both the widgets' regex_error and the core's ItemFilter, so the two must
// agree on what is valid as well as match the table.
class RegexCheck : public ::testing::TestWithParam<RegexCase> {};

TEST_P(RegexCheck, ReportsTheEnginesDescription) {
  const RegexCase &c = GetParam();
  const QString pattern = QString::fromUtf8(c.pattern);
  const QString error = regex_error(pattern);
  EXPECT_EQ(error.isEmpty(), c.valid) << error.toStdString();
  EXPECT_EQ(error.isEmpty(),
            ItemFilter(Mode::Regex, Action::Include, to_u16string(pattern)).is_valid());
  // A valid pattern has no message, so the checks of the prefix and the description apply to the
  // refused ones alone.
  if (c.valid) return;
  EXPECT_TRUE(error.startsWith(QStringLiteral("Invalid regex: "))) << error.toStdString();
  // Only a piece of the text is looked for, because the rest of the wording belongs to the regex
  // engine.
  EXPECT_TRUE(error.contains(QString::fromUtf8(c.description))) << error.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Table, RegexCheck,
    ::testing::Values(RegexCase{"", true, ""}, RegexCase{"^a.*\\.txt$", true, ""},
                      RegexCase{"\\.(jpe?g|png|gif)$", true, ""}, RegexCase{"\\u00e9", true, ""},
                      RegexCase{"(", false, "Unmatched marking parenthesis"},
                      RegexCase{"[a-", false, "Unmatched [ or [^"},
                      RegexCase{"a{2,1}", false, "repeat"},
                      RegexCase{"*a", false, "cannot start a regular expression"},
                      RegexCase{"é(", false, "Unmatched marking parenthesis"}),
    [](const auto &info) { return "Case" + std::to_string(info.index); });

// --- A section that hosts a filter widget -------------------------------------------

// A section that shows one command and reloads its filter widget as the
// real sections do.
class FakeSection : public PLSectionWidget {
public:
  // The section gets a command at once, before any filter widget exists. The signal is only
  // counted, so that a test can tell how many steps changed a command other than the one shown.
  explicit FakeSection(QUndoStack *stack) : PLSectionWidget(stack, nullptr) {
    set_command(std::make_shared<PelorinCommand>(u"Test"));
    connect(this, &PLSectionWidget::other_command_edited, this, [this] { ++others_edited; });
  }

  QString title() const override { return QStringLiteral("Section"); }
  // The reload function is still empty while the constructor sets the first command, and stays
  // empty in a test that never assigns it. Calling an empty std::function would throw, hence the
  // check.
  void update_from_command() override {
    if (reload) reload(*command());
  }
  // Callers pass the same object twice: the layout needs it as a QWidget, the connection as a
  // PLFilterWidgetBase. The connection makes the section follow the filter's height when it
  // expands or collapses; without it the section would keep the height taken here.
  void hold(QWidget *widget, PLFilterWidgetBase *filter) {
    content_layout()->addWidget(widget);
    snap_to_content();
    connect(filter, &PLFilterWidgetBase::height_changed, this, &FakeSection::snap_to_content);
  }

  // Set by the fixture to pass the section's command on to the filter widget. It runs on each
  // update_from_command, which is how set_command reaches the widget.
  std::function<void(const PelorinCommand &)> reload;
  int others_edited = 0;
};

void press_key(QWidget *widget, Qt::Key key) {
  QTest::keyClick(widget, key);
}

// Types into the field and ends the edit with Return, as a user does.
void type_and_return(QLineEdit *edit, const QString &text) {
  // Selecting everything first makes the typed text replace the old one. With an empty text no key
  // is sent, so the field would keep what it had; this helper can't clear a field.
  edit->selectAll();
  QTest::keyClicks(edit, text);
  press_key(edit, Qt::Key_Return);
}

// Oldest step first. QUndoStack::count() includes steps that were undone and can be redone, so an
// undo alone does not shorten this list.
QStringList step_texts(const QUndoStack &stack) {
  QStringList texts;
  for (int i = 0; i < stack.count(); ++i)
    texts << stack.text(i);
  return texts;
}

// Sets up one filter widget inside a FakeSection with its own undo stack, for either widget type.
// The stack is declared before the section that is given its address, so it is built first and
// destroyed last. The widget is placed in the section's layout and never deleted here.
template <class Widget> class FilterFixture : public ::testing::Test {
protected:
  // The section was given its command in its constructor, before there was a widget to show it. So
  // once the reload function is in place the widget is loaded by hand; later loads come through
  // section.set_command.
  void SetUp() override {
    make_widget();
    section.hold(widget, widget);
    section.reload = [this](const PelorinCommand &command) {
      widget->update_from_command(command);
    };
    widget->update_from_command(*section.command());
  }

  // It has no general definition, because the two widgets' constructors take different arguments.
  // Each type needs its own specialization, placed before the first test that uses the fixture; a
  // widget type without one would not link.
  void make_widget();
  // Toggling alone would collapse a filter that is already open, so the state is asked first.
  void expand() {
    if (!widget->is_expanded()) widget->toggle_expanded();
  }

  QUndoStack stack;
  FakeSection section{&stack};
  ExtensionsPresets presets;
  Widget *widget = nullptr;
};

template <> void FilterFixture<PLFolderFilterWidget>::make_widget() {
  widget = new PLFolderFilterWidget(&section, &stack, &section);
}

template <> void FilterFixture<PLFileFilterWidget>::make_widget() {
  // The widget gets a pointer to this list, not a copy made by the fixture, so tests can change
  // the list and then call refresh_presets. In the combo box Images is index 0, Documents index 1,
  // and "Custom" follows the presets at index 2.
  presets = {ExtensionsPreset(u"11111111-aaaa-bbbb-cccc-000000000001", u"Images", u"jpg;png"),
             ExtensionsPreset(u"11111111-aaaa-bbbb-cccc-000000000002", u"Documents", u"doc;txt")};
  widget = new PLFileFilterWidget(&section, &stack, &presets, &section);
}

using FolderFilter = FilterFixture<PLFolderFilterWidget>;
using FileFilter = FilterFixture<PLFileFilterWidget>;

// --- The folder filter ---------------------------------------------------------------

TEST_F(FolderFilter, StartsCollapsedWithTypeNoneAndTheIncludeRadio) {
  EXPECT_FALSE(widget->is_expanded());
  EXPECT_EQ(widget->type_index(), 0);
  EXPECT_TRUE(widget->include_radio()->isChecked());
  // The section is never shown in most of these tests, so isVisible() would be false for every
  // part of it. isHidden() tells whether the part itself was hidden, which is what the widget
  // decides.
  EXPECT_TRUE(widget->pattern_block()->isHidden());
  EXPECT_EQ(widget->summary_text(), QStringLiteral("Filter &mdash; <i>None</i>"));
  // The folder filter's types are None, Wildcard and Regex at 0, 1 and 2. The file filter has
  // Extensions at 1, which moves Wildcard to 2 and Regex to 3, so the same index means different
  // types in the two groups of tests.
  EXPECT_EQ(widget->type_combo()->count(), 3);
  EXPECT_EQ(stack.count(), 0);
}

TEST_F(FolderFilter, ATypeChosenAgainShowsThePatternLastTypedUnderIt) {
  expand();
  // setCurrentIndex signals a change just as a user's choice does, so it pushes a step. Setting
  // the index the combo box already has sends no signal and pushes nothing.
  widget->type_combo()->setCurrentIndex(1);
  type_and_return(widget->pattern_edit(), "*.tmp");
  widget->type_combo()->setCurrentIndex(2);
  EXPECT_EQ(widget->pattern_edit()->text(), QString());
  type_and_return(widget->pattern_edit(), "^a");
  widget->type_combo()->setCurrentIndex(1);
  EXPECT_EQ(widget->pattern_edit()->text(), QStringLiteral("*.tmp"));
  EXPECT_EQ(step_texts(stack),
            QStringList({"Change Filter Type", "Change Filter Pattern", "Change Filter Type",
                         "Change Filter Pattern", "Change Filter Type"}));
  EXPECT_EQ(section.command()->folder_filter(),
            ItemFilter(Mode::Wildcard, Action::Include, u"*.tmp"));
  EXPECT_TRUE(section.command()->folder_filter_enabled());

  // The last step was the change of type from Regex back to Wildcard. Undoing it must bring back
  // the type and the pattern stored with it, in the command and in the widget alike.
  stack.undo();
  EXPECT_EQ(section.command()->folder_filter(), ItemFilter(Mode::Regex, Action::Include, u"^a"));
  EXPECT_EQ(widget->type_index(), 2);
  EXPECT_EQ(widget->pattern_edit()->text(), QStringLiteral("^a"));
}

TEST_F(FolderFilter, ReturnEndsTheEditWithOneStepAndNeverReachesTheDefaultButton) {
  QDialog dialog;
  auto *dialog_layout = new QVBoxLayout(&dialog);
  section.setParent(&dialog);
  dialog_layout->addWidget(&section);
  auto *ok = new QPushButton(QStringLiteral("OK"), &dialog);
  // A QLineEdit normally lets Return go on to its dialog, which then clicks the default button.
  // This button is there to catch a Return that the filter's field fails to keep to itself.
  ok->setDefault(true);
  dialog_layout->addWidget(ok);
  QSignalSpy clicked(ok, &QPushButton::clicked);
  dialog.show();
  // A field has the keyboard focus only in the active window. Without this the check that Return
  // takes the focus away would hold even if Return did nothing.
  QApplication::setActiveWindow(&dialog);
  expand();
  widget->type_combo()->setCurrentIndex(1);
  widget->pattern_edit()->setFocus();
  QTest::keyClicks(widget->pattern_edit(), "*.log");
  press_key(widget->pattern_edit(), Qt::Key_Return);
  EXPECT_EQ(clicked.count(), 0);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_FALSE(widget->pattern_edit()->hasFocus());
  EXPECT_EQ(step_texts(stack), QStringList({"Change Filter Type", "Change Filter Pattern"}));
  EXPECT_EQ(section.command()->folder_filter().pattern(), u"*.log");
  // Focus coming and going without typing adds nothing.
  widget->pattern_edit()->setFocus();
  // Moving the focus away ends an edit just as Return does. Both are tried on text already stored,
  // and the count stays at the type step and the pattern step.
  ok->setFocus();
  press_key(widget->pattern_edit(), Qt::Key_Return);
  EXPECT_EQ(stack.count(), 2);
  // The section is a member of the fixture, not allocated on the heap. It has to leave the dialog
  // before the dialog's destructor deletes its children, or it would be destroyed twice. The
  // checks above are EXPECTs, not ASSERTs, so that a failure does not return before this line.
  section.setParent(nullptr);
}

// Typing not yet pushed becomes a step when its pusher asks (the window does
// before an undo, a redo or a request); a reload never pushes, since a reload
// may come from inside another step's undo.
TEST_F(FolderFilter, TypingIsPushedWhenAskedAndAReloadPushesNothing) {
  // No Return follows the typing here, so the field holds text the command doesn't have yet, which
  // is the state push_unpushed_typing is for.
  widget->type_combo()->setCurrentIndex(1);
  QTest::keyClicks(widget->pattern_edit(), "*.bak");
  widget->push_unpushed_typing();
  EXPECT_EQ(step_texts(stack), QStringList({"Change Filter Type", "Change Filter Pattern"}));
  EXPECT_EQ(section.command()->folder_filter().pattern(), u"*.bak");
  section.set_command(section.command());
  EXPECT_EQ(widget->pattern_edit()->text(), QStringLiteral("*.bak"));

  QTest::keyClicks(widget->pattern_edit(), "x");
  // Setting the same command again serves as a plain reload. The field then shows the stored
  // pattern and the typed "x" is gone.
  section.set_command(section.command());
  EXPECT_EQ(stack.count(), 2);
  EXPECT_EQ(widget->pattern_edit()->text(), QStringLiteral("*.bak"));
  // The reload took the typing's mark with it: nothing is pushed later.
  widget->push_unpushed_typing();
  EXPECT_EQ(stack.count(), 2);
}

TEST_F(FileFilter, TypedExtensionsArePushedWhenAsked) {
  widget->type_combo()->setCurrentIndex(1);
  // "Custom" is selected when no preset is, so the field accepts typing. The two steps counted
  // below are the change of type and the pattern.
  QTest::keyClicks(widget->extensions_edit(), "tif");
  widget->push_unpushed_typing();
  EXPECT_EQ(section.command()->file_filter().pattern(), u"tif");
  EXPECT_EQ(stack.count(), 2);
  section.set_command(section.command());
  EXPECT_EQ(stack.count(), 2);
  EXPECT_EQ(section.command()->file_filter().pattern(), u"tif");
}

TEST_F(FolderFilter, AnExtensionsFilterShowsAsWildcardAndStaysUntilTheUserChangesIt) {
  auto command = std::make_shared<PelorinCommand>(u"Old");
  // The folder filter's combo box has no Extensions type, but a command can still carry such a
  // filter. It has to be shown somehow without being rewritten merely because it was looked at.
  command->set_folder_filter(true, ItemFilter(Mode::Extensions, Action::Exclude, u"tmp;bak"));
  section.set_command(command);
  EXPECT_EQ(widget->type_index(), 1);
  EXPECT_EQ(widget->pattern_edit()->text(), QStringLiteral("tmp;bak"));
  EXPECT_TRUE(widget->exclude_radio()->isChecked());
  // An edit ended without typing leaves the stored filter as it is.
  press_key(widget->pattern_edit(), Qt::Key_Return);
  // Sent by hand on top of the one Return causes, as a loss of focus might do. The command must
  // keep its Extensions mode, since converting it here would change a command the user never
  // edited.
  Q_EMIT widget->pattern_edit()->editingFinished();
  EXPECT_EQ(stack.count(), 0);
  EXPECT_EQ(command->folder_filter().mode(), Mode::Extensions);

  // A real change stores the whole filter as the widget shows it, so the mode becomes Wildcard
  // along with the new action while the pattern stays "tmp;bak". Checking one radio unchecks the
  // other, yet only one step may come of the pair.
  widget->include_radio()->setChecked(true);
  EXPECT_EQ(step_texts(stack), QStringList({"Change Filter Action"}));
  EXPECT_EQ(command->folder_filter(), ItemFilter(Mode::Wildcard, Action::Include, u"tmp;bak"));
}

TEST_F(FolderFilter, EachStepStaysBoundToTheCommandItChanged) {
  // Kept here because the section moves on to another command below, while the steps on the stack
  // still have to change this one.
  const auto first = section.command();
  widget->type_combo()->setCurrentIndex(2);
  type_and_return(widget->pattern_edit(), "^x");
  widget->exclude_radio()->setChecked(true);
  ASSERT_EQ(stack.count(), 3);
  EXPECT_EQ(stack.text(2), QStringLiteral("Change Filter Action"));

  const auto second = std::make_shared<PelorinCommand>(u"Second");
  section.set_command(second);
  // The three steps are type, pattern and action. Two undos take back the action and the pattern,
  // which leaves the type step in force: Regex, Include and an empty pattern.
  stack.undo();
  stack.undo();
  EXPECT_EQ(first->folder_filter(), ItemFilter(Mode::Regex, Action::Include, u""));
  EXPECT_FALSE(second->folder_filter_enabled());
  EXPECT_EQ(second->folder_filter(), ItemFilter());
  // One signal for each undo, as both changed a command the section no longer shows. This is how a
  // section learns that something outside its view was edited.
  EXPECT_EQ(section.others_edited, 2);
  // The widget still shows the command of the section.
  EXPECT_EQ(widget->type_index(), 0);
  stack.redo();
  EXPECT_EQ(first->folder_filter(), ItemFilter(Mode::Regex, Action::Include, u"^x"));
}

TEST_F(FolderFilter, AnotherCommandStartsWithoutThePatternsTypedForTheLast) {
  widget->type_combo()->setCurrentIndex(1);
  type_and_return(widget->pattern_edit(), "*.tmp");
  widget->exclude_radio()->setChecked(true);
  // The patterns remembered for each type belong to the command they were typed for. If they
  // outlived the switch, choosing Wildcard below would put "*.tmp" into a command that never had
  // it.
  section.set_command(std::make_shared<PelorinCommand>(u"Other"));
  EXPECT_EQ(widget->type_index(), 0);
  widget->type_combo()->setCurrentIndex(1);
  EXPECT_EQ(widget->pattern_edit()->text(), QString());
  EXPECT_TRUE(widget->include_radio()->isChecked());
  EXPECT_EQ(section.command()->folder_filter(), ItemFilter(Mode::Wildcard, Action::Include, u""));
}

TEST_F(FolderFilter, AnInvalidPatternIsStoredAndFlagged) {
  expand();
  widget->type_combo()->setCurrentIndex(1);
  type_and_return(widget->pattern_edit(), "a<b|c");
  // The warning does not stop the edit: the faulty pattern goes into the command as typed, and the
  // error row only tells of it.
  EXPECT_EQ(section.command()->folder_filter().pattern(), u"a<b|c");
  EXPECT_FALSE(widget->pattern_error_row()->isHidden());
  EXPECT_EQ(widget->pattern_error_label()->text(),
            QStringLiteral("\u26A0 Invalid filename characters: <|"));
  type_and_return(widget->pattern_edit(), "*.t?t");
  EXPECT_TRUE(widget->pattern_error_row()->isHidden());
  widget->type_combo()->setCurrentIndex(2);
  type_and_return(widget->pattern_edit(), "(");
  EXPECT_TRUE(
      widget->pattern_error_label()->text().startsWith(QStringLiteral("\u26A0 Invalid regex: ")));
}

TEST_F(FolderFilter, AnEmptyPatternIsNeverFlagged) {
  // The combo box starts at 0, so None comes last. Put first it would be no change at all, and its
  // pass would test only the initial state.
  for (int type : {1, 2, 0}) {
    widget->type_combo()->setCurrentIndex(type);
    EXPECT_TRUE(widget->pattern_error_text().isEmpty()) << type;
    EXPECT_TRUE(widget->pattern_error_row()->isHidden()) << type;
    EXPECT_FALSE(widget->summary_text().contains(QStringLiteral("Invalid"))) << type;
  }
}

struct SummaryCase {
  const char *name;
  Mode mode;
  Action action;
  std::u16string pattern;
  QString summary;
};

void PrintTo(const SummaryCase &c, std::ostream *out) {
  *out << c.name;
}

// FolderFilter is already a GoogleTest fixture, so only the parameter interface is added. Deriving
// from TestWithParam as well would bring in a second Test base.
class FolderSummary : public FolderFilter, public ::testing::WithParamInterface<SummaryCase> {};

TEST_P(FolderSummary, CollapsedShowsTypeAndPatternExpandedOnlyFilter) {
  const SummaryCase &c = GetParam();
  auto command = std::make_shared<PelorinCommand>(u"Summary");
  command->set_folder_filter(true, ItemFilter(c.mode, c.action, c.pattern));
  section.set_command(command);
  EXPECT_EQ(widget->summary_text().toStdString(), c.summary.toStdString());
  // Once expanded, the type and the pattern can be read from the controls below, so the title
  // drops them.
  widget->toggle_expanded();
  EXPECT_EQ(widget->summary_text(), QStringLiteral("Filter"));
  EXPECT_TRUE(widget->triangle()->is_expanded());
}

// Follows the pattern in the summary. The file filter's test uses it too, so both widgets are held
// to the same mark.
const QString invalid_mark =
    QStringLiteral(" &nbsp;<span style=\"color:red\"><b>\u26A0Invalid</b></span>");

// The summary is rich text, so the pattern has to be escaped: "a<b" appears as "a&lt;b", since a
// bare "<b" could be read as the start of a tag. An empty pattern leaves out the colon and the
// bold part altogether. The action, Include or Exclude, does not appear in any of them.
INSTANTIATE_TEST_SUITE_P(
    Table, FolderSummary,
    ::testing::Values(
        SummaryCase{"wildcard", Mode::Wildcard, Action::Exclude, u"*.tmp",
                    "Filter &mdash; <i>Wildcard</i>: <b>*.tmp</b>"},
        SummaryCase{"invalid wildcard", Mode::Wildcard, Action::Include, u"a<b",
                    "Filter &mdash; <i>Wildcard</i>: <b style=\"color:red\">a&lt;b</b>" +
                        invalid_mark},
        SummaryCase{"regex", Mode::Regex, Action::Include, u"^a&b",
                    "Filter &mdash; <i>Regex</i>: <b>^a&amp;b</b>"},
        SummaryCase{"invalid regex", Mode::Regex, Action::Include, u"(",
                    "Filter &mdash; <i>Regex</i>: <b style=\"color:red\">(</b>" + invalid_mark},
        SummaryCase{"empty pattern", Mode::Wildcard, Action::Include, u"",
                    "Filter &mdash; <i>Wildcard</i>"}),
    [](const auto &info) { return "Case" + std::to_string(info.index); });

TEST_F(FolderFilter, TheSummaryLabelAndTheTriangleExpandAndTheSectionGrows) {
  // The section is shown and its events processed before it is measured, so that the collapsed
  // height is a settled one to compare with.
  section.show();
  QCoreApplication::processEvents();
  const int collapsed = section.sizeHint().height();
  QSignalSpy height(widget, &PLFilterWidgetBase::height_changed);

  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(widget->summary_label(), &release);
  EXPECT_TRUE(widget->is_expanded());
  EXPECT_EQ(height.count(), 0); // the relayout waits for the event loop
  // Runs the event loop until the signal comes, for at most five seconds. The height can be
  // measured only after it, as the section's own connection to the same signal does the resizing.
  ASSERT_TRUE(height.wait(5000));
  EXPECT_GT(section.sizeHint().height(), collapsed);

  Q_EMIT widget->triangle()->clicked();
  EXPECT_FALSE(widget->is_expanded());
  ASSERT_TRUE(height.wait(5000));
  // Collapsing must give back exactly the first height; anything left over would make the section
  // grow with each toggle.
  EXPECT_EQ(section.sizeHint().height(), collapsed);
  EXPECT_EQ(stack.count(), 0);
}

TEST_F(FolderFilter, LoadingACommandNeitherPushesNorExpands) {
  auto command = std::make_shared<PelorinCommand>(u"Loaded");
  command->set_folder_filter(true, ItemFilter(Mode::Regex, Action::Exclude, u"x"));
  // Loading sets the combo box, the radios and the field, which are the same controls a user
  // changes. The widget has to tell the two apart, or merely selecting a command would add undo
  // steps.
  section.set_command(command);
  section.set_command(std::make_shared<PelorinCommand>(u"Plain"));
  EXPECT_EQ(stack.count(), 0);
  EXPECT_FALSE(widget->is_expanded());
}

// --- The file filter -----------------------------------------------------------------

TEST_F(FileFilter, TypedExtensionsAreStoredTidiedAndAlwaysInclude) {
  widget->type_combo()->setCurrentIndex(2);
  // Exclude is chosen under Wildcard first, so that the switch to Extensions has something to
  // override. The filter stored below is Include all the same.
  widget->exclude_radio()->setChecked(true);
  widget->type_combo()->setCurrentIndex(1);
  EXPECT_FALSE(widget->extensions_block()->isHidden());
  EXPECT_TRUE(widget->pattern_block()->isHidden());
  EXPECT_EQ(widget->preset_combo()->currentText(), QStringLiteral("Custom"));
  EXPECT_TRUE(widget->extensions_edit()->isEnabled());
  // Leading dots go, capitals become small and empty pieces are dropped, so "..jpg; PNG;;" is
  // stored as "jpg;png". The field then shows the stored list with a space after each semicolon.
  type_and_return(widget->extensions_edit(), "..jpg; PNG;;");
  EXPECT_EQ(stack.text(stack.count() - 1), QStringLiteral("Change Filter Pattern"));
  EXPECT_EQ(section.command()->file_filter(),
            ItemFilter(Mode::Extensions, Action::Include, u"jpg;png"));
  EXPECT_TRUE(section.command()->file_filter_preset_uuid().empty());
  EXPECT_EQ(widget->extensions_edit()->text(), QStringLiteral("jpg; png"));
}

TEST_F(FileFilter, InvalidExtensionsAreStoredAndFlagged) {
  widget->type_combo()->setCurrentIndex(1);
  type_and_return(widget->extensions_edit(), "jpg; p*g; a:b");
  // Tidying removes the spaces but leaves the refused characters in, so that the user can see and
  // correct them.
  EXPECT_EQ(section.command()->file_filter().pattern(), u"jpg;p*g;a:b");
  EXPECT_FALSE(widget->extensions_error_row()->isHidden());
  EXPECT_EQ(widget->extensions_error_label()->text(),
            QStringLiteral("\u26A0 Invalid characters for extensions: *:"));
  EXPECT_EQ(widget->summary_text(),
            QStringLiteral("Filter &mdash; <i>Extensions</i>: <b style=\"color:red\">jpg; p*g; "
                           "a:b</b>") +
                invalid_mark);
  type_and_return(widget->extensions_edit(), "jpg; .png; ;");
  EXPECT_TRUE(widget->extensions_error_row()->isHidden());
}

TEST_F(FileFilter, APresetFillsTheFieldAndCustomFreesIt) {
  widget->type_combo()->setCurrentIndex(1);
  ASSERT_EQ(widget->preset_combo()->count(), 3);
  widget->preset_combo()->setCurrentIndex(0);
  EXPECT_EQ(widget->extensions_edit()->text(), QStringLiteral("jpg; png"));
  EXPECT_FALSE(widget->extensions_edit()->isEnabled());
  EXPECT_EQ(stack.text(stack.count() - 1), QStringLiteral("Change Filter Preset"));
  EXPECT_EQ(section.command()->file_filter_preset_uuid(), presets[0].uuid());
  EXPECT_EQ(section.command()->file_filter(),
            ItemFilter(Mode::Extensions, Action::Include, u"jpg;png"));
  // With a preset chosen the summary names the preset instead of listing its extensions.
  EXPECT_EQ(widget->summary_text(),
            QStringLiteral("Filter &mdash; <i>Extensions</i>: <b>Images</b>"));

  // Index 2 is "Custom". It drops the reference to the preset but keeps its extensions, as a start
  // for the user's own list.
  widget->preset_combo()->setCurrentIndex(2);
  EXPECT_TRUE(widget->extensions_edit()->isEnabled());
  EXPECT_EQ(widget->extensions_edit()->text(), QStringLiteral("jpg; png"));
  EXPECT_TRUE(section.command()->file_filter_preset_uuid().empty());
  EXPECT_EQ(section.command()->file_filter().pattern(), u"jpg;png");

  // One undo brings the preset back, extensions and reference together.
  stack.undo();
  EXPECT_EQ(section.command()->file_filter_preset_uuid(), presets[0].uuid());
  EXPECT_EQ(widget->preset_combo()->currentIndex(), 0);
}

TEST_F(FileFilter, UndoRestoresModeActionPatternEnabledAndPresetTogether) {
  auto command = std::make_shared<PelorinCommand>(u"Preset");
  command->set_file_filter(true, presets[1].uuid(),
                           ItemFilter(Mode::Extensions, Action::Include, u"doc;txt"));
  section.set_command(command);
  EXPECT_EQ(widget->preset_combo()->currentIndex(), 1);
  // A preset only makes sense for an Extensions filter, so changing to Regex also clears the
  // reference. The next change, to None, disables the filter. The two undos must restore all of
  // it, which needs each step to keep the full settings and not just the field it changed.
  widget->type_combo()->setCurrentIndex(3);
  EXPECT_TRUE(command->file_filter_preset_uuid().empty());
  EXPECT_EQ(command->file_filter().mode(), Mode::Regex);
  widget->type_combo()->setCurrentIndex(0);
  EXPECT_FALSE(command->file_filter_enabled());
  stack.undo();
  stack.undo();
  // The extra parentheses keep the macro from splitting the braced list at its commas.
  EXPECT_EQ(file_filter_settings(*command),
            (FileFilterSettings{true, presets[1].uuid(),
                                ItemFilter(Mode::Extensions, Action::Include, u"doc;txt")}));
  EXPECT_EQ(widget->type_index(), 1);
}

TEST_F(FileFilter, APresetMissingFromTheListShowsAsCustomWithTheCommandsExtensions) {
  auto command = std::make_shared<PelorinCommand>(u"Gone");
  // The reference points to nothing in the list, so the extensions stored in the command itself
  // are what the widget can show. Showing them must not count as an edit.
  command->set_file_filter(true, u"no-such-preset",
                           ItemFilter(Mode::Extensions, Action::Include, u"raw;cr2"));
  section.set_command(command);
  EXPECT_EQ(widget->preset_combo()->currentText(), QStringLiteral("Custom"));
  EXPECT_EQ(widget->extensions_edit()->text(), QStringLiteral("raw; cr2"));
  EXPECT_TRUE(widget->extensions_edit()->isEnabled());
  EXPECT_EQ(stack.count(), 0);
}

TEST_F(FileFilter, RefreshedPresetsKeepTheChoiceByUuidAndPushNothing) {
  widget->type_combo()->setCurrentIndex(1);
  widget->preset_combo()->setCurrentIndex(1); // Documents
  // Taken after the type and the preset were chosen. The refreshes below must leave the count as
  // it is, because a change to the list is not an edit of this command.
  const int steps = stack.count();

  // Renamed in the dialog: the new name shows, the choice stays.
  presets[1].set_name(u"Docs");
  widget->refresh_presets();
  EXPECT_EQ(widget->preset_combo()->currentText(), QStringLiteral("Docs"));
  // The preset before it deleted: the chosen one moved up, and stays chosen.
  presets.erase(presets.begin());
  widget->refresh_presets();
  // Had the choice been kept by position, index 1 would now mean "Custom", since Documents moved
  // from 1 to 0.
  EXPECT_EQ(widget->preset_combo()->currentIndex(), 0);
  EXPECT_EQ(widget->preset_combo()->currentText(), QStringLiteral("Docs"));
  EXPECT_EQ(widget->selected_preset_uuid(), u"11111111-aaaa-bbbb-cccc-000000000002");
  // The chosen one deleted: "Custom", keeping the extensions.
  presets.clear();
  widget->refresh_presets();
  EXPECT_EQ(widget->preset_combo()->count(), 1);
  EXPECT_EQ(widget->preset_combo()->currentText(), QStringLiteral("Custom"));
  EXPECT_EQ(widget->extensions_edit()->text(), QStringLiteral("doc; txt"));
  EXPECT_TRUE(widget->extensions_edit()->isEnabled());
  EXPECT_EQ(stack.count(), steps);
}

TEST_F(FileFilter, WildcardAndRegexHaveTheirRadiosAndPlaceholders) {
  widget->type_combo()->setCurrentIndex(2);
  EXPECT_FALSE(widget->pattern_block()->isHidden());
  EXPECT_TRUE(widget->extensions_block()->isHidden());
  EXPECT_EQ(widget->pattern_edit()->placeholderText(), QStringLiteral("e.g. *.txt"));
  EXPECT_EQ(widget->exclude_radio()->text(), QStringLiteral("Exclude matching files"));
  widget->type_combo()->setCurrentIndex(3);
  EXPECT_EQ(widget->pattern_edit()->placeholderText(), QStringLiteral("e.g. \\.(jpe?g|png|gif)$"));
  widget->exclude_radio()->setChecked(true);
  EXPECT_EQ(section.command()->file_filter(), ItemFilter(Mode::Regex, Action::Exclude, u""));
}

TEST(FileFilterWithoutPresets, ShowsOnlyCustom) {
  QUndoStack stack;
  FakeSection section(&stack);
  // Declared last and so destroyed first, while the section and the stack it was given still
  // exist.
  PLFileFilterWidget widget(&section, &stack, nullptr, &section);
  ASSERT_EQ(widget.preset_combo()->count(), 1);
  EXPECT_EQ(widget.preset_combo()->itemText(0), QStringLiteral("Custom"));
  EXPECT_TRUE(widget.selected_preset_uuid().empty());
}

// --- The presets dialog --------------------------------------------------------------

ExtensionsPresets three_presets() {
  return {ExtensionsPreset(u"uuid-1", u"Images", u"jpg;png"),
          ExtensionsPreset(u"uuid-2", u"Documents", u"doc;txt"),
          ExtensionsPreset(u"uuid-3", u"Audio", u"mp3;flac")};
}

class PresetsDialog : public ::testing::Test {
protected:
  // The dialog is made active because the tests type into its fields and check the focus. It stays
  // in the member after it closes: accept() and reject() only hide it, so its result and presets
  // can still be read.
  void open(const ExtensionsPresets &presets) {
    dialog = std::make_unique<FilterPresetsDialog>(presets, nullptr);
    dialog->show();
    QApplication::setActiveWindow(dialog.get());
    QCoreApplication::processEvents();
  }
  // A real mouse click, because clicking is what turns a field from plain text into an editor. It
  // also selects the whole text, so what a test types next replaces it.
  void click(QLineEdit *field) {
    QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  }
  std::unique_ptr<FilterPresetsDialog> dialog;
};

TEST_F(PresetsDialog, WithoutPresetsShowsNoRowsAndOkStoresAnEmptyList) {
  open({});
  EXPECT_TRUE(dialog->rows().empty());
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Manage Filter Presets"));
  EXPECT_TRUE(dialog->add_button()->isEnabled());
  EXPECT_TRUE(dialog->ok_button()->isEnabled());
  dialog->accept();
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_TRUE(dialog->presets().empty());
}

TEST_F(PresetsDialog, RowsShowTheirFieldsAsTextUntilClicked) {
  open(three_presets());
  ASSERT_EQ(dialog->rows().size(), 3u);
  // Lines stand only between rows, so three rows have two.
  EXPECT_EQ(dialog->separator_count(), 2);
  PresetRowWidget *row = dialog->rows()[0];
  EXPECT_EQ(row->name_field()->text(), QStringLiteral("Images"));
  EXPECT_EQ(row->extensions_field()->text(), QStringLiteral("jpg; png"));
  EXPECT_TRUE(row->name_field()->isReadOnly());
  EXPECT_FALSE(row->name_field()->hasFrame());
  click(row->extensions_field());
  EXPECT_FALSE(row->extensions_field()->isReadOnly());
  EXPECT_TRUE(row->extensions_field()->hasFrame());
  EXPECT_EQ(row->extensions_field()->selectedText(), QStringLiteral("jpg; png"));
}

TEST_F(PresetsDialog, AddAppendsAnEmptyRowEditingItsNameUntilItHasExtensions) {
  ExtensionsPresets many;
  // Twelve rows are more than the dialog shows at once. That makes the scroll bar checks below
  // mean something: the new row has to be scrolled into view.
  for (int i = 0; i < 12; ++i)
    many.emplace_back(u"uuid-" + to_u16string(QString::number(i)), u"Preset", u"ext");
  open(many);
  dialog->add_button()->click();
  ASSERT_EQ(dialog->rows().size(), 13u);
  PresetRowWidget *row = dialog->rows().back();
  EXPECT_FALSE(row->name_field()->isReadOnly());
  EXPECT_TRUE(row->name_field()->hasFocus());
  // A row still without extensions blocks adding another, but not OK.
  EXPECT_FALSE(dialog->add_button()->isEnabled());
  EXPECT_TRUE(dialog->ok_button()->isEnabled());
  QScrollBar *bar = dialog->scroll_area()->verticalScrollBar();
  EXPECT_GT(bar->maximum(), 0);
  EXPECT_EQ(bar->value(), bar->maximum());
  // The length of a UUID in text without braces: 32 hexadecimal digits and 4 hyphens.
  EXPECT_EQ(row->uuid().size(), 36u);

  QTest::keyClicks(row->name_field(), "Raw");
  // Tab ends the edit of the name and goes straight on to the extensions, so the next keys can be
  // sent to that field without a click.
  press_key(row->name_field(), Qt::Key_Tab);
  EXPECT_TRUE(row->name_field()->isReadOnly());
  EXPECT_FALSE(row->extensions_field()->isReadOnly());
  QTest::keyClicks(row->extensions_field(), "cr2");
  press_key(row->extensions_field(), Qt::Key_Return);
  // Return ended the edit of the field and must not have gone on to accept the dialog.
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_TRUE(dialog->add_button()->isEnabled());
  dialog->ok_button()->click();
  ASSERT_EQ(dialog->presets().size(), 13u);
  EXPECT_EQ(dialog->presets().back(), ExtensionsPreset(row->uuid(), u"Raw", u"cr2"));
}

TEST_F(PresetsDialog, ExtensionsAreStoredLowerCaseWithoutSpacesAndShownSpacedAgain) {
  open({ExtensionsPreset(u"uuid-1", u"Images", u"")});
  PresetRowWidget *row = dialog->rows()[0];
  click(row->extensions_field());
  QTest::keyClicks(row->extensions_field(), "JPG; Png ; gif");
  press_key(row->extensions_field(), Qt::Key_Return);
  dialog->ok_button()->click();
  ASSERT_EQ(dialog->presets().size(), 1u);
  EXPECT_EQ(dialog->presets()[0].extensions(), u"jpg;png;gif");
  EXPECT_EQ(dialog->presets()[0].uuid(), u"uuid-1");

  // A second dialog is opened on the result of the first, to show that the stored form
  // "jpg;png;gif" is spaced out again only for display.
  FilterPresetsDialog again(dialog->presets(), nullptr);
  EXPECT_EQ(again.rows()[0]->extensions_field()->text(), QStringLiteral("jpg; png; gif"));
}

// A text too long for its field shows from its start, as the dialog opens
// and once an edit has ended, however it ended.
TEST_F(PresetsDialog, ALongTextShowsFromItsStart) {
  QStringList extensions;
  for (int i = 0; i < 60; ++i)
    extensions << QStringLiteral("ext%1").arg(i);
  const QString name = QStringLiteral("A preset whose name is far too long to be shown whole in "
                                      "its field, however wide the dialog grows");
  open({ExtensionsPreset(u"uuid-1", to_u16string(name), to_u16string(extensions.join(';')))});
  PresetRowWidget *row = dialog->rows()[0];
  // Where the field shows its text's start: its cursor's place at the left edge.
  const auto shows_start = [](QLineEdit *field) {
    field->grab(); // lays out and scrolls the text as a paint does
    const QFontMetrics metrics(field->font());
    // The last condition guards the other two: a text that fits its field would always show from
    // its start, and the check would prove nothing.
    return field->cursorPosition() == 0 &&
           field->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x() < 12 &&
           metrics.horizontalAdvance(field->text()) > field->width();
  };
  for (QLineEdit *field : {row->name_field(), row->extensions_field()})
    EXPECT_TRUE(shows_start(field)) << field->text().left(20).toStdString();

  // The three keys end an edit in different ways: Return keeps the text, Escape restores the old
  // one, and Tab moves on to the other field. Each must scroll the field back to its start.
  for (const Qt::Key end : {Qt::Key_Return, Qt::Key_Escape, Qt::Key_Tab}) {
    SCOPED_TRACE(end);
    for (QLineEdit *field : {row->name_field(), row->extensions_field()}) {
      click(field);
      // Clears the selection the click made and scrolls the field to its end. Without it the typed
      // ";x" would replace the long text and leave nothing to scroll.
      press_key(field, Qt::Key_End);
      QTest::keyClicks(field, ";x");
      press_key(field, end);
      // Tab went on to edit the other field: that edit ends unchanged.
      if (end == Qt::Key_Tab)
        press_key(field == row->name_field() ? row->extensions_field() : row->name_field(),
                  Qt::Key_Escape);
      EXPECT_TRUE(field->isReadOnly());
      EXPECT_TRUE(shows_start(field)) << field->text().left(20).toStdString();
    }
  }
}

TEST_F(PresetsDialog, InvalidExtensionsKeepOkDisabledUntilTheRowGoes) {
  open(three_presets());
  PresetRowWidget *row = dialog->rows()[1];
  click(row->extensions_field());
  QTest::keyClicks(row->extensions_field(), "jpg; *.png");
  press_key(row->extensions_field(), Qt::Key_Return);
  EXPECT_TRUE(row->shows_error());
  EXPECT_EQ(row->error_label()->text(),
            QStringLiteral("\u26A0 Invalid characters for extensions: *"));
  EXPECT_FALSE(dialog->ok_button()->isEnabled());
  // Called directly, past the disabled button. The dialog must refuse by itself while a row is
  // invalid, since accept() can be reached without OK.
  dialog->accept();
  EXPECT_TRUE(dialog->isVisible());

  // Deleting the faulty row takes its error with it, so OK is free again without the text ever
  // being corrected.
  row->delete_button()->click();
  EXPECT_TRUE(dialog->ok_button()->isEnabled());
  ASSERT_EQ(dialog->rows().size(), 2u);
  EXPECT_EQ(dialog->separator_count(), 1);
  dialog->accept();
  ASSERT_EQ(dialog->presets().size(), 2u);
  EXPECT_EQ(dialog->presets()[1].uuid(), u"uuid-3");
}

TEST_F(PresetsDialog, DeletingRowsLeavesLinesOnlyBetweenNeighbours) {
  open(three_presets());
  dialog->rows()[0]->delete_button()->click();
  EXPECT_EQ(dialog->rows().size(), 2u);
  EXPECT_EQ(dialog->separator_count(), 1);
  // The rows are counted anew after each deletion: index 1 is now Audio, which was third.
  dialog->rows()[1]->delete_button()->click();
  EXPECT_EQ(dialog->separator_count(), 0);
  dialog->rows()[0]->delete_button()->click();
  EXPECT_TRUE(dialog->rows().empty());
  // Rows deleted with deleteLater go only when the event loop gets to it, and processEvents() does
  // not do that here. Sending the deferred deletions by hand lets the next check show that the
  // widgets themselves are gone, not just their entries in rows().
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(dialog->findChildren<PresetRowWidget *>().isEmpty());
}

TEST_F(PresetsDialog, EscapeRestoresTheFieldWhileEditingAndCancelsOtherwise) {
  open(three_presets());
  PresetRowWidget *row = dialog->rows()[0];
  click(row->name_field());
  QTest::keyClicks(row->name_field(), "Pictures");
  press_key(row->name_field(), Qt::Key_Escape);
  EXPECT_EQ(row->name_field()->text(), QStringLiteral("Images"));
  EXPECT_TRUE(row->name_field()->isReadOnly());
  EXPECT_TRUE(dialog->isVisible());

  // The same key a second time, now with no edit open, so it goes on to the dialog and cancels it.
  press_key(row->name_field(), Qt::Key_Escape);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(dialog->result(), QDialog::Rejected);
  EXPECT_EQ(dialog->presets(), three_presets());
}

TEST_F(PresetsDialog, ARenamedPresetKeepsItsUuid) {
  open(three_presets());
  PresetRowWidget *row = dialog->rows()[2];
  click(row->name_field());
  // The spaces around the name are typed on purpose: the preset is stored as "Music", without
  // them.
  QTest::keyClicks(row->name_field(), "  Music ");
  press_key(row->name_field(), Qt::Key_Return);
  dialog->ok_button()->click();
  EXPECT_EQ(dialog->presets()[2], ExtensionsPreset(u"uuid-3", u"Music", u"mp3;flac"));
}

TEST_F(PresetsDialog, AStoredPresetWithInvalidExtensionsShowsNoErrorUntilEdited) {
  open({ExtensionsPreset(u"uuid-1", u"Odd", u"a:b")});
  PresetRowWidget *row = dialog->rows()[0];
  EXPECT_FALSE(row->shows_error());
  EXPECT_TRUE(dialog->ok_button()->isEnabled());
  // The name is edited, not the extensions. Ending any edit in the row checks its extensions, so
  // the fault that was stored all along now shows and disables OK.
  click(row->name_field());
  press_key(row->name_field(), Qt::Key_Return);
  EXPECT_TRUE(row->shows_error());
  EXPECT_FALSE(dialog->ok_button()->isEnabled());
}

// --- The window's presets --------------------------------------------------------------

class WindowPresets : public window_test::WindowTest {
protected:
  // Only writes the commands and presets; each test calls open_window itself, as the window has to
  // find them when it opens.
  void SetUp() override {
    WindowTest::SetUp();
    // Starts with a comma because it continues the fields of a JSON object that text_command
    // writes.
    const std::string images_filter =
        R"(,"fileFilterEnabled":true,"fileFilter":{"filterMode":"extensions",)"
        R"("filterAction":"include","filterPattern":"jpg;png","fileFilterPresetUuid":"uuid-a"})";
    window_test::write_user_commands(
        {window_test::text_command("Images", images_filter), window_test::text_command("Plain"),
         window_test::builtin_command("Configure", "More Commands...")},
        {},
        R"([{"uuid":"uuid-a","name":"Images","extensions":"jpg;png"},)"
        R"({"uuid":"uuid-b","name":"Docs","extensions":"doc"}])");
  }

  PelorinCommand &images_command() { return command(0); }
  PelorinCommand &command(int row) {
    // Looked up again at each call, so a test sees the command the window holds at that moment.
    // The cast to a reference throws if the row holds another kind of command, which fails the
    // test at once.
    return dynamic_cast<PelorinCommand &>(*window().menu_controller()->commands().at(row));
  }
  PelorinMainWidget *page() { return window().pelorin_controller()->main_widget(); }
  PLFileFilterWidget *file_filter() { return page()->files_section()->file_filter(); }
};

TEST_F(WindowPresets, DeletingAPresetInUseKeepsThePatternDropsTheReferenceAndMarksModified) {
  open_window();
  ASSERT_EQ(images_command().file_filter_preset_uuid(), u"uuid-a");
  EXPECT_FALSE(window().is_modified());
  // The answer has to be set before on_filters, which runs the dialog and returns only once it is
  // closed.
  answer_next_dialog([](QDialog &dialog) {
    auto &presets = dynamic_cast<FilterPresetsDialog &>(dialog);
    EXPECT_EQ(presets.rows().size(), 2u);
    presets.rows()[0]->delete_button()->click();
    presets.ok_button()->click();
    return presets.result();
  });
  window().on_filters();
  // No answer is left over, which shows that the dialog really ran; otherwise the checks below
  // might pass or fail for the wrong reason.
  EXPECT_EQ(pending_answers(), 0);
  ASSERT_EQ(window().filter_presets().size(), 1u);
  EXPECT_EQ(window().filter_presets()[0].uuid(), u"uuid-b");
  EXPECT_TRUE(images_command().file_filter_preset_uuid().empty());
  EXPECT_EQ(images_command().file_filter(),
            ItemFilter(Mode::Extensions, Action::Include, u"jpg;png"));
  EXPECT_TRUE(images_command().file_filter_enabled());
  EXPECT_TRUE(window().is_modified());
  // Changing presets marks the window as modified without adding an undo step, so undo cannot take
  // it back.
  EXPECT_EQ(window().undo_stack()->count(), 0);
}

TEST_F(WindowPresets, AnEditedPresetReachesTheCommandsThatUseItAndCancelChangesNothing) {
  open_window();
  answer_next_dialog([](QDialog &dialog) {
    dialog.reject();
    return dialog.result();
  });
  window().on_filters();
  EXPECT_FALSE(window().is_modified());

  answer_next_dialog([](QDialog &dialog) {
    auto &presets = dynamic_cast<FilterPresetsDialog &>(dialog);
    QLineEdit *field = presets.rows()[0]->extensions_field();
    // The edit is begun but never ended by a key. Clicking OK with the field still open must take
    // in its text, or "gif" would be lost.
    presets.rows()[0]->begin_edit(field);
    field->setText(QStringLiteral("jpg; gif"));
    presets.ok_button()->click();
    return presets.result();
  });
  window().on_filters();
  EXPECT_EQ(images_command().file_filter_preset_uuid(), u"uuid-a");
  EXPECT_EQ(images_command().file_filter().pattern(), u"jpg;gif");
  EXPECT_TRUE(window().is_modified());
}

TEST_F(WindowPresets, TheEditorsFilterWidgetsChangeTheSelectedCommandThroughTheStack) {
  open_window();
  window().menu_controller()->select(0);
  // Starts the count from zero, so that the three steps below are exactly the ones this test
  // makes.
  window().undo_stack()->clear();
  PLFileFilterWidget *files = file_filter();
  EXPECT_EQ(files->type_index(), 1);
  EXPECT_EQ(files->preset_combo()->currentText(), QStringLiteral("Images"));
  EXPECT_EQ(files->summary_text(),
            QStringLiteral("Filter &mdash; <i>Extensions</i>: <b>Images</b>"));

  files->type_combo()->setCurrentIndex(2);
  type_and_return(files->pattern_edit(), "*.jpg");
  EXPECT_EQ(images_command().file_filter(), ItemFilter(Mode::Wildcard, Action::Include, u"*.jpg"));
  EXPECT_TRUE(images_command().file_filter_preset_uuid().empty());
  EXPECT_TRUE(window().is_modified());

  PLFolderFilterWidget *folders = page()->folders_section()->folder_filter();
  // Index 2 is Regex in the folder filter, while the same index chose Wildcard in the file filter
  // above.
  folders->type_combo()->setCurrentIndex(2);
  EXPECT_EQ(images_command().folder_filter().mode(), Mode::Regex);
  EXPECT_EQ(window().undo_stack()->count(), 3);

  // Takes back the folder's type, the file pattern and the file type, in that order. The last one
  // also restores the preset, and the window counts as unmodified again because the stack is back
  // where it started.
  for (int i = 0; i < 3; ++i)
    window().undo_stack()->undo();
  EXPECT_FALSE(images_command().folder_filter_enabled());
  EXPECT_EQ(images_command().file_filter_preset_uuid(), u"uuid-a");
  EXPECT_EQ(images_command().file_filter(),
            ItemFilter(Mode::Extensions, Action::Include, u"jpg;png"));
  EXPECT_EQ(files->preset_combo()->currentText(), QStringLiteral("Images"));
  EXPECT_FALSE(window().is_modified());
}

TEST_F(WindowPresets, ManagePresetsRunsTheDialogAndTheFilterShowsTheRenamedPreset) {
  open_window();
  window().menu_controller()->select(0);
  window().undo_stack()->clear();
  answer_next_dialog([](QDialog &dialog) {
    auto &presets = dynamic_cast<FilterPresetsDialog &>(dialog);
    presets.rows()[0]->begin_edit(presets.rows()[0]->name_field());
    presets.rows()[0]->name_field()->setText(QStringLiteral("Pictures"));
    // Deletes another row while the edit of the first is still open; the new name must survive
    // that as well as the click on OK.
    presets.rows()[1]->delete_button()->click();
    presets.ok_button()->click();
    return presets.result();
  });
  file_filter()->manage_presets_button()->click();
  EXPECT_EQ(pending_answers(), 0);
  // The renamed preset and "Custom". The command referred to the preset by its UUID, so the new
  // name shows up without any change to the command's choice.
  ASSERT_EQ(file_filter()->preset_combo()->count(), 2);
  EXPECT_EQ(file_filter()->preset_combo()->currentText(), QStringLiteral("Pictures"));
  EXPECT_EQ(file_filter()->selected_preset_uuid(), u"uuid-a");
  EXPECT_EQ(window().undo_stack()->count(), 0);
  EXPECT_TRUE(window().is_modified());
}

} // namespace
