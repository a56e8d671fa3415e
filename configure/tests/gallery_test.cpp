// The gallery page (headings, filter, File Actions, Add to List and Select)
// and the one-time overlay that points at it.

#include "commands/pelorin_command.h"
#include "configure/app/main_app_ui.h"
#include "configure/app/qt_text.h"
#include "configure/app/settings_names.h"
#include "configure/editor/preview_generator.h"
#include "configure/gallery/gallery_overlay.h"
#include "configure/gallery/gallery_widget.h"
#include "configure/lists/commands_list_controller.h"
#include "configure/tests/window_fixture.h"
#include "core/tests/test_support.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

#include <boost/json.hpp>

#include <functional>
#include <stdexcept>
#include <thread>

namespace {

using namespace window_test;

// The start text is pasted into the JSON unescaped, so a quote or a backslash in it would break
// the parse. The category is the text the rows are later grouped under.
GalleryCommand gallery_entry(const std::string &name, const std::string &category,
                             const std::string &start, const std::string &description = {}) {
  auto command = std::make_shared<PelorinCommand>(
      boost::json::parse(text_command(name, R"(,"startText":")" + start + R"(")")).as_object());
  return {command, to_u16string(QString::fromStdString(category)),
          to_u16string(QString::fromStdString(description))};
}

// With the three entries of SetUp the tree rows are: 0 heading A, 1 "A one", 2 "A two", 3 heading
// B, 4 "B one", 5 heading File Actions, 6 "Multi Rename". The tests address rows by these numbers,
// so a change to the entries shifts them.
class Gallery : public WindowTest {
protected:
  void SetUp() override {
    WindowTest::SetUp();
    // Written before the window opens, so that it starts with them. "Stored" has the start text
    // b1, the same as the gallery's "B one": equal settings under another name, which the presence
    // tests rely on.
    write_user_commands({text_command("Stored", R"(,"startText":"b1")"),
                         builtin_command("Configure", "More Commands...")});
    NorvalesApp &app = open_window();
    gallery = app.main_app_ui()->gallery();
    gallery->set_gallery({gallery_entry("A one", "A", "a1", "first of A"),
                          gallery_entry("A two", "A", "a2"),
                          gallery_entry("B one", "B", "b1", "same as the stored one")});
  }

  // Headings are top-level items like the commands, so they are listed too. A position in this
  // list matches a tree row only while no row is hidden.
  QStringList visible_rows() const {
    QStringList rows;
    for (int i = 0; i < gallery->tree()->topLevelItemCount(); ++i)
      if (!gallery->tree()->topLevelItem(i)->isHidden())
        rows << gallery->tree()->topLevelItem(i)->text(0);
    return rows;
  }

  // Null when the row has no widget in column 1, which is how a row without a button is told
  // apart.
  QPushButton *row_button(int row) const {
    return qobject_cast<QPushButton *>(
        gallery->tree()->itemWidget(gallery->tree()->topLevelItem(row), 1));
  }

