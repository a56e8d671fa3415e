// The parts row's chips, the row's drag and drop with its undo steps, the
// parts container and every part editor.
#include "configure/app/qt_text.h"
#include "configure/parts/item_controls_base_widget.h"
#include "configure/parts/item_part_draw.h"
#include "configure/parts/item_parts_container_widget.h"
#include "configure/parts/item_parts_widget.h"
#include "configure/parts/name_path_controls.h"
#include "configure/parts/nv_int_edit.h"
#include "configure/parts/property_controls_widget.h"
#include "configure/parts/size_date_number_controls.h"
#include "configure/parts/text_checksum_folder_controls.h"
#include "configure/parts/undo_item_part_change.h"
#include "configure/tests/mouse_events.h"
#include "configure/widgets/palette.h"
#include "configure/widgets/same_width_group.h"
#include "configure/widgets/variable_size_stacked_widget.h"
#include "configure/widgets/variable_size_text_edit.h"
#include "core/item_part_auto_number.h"
#include "core/item_part_checksum.h"
#include "core/item_part_folder_contents.h"
#include "core/item_part_path.h"
#include "core/item_part_size_date.h"
#include "core/item_part_text.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>

namespace {

std::shared_ptr<ItemPartBase> text_part(const char16_t *text) {
  return std::make_shared<ItemPartText>(std::u16string(text));
}

// A chip painted alone on a white image of its own size.
QImage paint_chip(const ItemPartBaseDraw &chip, const PartDrawFonts &fonts, bool selected) {
  // The size is measured from the origin, not from the chip's left edge, so a chip can be painted
  // where it stands: a rect of 80 by 60 at 0, 0 gives an image of 84 by 64.
  QImage image(static_cast<int>(chip.rect().right()) + 4,
               static_cast<int>(chip.rect().bottom()) + 4, QImage::Format_ARGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  chip.draw(painter, fonts, selected);
  return image;
}

class Chips : public ::testing::Test {
protected:
  // Dark mode is a global switch. Without this reset a test that turns it on would change the
  // colours the following tests compare.
  void TearDown() override { set_dark_mode(false); }
  PartDrawFonts fonts{QApplication::font()};
};

TEST_F(Chips, FactoriesChooseTheClassByType) {
  // The same ten types are built both ways: by type alone as a low palette chip of 24 px, and from
  // a real part as a chip of 60 px with room for its summary.
  for (int type = 0; type <= 9; ++type) {
    const auto palette_chip = create_part_draw_for_type(type);
    EXPECT_EQ(palette_chip->part_type(), type);
    EXPECT_TRUE(palette_chip->is_palette());
    EXPECT_EQ(palette_chip->height(), 24);
    const auto chip = create_part_draw_for_part(ItemPartFactory::create(type));
    EXPECT_EQ(chip->part_type(), type);
    EXPECT_FALSE(chip->is_palette());
    EXPECT_EQ(chip->height(), 60);
  }
  // A type outside 0 to 9 falls back to a text chip instead of giving null.
  EXPECT_EQ(create_part_draw_for_type(42)->part_type(), ItemPartBase::Text);
}

TEST_F(Chips, WidthsFollowTitleAndSummary) {
  const auto palette_chip = create_part_draw_for_type(ItemPartBase::Text);
  // A palette chip shows its title with a plus sign in front, and 15 px are added to the measured
  // text.
  EXPECT_EQ(palette_chip->width(fonts), fonts.title_metrics.boundingRect("+ Text").width() + 15);
  // An empty text: one empty value run, 2 px, so the title decides.
  const auto empty = create_part_draw_for_part(text_part(u""));
  ASSERT_EQ(empty->summary().size(), 1u);
  EXPECT_EQ(ItemPartBaseDraw::run_width(empty->summary().front(), fonts), 2);
  EXPECT_EQ(empty->width(fonts), fonts.title_metrics.boundingRect("Text").width() + 15);
  QString long_text = QStringLiteral("a much longer text than the title");
  const auto wide = create_part_draw_for_part(text_part(u"a much longer text than the title"));
  // The summary draws spaces as middle dots, so the expected width is measured with the dots put
  // in. The 15 is the chip's own addition, as for a title; the other 12 come with the value run.
  // The wider of title and summary decides the chip's width.
  EXPECT_EQ(wide->width(fonts),
            fonts.value_metrics.boundingRect(long_text.replace(' ', QChar(0xb7))).width() + 12 +
                15);
}

TEST_F(Chips, SummariesShowTheSettings) {
  const auto text = create_part_draw_for_part(text_part(u"a b\tc\r\nd"));
  // A space becomes a middle dot, a tab an arrow with a space on each side, and the pair \r\n a
  // single return mark, so that whitespace in a text can be seen on the chip.
  EXPECT_EQ(text->summary().front().text, QString::fromUtf16(u"a\u00b7b \u2192 c\u21b5d"));

  auto path = std::make_shared<ItemPartPath>();
  path->set_path_type(ItemPartPath::DriveLetterOnly);
  // A drive letter has no folders to separate, so there is no separator to show and the summary is
  // empty.
  EXPECT_TRUE(create_part_draw_for_part(path)->summary().empty());
  EXPECT_EQ(create_part_draw_for_part(path)->title(), "Path Drive Letter");
  path->set_path_type(ItemPartPath::FullPath);
  path->set_separator_text(u" ");
  const auto runs = create_part_draw_for_part(path)->summary();
  // With the full path the separator is the last run, after one for the rest of the settings. It
  // keeps its plain space.
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs.back().text, " ");
  EXPECT_EQ(runs.back().style, SummaryStyle::Value);

  auto name = std::make_shared<ItemPartName>();
  name->set_name_type(ItemPartName::SelectorPart);
  const auto name_runs = create_part_draw_for_part(name)->summary();
  // This name type has no text of its own on the chip. The run is still there, empty and 2 px
  // wide, so code that reads the first run finds one.
  EXPECT_TRUE(name_runs.front().text.isEmpty());
  EXPECT_EQ(ItemPartBaseDraw::run_width(name_runs.front(), fonts), 2);

  auto date = std::make_shared<ItemPartDate>();
  date->set_date_type(ItemPartDate::Created);
  EXPECT_EQ(create_part_draw_for_part(date)->title(), "Created Date");
  // The title follows the date type just for a chip made from a part; a palette chip has no part
  // to ask and keeps the general title.
  EXPECT_EQ(create_part_draw_for_type(ItemPartBase::Date)->title(), "Date");

  auto number = std::make_shared<ItemPartAutoNumber>();
  number->set_start(5);
  number->set_step(10);
  // The summary shows the first two numbers, start and start + step, here 5 and 5 + 10 = 15. They
  // go through the part's own format_number(), so its digit settings show as well.
  EXPECT_EQ(create_part_draw_for_part(number)->summary().front().text,
            QStringLiteral("%1, %2, ...")
                .arg(to_qstring(number->format_number(5)), to_qstring(number->format_number(15))));

  auto files = std::make_shared<ItemPartFolderFiles>();
  files->set_start_text(u"[");
  files->set_indent_text(u"  ");
  files->set_end_text(u"]");
  std::vector<std::pair<QString, SummaryStyle>> got;
  for (const auto &run : create_part_draw_for_part(files)->summary())
    got.emplace_back(run.text, run.style);
  // The order of the runs is start text, gap, indent, the highlighted word, gap, end text. A gap
  // is a run of its own with no text, and the two spaces of the indent turn into two middle dots.
  const std::vector<std::pair<QString, SummaryStyle>> want{
      {"[", SummaryStyle::Value},
      {"", SummaryStyle::Gap},
      {QString::fromUtf16(u"\u00b7\u00b7"), SummaryStyle::Value},
      {"Files...", SummaryStyle::Highlight},
      {"", SummaryStyle::Gap},
      {"]", SummaryStyle::Value}};
  EXPECT_EQ(got, want);
}

TEST_F(Chips, BandBorderAndSelection) {
  auto chip = create_part_draw_for_part(text_part(u"x"));
  // set_rect() places the chip at once, without an animation, so the pixel positions below are
  // fixed.
  chip->set_rect(QRectF(0, 0, 80, 60));
  QImage image = paint_chip(*chip, fonts, false);
  EXPECT_EQ(QColor(image.pixel(40, 12)), QColor("#e4f6fc")); // band
  EXPECT_EQ(QColor(image.pixel(70, 50)), part_body_color()); // body below y 24
  // Row 23 is the last of the band and row 24 the first of the body, which makes the band 24 px
  // high.
  EXPECT_EQ(QColor(image.pixel(40, 23)), QColor("#e4f6fc"));
  EXPECT_EQ(QColor(image.pixel(70, 24)), part_body_color());
  EXPECT_EQ(QColor(image.pixel(40, 0)), part_border_color()); // 1-px border
  EXPECT_EQ(QColor(image.pixel(40, 1)), QColor("#e4f6fc"));

  image = paint_chip(*chip, fonts, true);
  EXPECT_EQ(QColor(image.pixel(40, 0)), QColor(Qt::blue)); // 2-px blue frame
  // Drawn on the rect shrunk by half a pixel, the 2-px pen covers the
  // outer pixel and half of the next.
  EXPECT_GT(QColor(image.pixel(40, 1)).blue(), QColor(image.pixel(40, 1)).red() + 60);
  EXPECT_EQ(QColor(image.pixel(40, 2)), QColor("#e4f6fc"));

  // Greyed and selected: the normal border, in grey; every colour grey.
  chip->set_greyed(true);
  image = paint_chip(*chip, fonts, true);
  // Row 1 already shows the band, so the border is 1 px wide again: grey takes precedence over the
  // blue frame of the selection.
  EXPECT_EQ(QColor(image.pixel(40, 1)), ItemPartBaseDraw::grey_of(QColor("#e4f6fc")));
  EXPECT_EQ(QColor(image.pixel(40, 0)), ItemPartBaseDraw::grey_of(part_border_color()));
  // The weighted sum is 68.4 + 147.6 + 25.2 = 241.2, cut to 241. Halved as an integer that is 120,
  // and adding 128 gives 248. So a grey never falls below 128 and stays pale whatever the colour
  // was.
  const int v = static_cast<int>(0.3 * 228 + 0.6 * 246 + 0.1 * 252) / 2 + 128;
  EXPECT_EQ(ItemPartBaseDraw::grey_of(QColor("#e4f6fc")), QColor(v, v, v));
}

TEST_F(Chips, PaletteChipsNeverGrey) {
  auto chip = create_part_draw_for_type(ItemPartBase::Name);
  // The call has no effect on a palette chip: it stands for a type that can be added, not for a
  // part that could be greyed.
  chip->set_greyed(true);
  EXPECT_FALSE(chip->greyed());
}

TEST_F(Chips, HoverDeepensInLightAndStaysReadableInDark) {
  auto chip = create_part_draw_for_part(text_part(u"x"));
  chip->set_rect(QRectF(0, 0, 80, 60));
  chip->set_hovered(true);
  EXPECT_EQ(QColor(paint_chip(*chip, fonts, false).pixel(60, 12)), QColor(174, 228, 246));

  set_dark_mode(true);
  // The reference is the band as dark mode shows it without hovering. In light mode hovering makes
  // the band deeper; here it has to go the other way and become lighter.
  const QColor dark_band = darken_part_color(QColor("#e4f6fc"));
  const QColor hovered = chip->band_colour();
  EXPECT_GT(hovered.lightness(), dark_band.lightness());
  EXPECT_NE(hovered, QColor(Qt::black));
  // Still far enough from the light text to read it.
  EXPECT_GT(part_text_color().lightness() - hovered.lightness(), 80);
  // The painted pixel must agree with band_colour(), so the checks above also hold for what is on
  // screen.
  EXPECT_EQ(paint_chip(*chip, fonts, false).pixel(60, 12), hovered.rgb());
}

TEST_F(Chips, Animation) {
  auto chip = create_part_draw_for_part(text_part(u"x"));
  chip->set_rect(QRectF(0, 0, 50, 60));
  // The target equals the place where the chip stands, so nothing starts and the result is false.
  EXPECT_FALSE(chip->animate_to(QRectF(0, 0, 50, 60), 1000));
  // The second argument is the start time. The slide takes 200 of the same units, so it runs from
  // 1000 to 1200.
  ASSERT_TRUE(chip->animate_to(QRectF(100, 0, 50, 60), 1000));
  EXPECT_EQ(chip->rect(), QRectF(0, 0, 50, 60)); // moves only when stepped
  // The right edge at the target, 100 + 50, is known at once, though the chip has not moved yet.
  EXPECT_EQ(chip->target_right(), 150);
  // The chip still stands at x 0, so this target counts as reached and false comes back, but the
  // slide to x 100 is not cancelled.
  EXPECT_FALSE(chip->animate_to(QRectF(0, 0, 50, 60), 1050)); // already there: goes on
  EXPECT_TRUE(chip->animating());
  // (1100 - 1000) / 200 = 0.5, and half the way from 0 to 100 is x 50. The result says whether the
  // slide is still going on, so the step at 1200 gives false.
  EXPECT_TRUE(chip->step_animation(1100)); // halfway: k = 0.5
  EXPECT_DOUBLE_EQ(chip->rect().x(), 50);
  EXPECT_FALSE(chip->step_animation(1200));
  EXPECT_EQ(chip->rect(), QRectF(100, 0, 50, 60));

  ASSERT_TRUE(chip->animate_to(QRectF(0, 0, 50, 60), 2000));
  EXPECT_FALSE(chip->step_animation(1999)); // a clock that went back lands on the target
  EXPECT_EQ(chip->rect(), QRectF(0, 0, 50, 60));

  ASSERT_TRUE(chip->animate_to(QRectF(200, 36, 50, 60), 3000));
  // Replaces the start of the running slide: x becomes 0 and y becomes that of the target, so the
  // chip moves along its own row and not diagonally.
  chip->slide_in_from_left();
  EXPECT_EQ(chip->rect(), QRectF(0, 36, 50, 60)); // at the slide's start before any step
  // A step at the start time has covered none of the way, so the chip stays at the slide's start.
  chip->step_animation(3000);
  EXPECT_DOUBLE_EQ(chip->rect().x(), 0);
  EXPECT_DOUBLE_EQ(chip->rect().y(), 36);
}

// A container standing alone over its own stack and list.
class Parts : public ::testing::Test {
protected:
  void SetUp() override {
    // The palette offers these types in this order. For the first seven the position in the
    // palette equals the type, which is why centre_of_palette(2) is the path chip; position 7
    // holds type 9.
    container = std::make_unique<ItemPartsContainerWidget>(std::vector<int>{0, 1, 2, 3, 4, 5, 6, 9},
                                                           false, &stack, nullptr, nullptr);
    container->resize(900, 400);
    list = std::make_shared<ItemPartsList>();
    // The test and the container share this list, so the tests can read the result of an edit from
    // it directly.
    container->set_parts_list(list);
    show_active();
  }
  // Keyboard focus needs an active window.
  void show_active() {
    container->show();
    QApplication::setActiveWindow(container.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(container.get()));
  }
  ItemPartsWidget &row() { return *container->parts_widget(); }

