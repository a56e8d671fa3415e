// The palette: every light/dark pair, the flag, and the dark-mode transform
// of the part colours.
#include "configure/widgets/palette.h"

#include <QEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The accessor is held as a function pointer, not as a colour, so that each check calls it under
// the flag set at that moment; a stored QColor would keep whichever scheme was on when the table
// was built.
struct ColorRow {
  const char *name;
  QColor (*accessor)();
  QColor dark;
  QColor light;
};

// In each row the dark colour comes before the light one. Both are QColor, so a swapped pair still
// compiles and shows only as a failing test.
const ColorRow color_rows[] = {
    {"header_background", header_background_color, QColor("#353535"), QColor("#e8e8e8")},
    {"hover_background", hover_background_color, QColor("#3a4a66"), QColor("#d8e6f2")},
    {"header_text", header_text_color, QColor("#d8d8d8"), QColor("#777777")},
    {"builtin_command_text", builtin_command_text_color, QColor("#6ba8ff"), QColor("#0080ff")},
    {"builtin_command_hidden_text", builtin_command_hidden_text_color, QColor("#6a8db0"),
     QColor("#7aa3ca")},
    {"command_text", command_text_color, QColor("#e0e0e0"), QColor(0, 0, 0)},
    {"command_hidden_text", command_hidden_text_color, QColor("#989898"), QColor("#909090")},
    {"unnamed_command_text", unnamed_command_text_color, QColor("#909090"), QColor("#808080")},
    {"filter_background", filter_background_color, QColor("#38313c"), QColor("#ede6ef")},
    {"part_border", part_border_color, QColor("#606060"), QColor("#808080")},
    {"part_body", part_body_color, QColor("#2b2b2b"), QColor("#f8f8f8")},
    {"part_value_background", part_value_background_color, QColor("#3a3a3a"),
     QColor(255, 255, 255)},
    {"part_text", part_text_color, QColor("#e8e8e8"), QColor(0, 0, 0)},
    {"part_highlight_background", part_highlight_background_color, QColor("#5a4a10"),
     QColor(255, 255, 0)},
    {"drop_zone_background", drop_zone_background_color, QColor("#1e1e1e"), QColor(255, 255, 255)},
    {"insertion_marker", insertion_marker_color, QColor("#3cb44c"), QColor("#008000")},
    {"drag_label_text", drag_label_text_color, QColor("#c8c8c8"), QColor("#808080")},
    {"drop_zone_hint_text", drop_zone_hint_text_color, QColor("#555555"), QColor("#cccccc")},
    {"parts_strip_background", parts_strip_background_color, QColor("#2e2e2e"), QColor("#eeeeee")},
    {"preview_background", preview_background_color, QColor("#2a2620"), QColor("#fffde7")},
    {"section_title_background", section_title_background_color, QColor("#3a3a3a"),
     QColor("#e0e0e0")},
};

class Palette : public ::testing::Test {
protected:
  // The dark-mode flag outlives a single test. Resetting it here, which gtest does even after a
  // failed assertion, lets the next test start in light mode.
  void TearDown() override { set_dark_mode(false); }
};

TEST_F(Palette, EveryAccessorFollowsTheFlagAtEachCall) {
  for (const ColorRow &row : color_rows) {
    SCOPED_TRACE(row.name);
    // Dark then light within one row makes the flag change between two calls of the same accessor.
    // One that kept its first result would return #353535 again for header_background, where
    // #e8e8e8 is due.
    set_dark_mode(true);
    EXPECT_TRUE(is_dark_mode());
    EXPECT_EQ(row.accessor().rgba(), row.dark.rgba());
    set_dark_mode(false);
    EXPECT_FALSE(is_dark_mode());
    EXPECT_EQ(row.accessor().rgba(), row.light.rgba());
  }
}

struct HslCase {
  const char *name;
  QColor input;
  // Expected in dark mode: hue (-1 for none), saturation, lightness, alpha.
  float hue, saturation, lightness, alpha;
};

