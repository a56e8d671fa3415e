// The colours the window paints itself: one process-wide dark-mode flag and a
// light/dark pair for each painted element, chosen at every call.
#pragma once

#include <QColor>

void set_dark_mode(bool dark);
bool is_dark_mode();

// Command list texts.
QColor builtin_command_text_color();
QColor builtin_command_hidden_text_color();
QColor command_text_color();
QColor command_hidden_text_color();
QColor unnamed_command_text_color();