  // Refills the same list object and hands it over again, because the row learns of the new parts
  // through set_parts_list(). The slides are finished at once, since the clicks are aimed at where
  // the chips stand.
  void set_parts(std::initializer_list<const char16_t *> texts) {
    list->clear();
    for (const char16_t *text : texts)
      list->push_back(text_part(text));
    container->set_parts_list(list);
    row().finish_animations();
  }
  // The cast is unchecked, so this may be used just while every part in the list is a text part.
  QStringList texts() const {
    QStringList out;
    for (const auto &part : *list)
      out << to_qstring(static_cast<ItemPartText &>(*part).text());
    return out;
  }
  // rect() is the chip's present position, not its target, so during a slide the point would soon
  // be out of date.
  QPoint centre_of_part(int i) {
    return row().part_chips()[static_cast<std::size_t>(i)]->rect().center().toPoint();
  }
  QPoint centre_of_palette(int i) {
    return row().palette_chips()[static_cast<std::size_t>(i)]->rect().center().toPoint();
  }
  void mouse(QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    mouse_events::send(row(), type, at, button);
  }
  void drag(QPoint from, QPoint to, Qt::MouseButton button = Qt::LeftButton) {
    mouse_events::drag(row(), from, to, button);
  }
  // A click is a drag that ends where it began, so it takes the same press and release path
  // through the row.
  void click(QPoint at) { drag(at, at); }