// Expected saturation is three quarters of the input's, so 0.9 gives 0.675 and 0.5 gives 0.375.
// Lightness becomes 0.24 whether the input was darker or lighter, as with 0.3 and 0.8. Greys have
// no hue and stay at saturation 0.
const HslCase hsl_cases[] = {
    {"saturated red", QColor::fromHslF(0.0f, 1.0f, 0.5f), 0.0f, 0.75f, 0.24f, 1.0f},
    {"saturated blue, light", QColor::fromHslF(2.0f / 3, 1.0f, 0.8f), 2.0f / 3, 0.75f, 0.24f, 1.0f},
    {"half saturated green", QColor::fromHslF(1.0f / 3, 0.5f, 0.3f), 1.0f / 3, 0.375f, 0.24f, 1.0f},
    {"semi-transparent orange", QColor::fromHslF(0.08f, 0.9f, 0.6f, 0.5f), 0.08f, 0.675f, 0.24f,
     0.5f},
    {"grey", QColor(128, 128, 128), -1.0f, 0.0f, 0.24f, 1.0f},
    {"white", QColor(255, 255, 255), -1.0f, 0.0f, 0.24f, 1.0f},
};

TEST_F(Palette, DarkModeTransformKeepsHueAndAlphaAndSetsLightness) {
  set_dark_mode(true);
  for (const HslCase &c : hsl_cases) {
    SCOPED_TRACE(c.name);
    const QColor result = part_color_for_scheme(c.input);
    float h = 0, s = 0, l = 0, a = 0;
    result.getHslF(&h, &s, &l, &a);
    // Qt reports a colour without hue as exactly -1, so that is compared exactly. The other
    // components need a tolerance because QColor stores them as 16-bit integers, not as floats.
    if (c.hue < 0)
      EXPECT_EQ(h, -1.0f);
    else
      EXPECT_NEAR(h, c.hue, 0.002);
    EXPECT_NEAR(s, c.saturation, 0.002);
    EXPECT_NEAR(l, c.lightness, 0.002);
    EXPECT_NEAR(a, c.alpha, 0.002);
    EXPECT_EQ(darken_part_color(c.input), result);
  }
}

TEST_F(Palette, LightModeLeavesPartColoursUnchangedAlphaIncluded) {
  set_dark_mode(false);
  for (const HslCase &c : hsl_cases) {
    SCOPED_TRACE(c.name);
    // QColor equality also compares the colour model, so an HSL input has to come back as HSL; a
    // detour through RGB would fail here even if it looked the same.
    EXPECT_EQ(part_color_for_scheme(c.input), c.input);
  }
  // The transform itself does not look at the flag.
  float h = 0, s = 0, l = 0;
  // The flag is still off here, yet pure red goes from lightness 0.5 to 0.24.
  darken_part_color(QColor(255, 0, 0)).getHslF(&h, &s, &l);
  EXPECT_NEAR(l, 0.24, 0.002);
}

// Counts the palette changes a widget is told of.
class PaletteChanges : public QWidget {
public:
  int count = 0;

protected:
  void changeEvent(QEvent *event) override {
    if (event->type() == QEvent::PaletteChange) ++count;
    QWidget::changeEvent(event);
  }
};

TEST_F(Palette, AWindowColourIsSetInEveryGroupAndOnlyOnce) {
  PaletteChanges widget;
  QPalette mixed = widget.palette();
  // Active already holds the wanted colour while Inactive differs, so a shortcut that looked at
  // the active group alone would wrongly skip the update.
  mixed.setColor(QPalette::Active, QPalette::Window, QColor("#123456"));
  mixed.setColor(QPalette::Inactive, QPalette::Window, QColor("#654321"));
  widget.setPalette(mixed);
  // The setPalette call above sends a palette change of its own, which must not be counted.
  widget.count = 0;

  // Only the active group has it yet: the others still take it.
  use_window_color(widget, QColor("#123456"));
  // A count of one means the groups were changed together in a single setPalette, not one after
  // another.
  EXPECT_EQ(widget.count, 1);
  for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    EXPECT_EQ(widget.palette().color(group, QPalette::Window), QColor("#123456"));
  // Called again, as on the palette change it caused, it changes nothing.
  use_window_color(widget, QColor("#123456"));
  EXPECT_EQ(widget.count, 1);
}

} // namespace
