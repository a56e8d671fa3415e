/*
 * Maps one file-scope flag to colours: each function chooses its dark or light value when it is
 * called, so a new mode shows from the next call on. Setting the flag repaints nothing by itself;
 * widgets have to paint again to pick up the other values. Part colours are computed from the
 * caller's colour instead of being chosen from a pair.
 */
#include "configure/widgets/palette.h"

#include <QEvent>
#include <QPalette>
#include <QWidget>

namespace {

// Light mode holds until set_dark_mode is first called.
bool dark_mode = false;

// Takes finished colours, for pairs that contain a Qt constant such as Qt::white; the overload for
// strings parses only the one it chooses.
QColor pick(const QColor &dark, const QColor &light) {
  return dark_mode ? dark : light;
}

QColor pick(const char *dark, const char *light) {
  return QColor(dark_mode ? dark : light);
}

} // namespace

void set_dark_mode(bool dark) {
  dark_mode = dark;
}

bool is_dark_mode() {
  return dark_mode;
}

QColor header_background_color() {
  return pick("#353535", "#e8e8e8");
}
QColor hover_background_color() {
  return pick("#3a4a66", "#d8e6f2");
}
QColor header_text_color() {
  // In the three-digit form each digit counts twice: "#777" is "#777777".
  return pick("#d8d8d8", "#777");
}

QColor header_band_color(bool hovered) {
  return hovered ? hover_background_color() : header_background_color();
}

QColor builtin_command_text_color() {
  return pick("#6ba8ff", "#0080ff");
}
QColor builtin_command_hidden_text_color() {
  return pick("#6a8db0", "#7aa3ca");
}
QColor command_text_color() {
  return pick(QColor("#e0e0e0"), QColor(Qt::black));
}
QColor command_hidden_text_color() {
  return pick("#989898", "#909090");
}
QColor unnamed_command_text_color() {
  return pick("#909090", "#808080");
}

QColor filter_background_color() {
  return pick("#38313c", "#ede6ef");
}

QColor part_border_color() {
  return pick("#606060", "#808080");
}
QColor part_body_color() {
  return pick("#2b2b2b", "#f8f8f8");
}
QColor part_value_background_color() {
  return pick(QColor("#3a3a3a"), QColor(Qt::white));
}
QColor part_text_color() {
  return pick(QColor("#e8e8e8"), QColor(Qt::black));
}
QColor part_highlight_background_color() {
  return pick(QColor("#5a4a10"), QColor(Qt::yellow));
}

QColor drop_zone_background_color() {
  return pick("#1e1e1e", "#fff");
}
QColor insertion_marker_color() {
  return pick("#3cb44c", "#008000");
}
QColor drag_label_text_color() {
  return pick("#c8c8c8", "#808080");
}
QColor drop_zone_hint_text_color() {
  return pick("#555", "#ccc");
}
QColor parts_strip_background_color() {
  return pick("#2e2e2e", "#eee");
}

QColor preview_background_color() {
  return pick("#2a2620", "#FFFDE7");
}
QColor section_title_background_color() {
  return pick("#3a3a3a", "#e0e0e0");
}

QColor part_color_for_scheme(const QColor &part_color) {
  return dark_mode ? darken_part_color(part_color) : part_color;
}

// The original lightness is read but not used, so light and dark part colours end equally dark:
// saturation 0.8 and lightness 0.6 become 0.6 and 0.24. Alpha is kept. A grey has no hue, which Qt
// reports as -1 and fromHslF accepts, and its saturation of 0 keeps it grey.
QColor darken_part_color(const QColor &part_color) {
  float hue = 0, saturation = 0, lightness = 0, alpha = 0;
  part_color.getHslF(&hue, &saturation, &lightness, &alpha);
  return QColor::fromHslF(hue, saturation * 0.75f, 0.24f, alpha);
}

bool is_palette_change(const QEvent *event) {
  return event->type() == QEvent::PaletteChange || event->type() == QEvent::ThemeChange;
}

void use_window_color(QWidget &widget, const QColor &color) {
  // Changing a copy of the widget's palette leaves its other colour roles as they were.
  QPalette palette = widget.palette();
  const auto has_it = [&](QPalette::ColorGroup group) {
    return palette.color(group, QPalette::Window) == color;
  };
  // All three groups have to match: testing only the active one would leave a differing inactive
  // or disabled colour in place.
  if (has_it(QPalette::Active) && has_it(QPalette::Inactive) && has_it(QPalette::Disabled)) return;
  palette.setBrush(QPalette::All, QPalette::Window, color);
  widget.setPalette(palette);
}