  // Declared before the container and therefore destroyed after it, as the container keeps the
  // address of this stack.
  QUndoStack stack;
  std::unique_ptr<ItemPartsContainerWidget> container;
  std::shared_ptr<ItemPartsList> list;
};

// Another command's chips slide in along their own row; not one is painted
// over the palette before the first step of its slide.
TEST_F(Parts, ANewListsChipsStartOnTheirOwnRow) {
  auto other = std::make_shared<ItemPartsList>();
  other->push_back(text_part(u"a"));
  other->push_back(text_part(u"b"));
  // Called directly because set_parts() would finish the slides, and this test is about their
  // first position.
  container->set_parts_list(other);
  ASSERT_EQ(row().part_chips().size(), 2u);
  for (const auto &chip : row().part_chips()) {
    EXPECT_DOUBLE_EQ(chip->rect().y(), ItemPartsWidget::part_chips_top);
    EXPECT_DOUBLE_EQ(chip->rect().x(), 0);
  }
}

TEST_F(Parts, GeometryOfTheRow) {
  // The part chips start at y 36 and are 60 px high, so they end at 96 and leave 8 px below them.
  EXPECT_EQ(row().sizeHint().height(), 104);
  EXPECT_DOUBLE_EQ(row().palette_chips()[0]->rect().x(), row().label_width() + 4);
  // Each palette chip starts 4 px after the one before it; the part chips below keep the same
  // distance.
  for (std::size_t i = 1; i < row().palette_chips().size(); ++i)
    EXPECT_DOUBLE_EQ(row().palette_chips()[i]->rect().x(),
                     row().palette_chips()[i - 1]->rect().right() + 4);
  set_parts({u"A", u"B"});
  EXPECT_DOUBLE_EQ(row().part_chips()[0]->rect().x(), 4);
  EXPECT_DOUBLE_EQ(row().part_chips()[0]->rect().y(), 36);
  EXPECT_DOUBLE_EQ(row().part_chips()[1]->rect().x(), row().part_chips()[0]->rect().right() + 4);
}

TEST_F(Parts, ClickOnPaletteAppendsSelectsAndOpensTheEditor) {
  set_parts({u"A"});
  click(centre_of_palette(2)); // path
  ASSERT_EQ(list->size(), 2u);
  EXPECT_EQ(list->back()->type(), ItemPartBase::Path);
  EXPECT_EQ(row().selected_index(), 1);
  EXPECT_EQ(container->current_editor(), container->editor_for_type(ItemPartBase::Path));
  // Adding the part, selecting it and opening its editor make one step, so a single undo takes all
  // of it back.
  EXPECT_EQ(stack.count(), 1);
  EXPECT_EQ(stack.text(0), "Add Item Part");
  stack.undo();
  EXPECT_EQ(list->size(), 1u);
  EXPECT_EQ(row().selected_index(), -1);
  EXPECT_EQ(container->current_editor(), nullptr);
  // isVisibleTo() asks whether the widget itself was hidden, whatever the state of the window
  // around it.
  EXPECT_FALSE(container->editor_stack()->isVisibleTo(container.get()));
}

TEST_F(Parts, PaletteChipReleasedOutsideTheZoneAddsNothing) {
  // The drop zone reaches down to y 100, so a release at y 120 is outside it. The palette chip
  // then goes back to its place.
  drag(centre_of_palette(0), QPoint(300, 120));
  EXPECT_TRUE(list->empty());
  EXPECT_EQ(stack.count(), 0);
  EXPECT_DOUBLE_EQ(row().palette_chips()[0]->rect().x(), row().label_width() + 4);
  // Into the zone and back, released near the press point: a click.
  const QPoint at = centre_of_palette(0);
  // The events are sent one by one because drag() would not come back to the start. What counts is
  // where the button is released, not that the pointer was in the drop zone for a while.
  mouse(QEvent::MouseButtonPress, at);
  mouse(QEvent::MouseMove, QPoint(at.x(), 60));
  mouse(QEvent::MouseMove, at + QPoint(1, 1));
  mouse(QEvent::MouseButtonRelease, at + QPoint(1, 1));
  EXPECT_EQ(list->size(), 1u);
}

TEST_F(Parts, DropFromPaletteBetweenChips) {
  set_parts({u"A", u"B"});
  // Two pixels left of the second chip, in the middle of the 4 px gap between the two.
  const QPoint between(static_cast<int>(row().part_chips()[1]->rect().left()) - 2, 60);
  drag(centre_of_palette(0), between);
  ASSERT_EQ(list->size(), 3u);
  // The new part is a text part that is still empty, inserted at index 1 and selected there.
  EXPECT_EQ(texts(), QStringList({"A", "", "B"}));
  EXPECT_EQ(row().selected_index(), 1);
}

// One drag and its expected outcome. steps is the number of undo steps the drag may push: 1 for a
// real move, 0 when the order stays the same.
struct ReorderCase {
  int from;
  int to_gap; // the gap before chip i, or the end for 4
  QStringList result;
  int steps;
};

TEST_F(Parts, ReorderTable) {
  // Gaps are counted with the dragged chip still in the row. For {1, 3} B goes to the gap before
  // D; once B is taken out that gap is index 2, which gives A, C, B, D. The gaps on both sides of
  // the chip, {1, 1} and {1, 2}, change nothing and push no step.
  const ReorderCase cases[] = {
      {1, 3, {"A", "C", "B", "D"}, 1}, {3, 0, {"D", "A", "B", "C"}, 1},
      {0, 4, {"B", "C", "D", "A"}, 1}, {1, 1, {"A", "B", "C", "D"}, 0},
      {1, 2, {"A", "B", "C", "D"}, 0},
  };
  for (const ReorderCase &c : cases) {
    // Each case counts its own steps from zero.
    stack.clear();
    set_parts({u"A", u"B", u"C", u"D"});
    const auto &chips = row().part_chips();
    const int x =
        c.to_gap < 4
            ? static_cast<int>(chips[static_cast<std::size_t>(c.to_gap)]->rect().left()) - 2
            : static_cast<int>(chips.back()->rect().right()) + 20;
    // Fetched before the drag, because afterwards the same index can hold another chip.
    const auto moved = chips[static_cast<std::size_t>(c.from)];
    drag(centre_of_part(c.from), QPoint(x, 60));
    EXPECT_EQ(texts(), c.result) << c.from << " to " << c.to_gap;
    EXPECT_EQ(stack.count(), c.steps);
    // The dragged chip ends up selected even when the drag did not change the order.
    EXPECT_EQ(row().selected_chip(), moved);
    if (c.steps) {
      EXPECT_EQ(stack.text(0), "Reorder Item Parts");
      stack.undo();
      EXPECT_EQ(texts(), QStringList({"A", "B", "C", "D"}));
      // The moved chip stays selected at its old place again.
      EXPECT_EQ(row().selected_chip(), moved);
      EXPECT_EQ(row().selected_index(), c.from);
    }
  }
}

TEST_F(Parts, MarkerRules) {
  mouse(QEvent::MouseButtonPress, centre_of_palette(0));
  // The drop zone runs from y 32 to y 100, both included; at 31 and at 101 the marker is gone and
  // marker_x() is -1.
  mouse(QEvent::MouseMove, QPoint(200, 32));
  EXPECT_EQ(row().marker_x(), 2); // no chips: at x 2, index 0
  EXPECT_EQ(row().insertion_index(), 0);
  mouse(QEvent::MouseMove, QPoint(200, 101));
  EXPECT_EQ(row().marker_x(), -1);
  mouse(QEvent::MouseMove, QPoint(200, 100));
  EXPECT_EQ(row().marker_x(), 2);
  mouse(QEvent::MouseMove, QPoint(200, 31));
  EXPECT_EQ(row().marker_x(), -1);
  // Released outside the zone, so the palette chip is not added and the next part of the test
  // starts without a drag going on.
  mouse(QEvent::MouseButtonRelease, QPoint(200, 31));

  set_parts({u"A", u"B"});
  const auto &chips = row().part_chips();
  mouse(QEvent::MouseButtonPress, centre_of_palette(0));
  // From a chip's centre x on: after it; a pixel short of it: before it. The
  // centre falls between pixels when the font gives the chip an odd width.
  const int centre = static_cast<int>(std::ceil(chips[0]->rect().center().x()));
  mouse(QEvent::MouseMove, QPoint(centre, 60));
  EXPECT_EQ(row().insertion_index(), 1);
  mouse(QEvent::MouseMove, QPoint(centre - 1, 60));
  EXPECT_EQ(row().insertion_index(), 0);
  // y 10 is above the zone, so the release ends the drag without adding a part.
  mouse(QEvent::MouseMove, QPoint(200, 10));
  mouse(QEvent::MouseButtonRelease, QPoint(200, 10));
}

TEST_F(Parts, DragOutDeletesAndUndoBringsTheSamePartBack) {
  set_parts({u"A"});
  // Keeps the part alive after it has left the list, to compare it with the one that undo brings
  // back.
  const auto part = list->front();
  click(centre_of_part(0));
  ASSERT_EQ(row().selected_index(), 0);
  ASSERT_NE(container->current_editor(), nullptr);
  // The right button drags a chip as the left one does. y 120 lies below the drop zone, and a part
  // chip released there is deleted.
  drag(centre_of_part(0), QPoint(100, 120), Qt::RightButton);
  EXPECT_TRUE(list->empty());
  EXPECT_EQ(row().selected_index(), -1);
  EXPECT_EQ(container->current_editor(), nullptr);
  EXPECT_EQ(stack.text(stack.count() - 1), "Delete Item Part");
  stack.undo();
  ASSERT_EQ(list->size(), 1u);
  // The before list holds a clone, equal to the part.
  EXPECT_TRUE(list->front()->equals(*part));
  // Redo has to work on the list that undo restored, although that list holds a clone and not the
  // part first deleted.
  stack.redo();
  EXPECT_TRUE(list->empty());
}

TEST_F(Parts, AReleaseWithoutAPressDropsNothing) {
  set_parts({u"A"});
  // A move without a button only hovers the chip. The release after it must not be taken for the
  // end of a drag, or the part would be deleted.
  mouse(QEvent::MouseMove, centre_of_part(0)); // hovered, no button down
  mouse(QEvent::MouseButtonRelease, QPoint(100, 120));
  EXPECT_EQ(list->size(), 1u);
  EXPECT_EQ(stack.count(), 0);
}

TEST_F(Parts, EditorDeleteButtonRemovesTheShownPart) {
  set_parts({u"A", u"B"});
  // The editor deletes the part it was opened for, so the second chip is selected first; A has to
  // remain.
  click(centre_of_part(1));
  auto *editor = container->current_editor();
  ASSERT_NE(editor, nullptr);
  // Stands in for a click on the delete button of the editor.
  editor->delete_clicked();
  EXPECT_EQ(texts(), QStringList({"A"}));
  EXPECT_EQ(stack.text(stack.count() - 1), "Delete Item Part");
  EXPECT_EQ(container->current_editor(), nullptr);
}

TEST_F(Parts, EditorNeverEditsAPartTheListNoLongerHolds) {
  set_parts({u"A", u"B"});
  click(centre_of_part(1));
  // Kept across the drag and the undo, because the text editor widget stays in use while the part
  // behind it changes.
  auto *editor = static_cast<TextControlsWidget *>(container->current_editor());
  drag(centre_of_part(1), QPoint(2, 60)); // B before A
  ASSERT_EQ(texts(), QStringList({"B", "A"}));
  // The drag pushed one step, so this undo already restores A, B; the next one finds nothing left
  // to undo and does nothing.
  stack.undo();
  stack.undo(); // list back to A, B; the parts are clones now
  ASSERT_EQ(texts(), QStringList({"A", "B"}));
  // Whatever the editor holds is in the list, at its index.
  ASSERT_NE(container->current_editor(), nullptr);
  // Undo may have moved the selection and replaced the part objects. Part and index of the editor
  // must still belong together, or typing would go into an object that no list holds.
  const int index = container->current_editor()->part_index();
  EXPECT_EQ(container->current_editor()->part().get(), container->part_at(index));
  // Typed through the pointer fetched before the undo, and the text has to arrive in the part that
  // is in the list now.
  editor->text_edit()->setPlainText("edited");
  EXPECT_EQ(to_qstring(static_cast<ItemPartText *>(container->part_at(index))->text()), "edited");
}

TEST_F(Parts, UndoOfAPartChangeAfterTheListShrankChangesNothing) {
  set_parts({u"A", u"B"});
  click(centre_of_part(1));
  auto *editor = static_cast<TextControlsWidget *>(container->current_editor());
  editor->text_edit()->setPlainText("X");
  // A second owner, so the part survives being popped from the list and can still be checked.
  const auto b = *std::next(list->begin());
  // Shrinks the list without telling the container. The step was made for index 1, which no longer
  // exists, so its undo must find no part and leave everything as it is.
  list->pop_back();
  stack.undo();
  EXPECT_EQ(to_qstring(static_cast<ItemPartText &>(*b).text()), "X");
}

TEST_F(Parts, SetPartsListClearsTheSelection) {
  set_parts({u"A"});
  click(centre_of_part(0));
  // Created after the click, so it does not count the signal from opening the editor. Closing the
  // editor must report the new height exactly once.
  QSignalSpy heights(container.get(), &ItemPartsContainerWidget::controls_height_changed);
  container->set_parts_list(std::make_shared<ItemPartsList>());
  EXPECT_EQ(row().selected_index(), -1);
  EXPECT_EQ(container->current_editor(), nullptr);
  EXPECT_EQ(heights.count(), 1);
}

TEST_F(Parts, StepsChangeTheListTheyWereMadeFor) {
  set_parts({u"A"});
  click(centre_of_part(0));
  static_cast<TextControlsWidget *>(container->current_editor())->text_edit()->setPlainText("B");
  click(centre_of_palette(1)); // adds a name part
  // The steps so far belong to this list, and this pointer lets the test look at it after the
  // container has moved on to another one.
  const auto first = list;
  // Another command's list is shown now.
  list = std::make_shared<ItemPartsList>();
  list->push_back(text_part(u"other"));
  container->set_parts_list(list);
  // The stack still holds the steps of the first list. Each step has to work on the list it was
  // made for, not on the one being shown, or the part "other" would be removed or overwritten.
  stack.undo(); // the add
  stack.undo(); // the typing
  EXPECT_EQ(first->size(), 1u);
  EXPECT_EQ(to_qstring(static_cast<ItemPartText &>(*first->front()).text()), "A");
  EXPECT_EQ(texts(), QStringList({"other"}));
  // Undoing a step of a list that is not shown must not rebuild the row from it.
  EXPECT_EQ(row().part_chips().size(), 1u);
}

TEST_F(Parts, TypingInTwoContainersAtOnePositionGivesTwoSteps) {
  set_parts({u""});
  // A second container with its own list on the same stack, so both push steps there for a part at
  // index 0.
  ItemPartsContainerWidget folders({0}, true, &stack, nullptr, nullptr);
  auto folder_list = std::make_shared<ItemPartsList>();
  folder_list->push_back(text_part(u""));
  folders.set_parts_list(folder_list);
  // A step takes a clone of the part as it is now for the way back and a new part for the way
  // forward. Title, index and the last argument are the same in each call, so just the container
  // tells the steps apart.
  const auto type_into = [](ItemPartsContainerWidget &into, const char16_t *text) {
    into.push_undo(new UndoItemPartChange("Change Text", &into, 0, into.part_at(0)->clone(),
                                          std::make_unique<ItemPartText>(text), 2000));
  };
  type_into(*container, u"f");
  type_into(*container, u"fi");
  type_into(folders, u"d");
  // "f" and "fi" merge into one step, as they follow each other in the same container. "d" goes to
  // the other container and starts a second one.
  EXPECT_EQ(stack.count(), 2);
  stack.undo();
  EXPECT_EQ(texts(), QStringList({"fi"}));
  EXPECT_TRUE(static_cast<ItemPartText &>(*folder_list->front()).text().empty());
  // The merged step keeps the state from before its first change, so one undo goes from "fi" to
  // the empty text and not to "f".
  stack.undo();
  EXPECT_EQ(texts(), QStringList({""}));
}

TEST(SameWidthGroupTest, WidestMeasuredWidth) {
  QLabel type("Type: "), case_label("Case: "), other("a much wider label than both");
  SameWidthGroup group;
  group.add(&type);
  group.add(&case_label);
  // false means that the label gets the common width without being measured for it. This one is
  // wider than the others and is cut down to their width.
  group.add(&other, false);
  group.apply();
  // Measured on fresh labels, as those in the group have already been given a width.
  const int w = std::max(QLabel("Type: ").sizeHint().width(), QLabel("Case: ").sizeHint().width());
  EXPECT_EQ(type.width(), w);
  EXPECT_EQ(case_label.width(), w);
  EXPECT_EQ(other.width(), w);
  QLabel alone("x");
  SameWidthGroup empty;
  empty.add(&alone, false);
  empty.apply();
  // With no measured member the common width is 0, and it is applied all the same.
  EXPECT_EQ(alone.width(), 0);
}

TEST(NVIntEditTest, SignalsAndTheNearestAllowedNumber) {
  NVIntEdit edit(1, 1000, nullptr);
  QSignalSpy numbers(&edit, &NVIntEdit::number_changed);
  edit.setText("12");
  // setText() from code is not an edit by the user, so it sends no signal.
  EXPECT_EQ(numbers.count(), 0);
  edit.show();
  edit.setFocus();
  // Two keys make "1" and then an empty field. Each sends its number, and an empty field counts as
  // 0 even though the range starts at 1: while typing, nothing is corrected.
  QTest::keyClick(&edit, Qt::Key_Backspace);
  QTest::keyClick(&edit, Qt::Key_Backspace);
  ASSERT_EQ(numbers.count(), 2);
  EXPECT_EQ(numbers.back().front().toInt(), 0);
  // Return ends the editing, and now the number is moved into the range: 0 becomes 1, in the field
  // and in one more signal.
  QTest::keyClick(&edit, Qt::Key_Return);
  EXPECT_EQ(edit.text(), "1");
  EXPECT_EQ(numbers.back().front().toInt(), 1);
  // A number set from code is left alone when editing ends.
  edit.setText("5000");
  QTest::keyClick(&edit, Qt::Key_Return);
  EXPECT_EQ(edit.text(), "5000");
  // A number too large for an int must end at the maximum, not wrap round or count as unreadable.
  EXPECT_EQ(NVIntEdit::nearest_allowed("99999999999999999999999", 0, 20), 20);
  EXPECT_EQ(NVIntEdit::nearest_allowed("5000", 1, 1000), 1000);
  // An empty text reads as 0, so it gives the minimum.
  EXPECT_EQ(NVIntEdit::nearest_allowed("", 1, 1000), 1);
}

TEST(PartEditors, FactoryTypes) {
  ItemPartsContainerWidget container({0}, false, nullptr, nullptr, nullptr);
  // 10 is one past the last type and -1 one before the first; both give null, so callers have to
  // check the result.
  EXPECT_EQ(ItemControlsBaseWidget::create_for_type(10, &container, nullptr), nullptr);
  EXPECT_EQ(ItemControlsBaseWidget::create_for_type(-1, &container, nullptr), nullptr);
  for (int type = 0; type <= 9; ++type) {
    // Created without a parent, so the test owns the editor and frees it at the end of each turn.
    std::unique_ptr<ItemControlsBaseWidget> editor(
        ItemControlsBaseWidget::create_for_type(type, &container, nullptr));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->part_type(), type);
  }
}