  GalleryWidget *gallery = nullptr;
};

TEST_F(Gallery, CategoriesBecomeHeadingsAndTheMenuTabAddsTheFileActions) {
  const QStringList rows = visible_rows();
  ASSERT_GE(rows.size(), 6);
  EXPECT_EQ(rows.mid(0, 6), QStringList({"A", "A one", "A two", "B", "B one", "File Actions"}));
  EXPECT_EQ(rows.mid(6), QStringList({"Multi Rename", "Paste Filename", "Paste Filename (No Ext.)",
                                      "Pelorin and Delete", "More Commands..."}));
  EXPECT_FALSE(gallery->tree()->topLevelItem(0)->flags() & Qt::ItemIsSelectable);
  // No saved index: the first command row, never the heading above it.
  EXPECT_EQ(gallery->tree()->currentItem()->text(0), "A one");

  // populate() builds the rows again for the tab that is now active; tab 1 gets no File Actions
  // group.
  window().set_active_tab(1);
  gallery->populate();
  EXPECT_FALSE(visible_rows().contains("File Actions"));
}

TEST_F(Gallery, TheFilterKeepsMatchingCommandsWithTheirHeadingAndAHeadingsWholeGroup) {
  // "FIRST" occurs in neither name; it matches the description "first of A", whatever the case.
  gallery->filter_changed("FIRST");
  EXPECT_EQ(visible_rows(), QStringList({"A", "A one"}));
  // The spaces around the filter are ignored. Just the first two rows are compared, so the check
  // does not depend on which file actions match a "b" as well.
  gallery->filter_changed("  b ");
  EXPECT_EQ(visible_rows().mid(0, 2), QStringList({"B", "B one"}));
  EXPECT_FALSE(visible_rows().contains("A one"));
  gallery->filter_changed("");
  EXPECT_EQ(visible_rows().size(), gallery->tree()->topLevelItemCount());
}

TEST_F(Gallery, AnEqualStoredCommandMakesTheButtonSelectAndSelectJumpsToIt) {
  QTreeWidget *tree = gallery->tree();
  // The button belongs to the current row, so the row has to be made current before its button can
  // be looked up.
  tree->setCurrentItem(tree->topLevelItem(4));
  EXPECT_EQ(tree->topLevelItem(4)->data(0, GalleryWidget::presence_role).toInt(), 1);
  ASSERT_NE(row_button(4), nullptr);
  EXPECT_EQ(row_button(4)->text(), "Select");
  EXPECT_EQ(row_button(1), nullptr) << "only the current row has a button";
  QSignalSpy select(gallery, &GalleryWidget::select_existing_command_requested);
  row_button(4)->click();
  ASSERT_EQ(select.count(), 1);
  // Both arguments are 0, as the equal command is the first one written in SetUp.
  EXPECT_EQ(select.front().at(0).toInt(), 0);
  EXPECT_EQ(select.front().at(1).toInt(), 0);
}

TEST_F(Gallery, AddingACommandAlreadyStoredUnderAnotherNameAsksFirst) {
  QTreeWidget *tree = gallery->tree();
  tree->setCurrentItem(tree->topLevelItem(4));
  QSignalSpy added(gallery, &GalleryWidget::add_command_requested);
  // The answer is set up before the call because the box opens inside it. The slot is called
  // directly: the button of this row reads Select and would jump to the stored command instead.
  answer_next_box("Cancel");
  gallery->add_to_list_btn_pressed();
  EXPECT_EQ(added.count(), 0);
  ASSERT_EQ(box_texts().size(), 1);
  EXPECT_EQ(box_texts().front(), "This command is already present in <i>Context Menu "
                                 "Commands</i>, as '<i>Stored</i>'.");
  answer_next_box("Add Anyway");
  gallery->add_to_list_btn_pressed();
  // One signal in all: the cancelled attempt sent none.
  EXPECT_EQ(added.count(), 1);
}

TEST_F(Gallery, AddToListAddsTheCommandAndTheRowThenOffersSelect) {
  QTreeWidget *tree = gallery->tree();
  // "A two" starts with a2, which no stored command has, so it can be added without a question.
  tree->setCurrentItem(tree->topLevelItem(2));
  ASSERT_EQ(row_button(2)->text(), "Add to List");
  const auto before = window().menu_controller()->commands().size();
  row_button(2)->click();
  EXPECT_EQ(window().menu_controller()->commands().size(), before + 1);
  EXPECT_EQ(tree->topLevelItem(2)->data(0, GalleryWidget::presence_role).toInt(), 1);
  // Looked up again instead of kept from before the click, so the test holds even if the row got a
  // new button.
  EXPECT_EQ(row_button(2)->text(), "Select");
}

TEST_F(Gallery, TheSavedIndexSelectsItsRowAndOneBeyondTheGallerySelectsTheFirst) {
  // The saved index counts commands and skips headings: 2 is "B one", although that is tree row 4.
  const std::pair<int, QString> cases[] = {{0, "A one"}, {2, "B one"}, {99, "A one"}};
  for (const auto &[index, row] : cases) {
    // The setting must be in place before the page is built and filled, as that is when the row is
    // chosen.
    QSettings().setValue(settings_names::gallery_selected_index, index);
    GalleryWidget page(&window(), nullptr);
    page.set_gallery(gallery->commands());
    ASSERT_NE(page.tree()->currentItem(), nullptr);
    EXPECT_EQ(page.tree()->currentItem()->text(0), row) << index;
  }
}

TEST_F(Gallery, OkWithABuiltinRowClosesWithoutCopying) {
  QTreeWidget *tree = gallery->tree();
  // Row 6 is "Multi Rename", a builtin. It has no text to copy, so true here means that the window
  // may close while the preview stays empty.
  tree->setCurrentItem(tree->topLevelItem(6));
  EXPECT_TRUE(gallery->has_command_selected());
  EXPECT_TRUE(gallery->copy_selected_command());
  EXPECT_TRUE(gallery->preview()->text().isEmpty());
}

// OK over a gallery command whose preview run failed, at once or while
// waiting for it: a warning, the window stays, the clipboard keeps its text.
TEST_F(Gallery, OkAfterAFailedRunWarnsAndKeepsTheWindow) {
  test_support::TempFolder folder;
  deliver(-1, {to_qstring(test_support::windows_path(folder.write_file(u"w.txt", "x")))});
  wait_for_preview();
  QTreeWidget *tree = gallery->tree();
  PreviewGenerator *preview = gallery->preview();
  for (const bool waiting : {false, true}) {
    SCOPED_TRACE(waiting ? "OK waiting for the text" : "OK after the run failed");
    // The turn starts on the row it will not test, so that the later setCurrentItem is a real
    // change and starts a run: row 1 then 2 when not waiting, row 2 then 1 when waiting.
    tree->setCurrentItem(tree->topLevelItem(waiting ? 2 : 1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !preview->is_generating(); }, 20000));
    // The ordinary run must be over before the starter is swapped, or it could get mixed up with
    // the failing one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !preview->is_runner_busy(); }, 20000));
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    preview->set_thread_starter(
        [](std::function<void()>) -> std::thread { throw std::runtime_error("no thread left"); });
    tree->setCurrentItem(tree->topLevelItem(waiting ? 1 : 2));
    if (!waiting) {
      ASSERT_TRUE(QTest::qWaitFor([&] { return !preview->is_generating(); }, 20000));
    }
    // The texts of earlier turns stay in the list, so the new box is recognised by the growth of
    // the count.
    const qsizetype boxes = box_texts().size();
    answer_next_box("OK");
    EXPECT_FALSE(gallery->copy_selected_command());
    // While OK is still waiting for the text, the box may come after copy_selected_command() has
    // returned.
    ASSERT_TRUE(QTest::qWaitFor([&] { return box_texts().size() > boxes; }, 20000));
    EXPECT_TRUE(box_texts().back().startsWith("The text could not be generated: "))
        << box_texts().back().toStdString();
    EXPECT_TRUE(box_texts().back().contains("no thread left"));
    EXPECT_EQ(window().result(), 0);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
    // An empty function takes the throwing starter away before the next turn begins with an
    // ordinary run.
    preview->set_thread_starter({});
  }
}

