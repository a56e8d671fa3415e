// The colours the window paints itself: one process-wide dark-mode flag and a
// light/dark pair for each painted element, chosen at every call.
#pragma once

#include <QColor>

class QEvent;
class QWidget;

void set_dark_mode(bool dark);
bool is_dark_mode();

// Headers, header labels and splitter handles.
QColor header_background_color();
QColor hover_background_color();
QColor header_text_color();
// A header's or handle's band: the hover colour under the mouse.
QColor header_band_color(bool hovered);

// Command list texts.
QColor builtin_command_text_color();
QColor builtin_command_hidden_text_color();
QColor command_text_color();
QColor command_hidden_text_color();
QColor unnamed_command_text_color();

// Filter widgets.
QColor filter_background_color();

// Item-part boxes.
QColor part_border_color();
QColor part_body_color();
QColor part_value_background_color();
QColor part_text_color();
QColor part_highlight_background_color();

// The parts row.
QColor drop_zone_background_color();
QColor insertion_marker_color();
QColor drag_label_text_color();
QColor drop_zone_hint_text_color();
QColor parts_strip_background_color();

// The clipboard preview and the editor's section titles.
QColor preview_background_color();
QColor section_title_background_color();

// The own colour of an item-part type as the current mode paints it.
QColor part_color_for_scheme(const QColor &part_color);
// The dark-mode form of a part colour, whatever the flag: the same hue at 75 %
// of its saturation and a fixed lightness of 0.24.
QColor darken_part_color(const QColor &part_color);

// A palette or theme change: the events on which self-painted widgets take the
// colours above again.
bool is_palette_change(const QEvent *event);
// Gives the widget's own palette that window colour in every group; a widget
// that has it already is left alone, so that a call on a palette change does
// not start another one.
void use_window_color(QWidget &widget, const QColor &color);