// One part of a type in a container, selected, with its editor open.
class Editor : public Parts {
protected:
  // Panel must be the editor class that belongs to the type of the part, as the open editor is
  // cast to it and returned by reference. The part becomes the only one in the list and is
  // selected by a click, as a user would do it.
  template <class Panel> Panel &open(std::shared_ptr<ItemPartBase> part) {
    list->clear();
    list->push_back(std::move(part));
    container->set_parts_list(list);
    row().finish_animations();
    const int before = stack.count();
    click(centre_of_part(0));
    // Loading the part into its editor pushes nothing.
    EXPECT_EQ(stack.count(), before);
    // Starts each test with an empty stack, so that stack.text(0) is the first change made in the
    // editor.
    stack.clear();
    auto *panel = dynamic_cast<Panel *>(container->current_editor());
    EXPECT_NE(panel, nullptr);
    return *panel;
  }
  // Reads the part from the list each time, because undo can put a clone in place of the object
  // given to open(). P must match the type of the part, as the cast is unchecked.
  template <class P> P &live() { return static_cast<P &>(*list->front()); }
};

TEST_F(Editor, TextTypingIsOneStepAndLoadingPushesNothing) {
  auto &panel = open<TextControlsWidget>(text_part(u"old"));
  EXPECT_EQ(stack.count(), 0);
  // Opening the editor focuses the field and selects its whole text, so the first key typed
  // replaces "old" instead of adding to it.
  EXPECT_TRUE(panel.text_edit()->hasFocus());
  EXPECT_EQ(panel.text_edit()->textCursor().selectedText(), "old");
  QTest::keyClicks(panel.text_edit(), "12");
  EXPECT_EQ(to_qstring(live<ItemPartText>().text()), "12");
  // The two keys are two changes that merge, so one undo returns straight to "old".
  ASSERT_EQ(stack.count(), 1);
  EXPECT_EQ(stack.text(0), "Change Text");
  stack.undo();
  EXPECT_EQ(to_qstring(live<ItemPartText>().text()), "old");
  EXPECT_EQ(panel.text_edit()->text(), "old"); // reloaded after undo
}