// --- The overlay ---------------------------------------------------------------

TEST(GalleryOverlayColours, BlendTruncatesEachChannel) {
  // Red is 30 + 10 * 0.15 = 31.5, cut to 31; green is 60 + 3 = 63 and blue 120 + 6 = 126.
  EXPECT_EQ(blend_colors(QColor(30, 60, 120), QColor(40, 80, 160), 0.15), QColor(31, 63, 126));
  // Alpha is blended like the colours, so a share of 1.0 gives exactly the second colour.
  EXPECT_EQ(blend_colors(QColor(0, 0, 0, 0), QColor(255, 255, 255, 255), 1.0),
            QColor(255, 255, 255, 255));
}

class Overlay : public WindowTest {};

TEST_F(Overlay, ItFollowsTheWindowAndAClickOnTheButtonDismissesItForGoodAndOpensTheGallery) {
  NorvalesApp &app = open_window();
  app.resize(900, 700);
  app.show();
  ASSERT_TRUE(gallery_overlay_pending());
  QPushButton *button = app.main_app_ui()->gallery_button();
  auto *overlay = new GalleryOverlay(&app, button);
  overlay->show();
  EXPECT_EQ(overlay->geometry(), app.rect());
  app.resize(1000, 760);
  EXPECT_EQ(overlay->geometry(), app.rect());
  const QRect bubble = overlay->bubble_rect();
  EXPECT_GE(bubble.left(), 12);
  EXPECT_LE(bubble.right(), overlay->width() - 12);
  EXPECT_GE(bubble.top(), 12);
  // The ticks are called by hand, so the fade does not depend on real time.
  for (int i = 0; i < 30; ++i)
    overlay->on_animation_tick();
  EXPECT_EQ(overlay->fade(), 1.0);

  // The overlay covers the window from its top left corner, so a point in window coordinates is
  // also right for the overlay.
  const QPoint centre = button->mapTo(&app, button->rect().center());
  QTest::mouseClick(overlay, Qt::LeftButton, {}, centre);
  EXPECT_FALSE(gallery_overlay_pending());
  EXPECT_TRUE(app.main_app_ui()->is_gallery_shown());
  // Runs pending deleteLater() calls now. The check below accepts an overlay that is gone as well
  // as one that is just hidden.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(app.findChildren<GalleryOverlay *>().isEmpty() ||
              app.findChildren<GalleryOverlay *>().front()->isHidden());
}

// An idle window costs nothing: once faded in and the dash has run round the
// button, the timer stops and no tick repaints the window any more.
TEST_F(Overlay, TheAnimationSettlesAndItsTimerStops) {
  NorvalesApp &app = open_window();
  app.resize(900, 700);
  app.show();
  auto *overlay = new GalleryOverlay(&app, app.main_app_ui()->gallery_button());
  overlay->show();
  ASSERT_TRUE(overlay->is_animating());
  int ticks = 0;
  // The cap of 2000 ticks makes an animation that never settles fail the test instead of hanging
  // it.
  while (overlay->is_animating() && ticks < 2000) {
    overlay->on_animation_tick();
    ++ticks;
  }
  EXPECT_FALSE(overlay->is_animating());
  EXPECT_GT(ticks, 25); // the fade-in and more ran first
  EXPECT_EQ(overlay->fade(), 1.0);
  // Still shown, and still a dismissible hint.
  EXPECT_TRUE(overlay->isVisible());
  QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_FALSE(gallery_overlay_pending());
}

TEST_F(Overlay, WithTheButtonHiddenAClickOnlyDismisses) {
  NorvalesApp &app = open_window();
  app.show();
  QPushButton *button = app.main_app_ui()->gallery_button();
  button->hide();
  auto *overlay = new GalleryOverlay(&app, button);
  overlay->show();
  QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_FALSE(gallery_overlay_pending());
  EXPECT_FALSE(app.main_app_ui()->is_gallery_shown());
}

} // namespace