TEST_F(Editor, TextStoredAsTypedWithVisibleWhitespace) {
  auto &panel = open<TextControlsWidget>(text_part(u""));
  panel.text_edit()->set_show_whitespace(true);
  QTest::keyClicks(panel.text_edit(), "a b");
  // With the focus gone the field displays marks in place of the whitespace. The part must still
  // hold the plain space, so what is displayed may not be read back as the text.
  panel.text_edit()->clearFocus();
  EXPECT_TRUE(panel.text_edit()->shows_marks());
  EXPECT_EQ(to_qstring(live<ItemPartText>().text()), "a b");
}

TEST_F(Editor, NameTypeAndCase) {
  auto name = std::make_shared<ItemPartName>();
  name->set_name_type(ItemPartName::SelectorPart);
  auto &panel = open<NameControlsWidget>(name);
  EXPECT_EQ(panel.type_combo()->currentIndex(), -1); // not offered: no entry
  EXPECT_EQ(live<ItemPartName>().name_type(), ItemPartName::SelectorPart);
  EXPECT_EQ(stack.count(), 0);
  // Choosing a case must store the case alone. The type combo has no entry selected here, and
  // writing that back would lose the name type the part came with.
  panel.case_combo()->setCurrentIndex(8);
  EXPECT_EQ(live<ItemPartName>().case_type(), CaseType::SnakeCaseUpper);
  EXPECT_EQ(live<ItemPartName>().name_type(), ItemPartName::SelectorPart);
  panel.type_combo()->setCurrentIndex(1);
  panel.type_combo()->setCurrentIndex(2);
  // The case and the two types make three steps, though the two type changes follow each other
  // directly.
  EXPECT_EQ(stack.count(), 3); // combo choices never merge
  EXPECT_EQ(stack.text(2), "Change Name Type");
}

TEST_F(Editor, PathEnablingRules) {
  auto &panel = open<PathControlsWidget>(std::make_shared<ItemPartPath>());
  struct Row {
    int type;
    bool separator, limit;
  };
  // The separator is open for each type but 4, and the limit on parent folders for types 0 to 2.
  // The number field stays closed in each row because the limit box is not checked.
  for (const Row row : {Row{0, true, true}, Row{1, true, true}, Row{2, true, true},
                        Row{3, true, false}, Row{4, false, false}, Row{5, true, false}}) {
    panel.type_combo()->setCurrentIndex(row.type);
    EXPECT_EQ(panel.separator_edit()->isEnabled(), row.separator) << row.type;
    EXPECT_EQ(panel.separator_label()->isEnabled(), row.separator) << row.type;
    EXPECT_EQ(panel.limit_check_box()->isEnabled(), row.limit) << row.type;
    EXPECT_FALSE(panel.max_edit()->isEnabled());
  }
  panel.type_combo()->setCurrentIndex(0);
  // The number needs both a type that allows the limit and the checked box.
  panel.limit_check_box()->setChecked(true);
  EXPECT_TRUE(panel.max_edit()->isEnabled());
  EXPECT_TRUE(panel.max_label()->isEnabled());
  panel.max_edit()->setFocus();
  panel.max_edit()->selectAll();
  const int before = stack.count();
  QTest::keyClicks(panel.max_edit(), "12");
  EXPECT_EQ(live<ItemPartPath>().num_parents(), 12);
  // The keys 1 and 2 store 1 and then 12, merged into one step on top of those for the type and
  // the check box.
  EXPECT_EQ(stack.count(), before + 1);
  EXPECT_EQ(stack.text(stack.count() - 1), "Change Number of Parent Folders");
  panel.limit_check_box()->setChecked(false);
  EXPECT_FALSE(panel.max_edit()->isEnabled());
  // Unchecking the limit just closes the field; the number stays in the part for when the box is
  // checked again.
  EXPECT_EQ(live<ItemPartPath>().num_parents(), 12);
}

TEST_F(Editor, PathNumberOutOfRangeIsMendedIntoTheSameStep) {
  auto path = std::make_shared<ItemPartPath>();
  // Set before the part is opened, so that the number field is enabled and takes the keys.
  path->set_limit_num_parents(true);
  auto &panel = open<PathControlsWidget>(path);
  panel.max_edit()->setFocus();
  panel.max_edit()->selectAll();
  QTest::keyClick(panel.max_edit(), Qt::Key_Backspace);
  EXPECT_EQ(live<ItemPartPath>().num_parents(), 0); // intermediate, as typed
  QTest::keyClick(panel.max_edit(), Qt::Key_Return);
  EXPECT_EQ(live<ItemPartPath>().num_parents(), 1);
  EXPECT_EQ(panel.max_edit()->text(), "1");
  // The correction on Return merges into the step of the typing. As a step of its own it would
  // make undo stop at the invalid 0.
  EXPECT_EQ(stack.count(), 1);
  stack.undo();
  EXPECT_EQ(live<ItemPartPath>().num_parents(), path->num_parents());
}

TEST_F(Editor, PathSeparatorClearedStoresTheCoreReplacement) {
  auto &panel = open<PathControlsWidget>(std::make_shared<ItemPartPath>());
  panel.separator_edit()->setPlainText("");
  // The part does not keep an empty separator and puts a single backslash in its place. The field
  // is not reloaded with it, so it stays empty while the user goes on typing.
  EXPECT_EQ(to_qstring(live<ItemPartPath>().separator_text()), "\\");
  EXPECT_EQ(panel.separator_edit()->toPlainText(), "");
}

TEST_F(Editor, DateFormatsAndLeadingZeros) {
  auto date = std::make_shared<ItemPartDate>();
  auto &panel = open<DateControlsWidget>(date);
  EXPECT_EQ(panel.format_combo()->currentIndex(), 2); // short date
  // The check box is shown just for formats it applies to, which is why it appears at index 10 and
  // goes away at index 8.
  EXPECT_FALSE(panel.leading_zeros_check_box()->isVisibleTo(&panel));
  panel.format_combo()->setCurrentIndex(0);
  EXPECT_EQ(live<ItemPartDate>().date_format(), ItemPartDate::LongDate);
  QSignalSpy heights(container.get(), &ItemPartsContainerWidget::controls_height_changed);
  panel.format_combo()->setCurrentIndex(10); // month as MM
  EXPECT_TRUE(panel.leading_zeros_check_box()->isVisibleTo(&panel));
  // Showing the check box changes the height of the editor. One choice may report it more than
  // once, so the count is only a lower bound.
  EXPECT_GE(heights.count(), 1);
  panel.format_combo()->setCurrentIndex(8);
  EXPECT_FALSE(panel.leading_zeros_check_box()->isVisibleTo(&panel));
  // Goes through the 21 entries to check that each position in the combo stores the format
  // date_format_value_at() gives for it; the two have to be kept in the same order.
  for (int index = 0; index < 21; ++index) {
    panel.format_combo()->setCurrentIndex(index);
    EXPECT_EQ(live<ItemPartDate>().date_format(), date_format_value_at(index));
  }
}

TEST_F(Editor, SizeFormatOutOfListLeavesWidgets) {
  auto &panel = open<SizeControlsWidget>(std::make_shared<ItemPartSize>());
  panel.format_combo()->setCurrentIndex(5);
  EXPECT_EQ(live<ItemPartSize>().size_format(), ItemPartSize::Auto);
  EXPECT_EQ(stack.text(0), "Change Size Type");
}

TEST_F(Editor, AutoNumberFieldsMergeAndClamp) {
  auto &panel = open<AutoNumberControlsWidget>(std::make_shared<ItemPartAutoNumber>());
  EXPECT_EQ(stack.count(), 0);
  // The number of digits matters only with leading zeros, so the field opens and closes with that
  // check box.
  EXPECT_FALSE(panel.ndigits_edit()->isEnabled());
  panel.step_edit()->setFocus();
  panel.step_edit()->selectAll();
  // The selected text is replaced: 2 is stored and then 25, both in one step.
  QTest::keyClicks(panel.step_edit(), "25");
  EXPECT_EQ(live<ItemPartAutoNumber>().step(), 25u);
  EXPECT_EQ(stack.count(), 1);
  QTest::keyClick(panel.step_edit(), Qt::Key_Backspace);
  QTest::keyClick(panel.step_edit(), Qt::Key_Backspace);
  EXPECT_EQ(live<ItemPartAutoNumber>().step(), 0u); // cleared: 0 as the field says
  panel.start_edit()->setFocus();                   // editing ends: the nearest allowed step
  EXPECT_EQ(live<ItemPartAutoNumber>().step(), 1u);
  EXPECT_EQ(panel.step_edit()->text(), "1");
  // Typing 25, clearing the field and the correction to 1 are still one step, since all of them
  // change the same field of the same part.
  EXPECT_EQ(stack.count(), 1);
  panel.leading_zeros_check_box()->setChecked(true);
  EXPECT_TRUE(panel.ndigits_edit()->isEnabled());
  panel.ndigits_edit()->setFocus();
  panel.ndigits_edit()->selectAll();
  // More than the part allows. It is corrected once the focus leaves the field, and field and part
  // must then show the same number.
  QTest::keyClicks(panel.ndigits_edit(), "99");
  panel.start_edit()->setFocus();
  EXPECT_LE(live<ItemPartAutoNumber>().ndigits(), ItemPartAutoNumber::max_ndigits);
  EXPECT_EQ(panel.ndigits_edit()->text().toInt(),
            static_cast<int>(live<ItemPartAutoNumber>().ndigits()));
  panel.leading_zeros_check_box()->setChecked(false);
  EXPECT_FALSE(panel.ndigits_edit()->isEnabled());
}

TEST_F(Editor, ChecksumRemembersUppercasePerType) {
  auto &panel = open<ChecksumControlsWidget>(std::make_shared<ItemPartChecksum>());
  panel.type_combo()->setCurrentIndex(4); // CRC32
  // Type 4 starts in upper case and type 0 does not. Each type has its own setting, so choosing a
  // type also sets the check box.
  EXPECT_TRUE(panel.uppercase_check_box()->isChecked());
  EXPECT_TRUE(live<ItemPartChecksum>().uppercase());
  panel.type_combo()->setCurrentIndex(0);
  EXPECT_FALSE(live<ItemPartChecksum>().uppercase());
  panel.type_combo()->setCurrentIndex(2);
  // Remembered for type 2: after a visit to type 4 and back the box must be checked again.
  panel.uppercase_check_box()->setChecked(true);
  panel.type_combo()->setCurrentIndex(4);
  panel.type_combo()->setCurrentIndex(2);
  EXPECT_TRUE(panel.uppercase_check_box()->isChecked());
  // Five type choices and one click on the check box. The upper case setting that changes along
  // with a type belongs to the step of that choice and adds none.
  EXPECT_EQ(stack.count(), 6);
}

TEST_F(Editor, FolderContentsStoresRealTexts) {
  Parts::TearDown();
  // Replaces the container of the fixture, whose palette lacks the types 7 and 8. The new one has
  // no list yet; open() gives it one.
  container = std::make_unique<ItemPartsContainerWidget>(std::vector<int>{0, 1, 2, 4, 6, 7, 8},
                                                         true, &stack, nullptr, nullptr);
  show_active();
  auto &panel = open<FolderFilesControlsWidget>(std::make_shared<ItemPartFolderFiles>());
  panel.indent_edit()->setFocus();
  // The leading spaces may be displayed as marks once the focus is gone, but the part has to store
  // them as typed.
  QTest::keyClicks(panel.indent_edit(), "  x");
  panel.indent_edit()->clearFocus();
  EXPECT_EQ(to_qstring(live<ItemPartFolderContents>().indent_text()), "  x");
  // The three keys merge into one step, and losing the focus adds none.
  EXPECT_EQ(stack.count(), 1);
  EXPECT_EQ(stack.text(0), "Change Folder Contents Indent Text");
}

TEST_F(Editor, PropertyWithoutExampleItem) {
  auto &panel = open<PropertyControlsWidget>(ItemPartFactory::create(ItemPartBase::Property));
  // There is no item to read properties from, so the table is empty and customizing is closed. The
  // panel must still open for such a part, without pushing a step.
  EXPECT_EQ(panel.table()->rowCount(), 0);
  EXPECT_FALSE(panel.customize_check_box()->isEnabled());
  EXPECT_FALSE(panel.option_panel()->isVisibleTo(&panel));
  EXPECT_EQ(stack.count(), 0);
}

} // namespace
