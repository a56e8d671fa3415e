/*
 * Keeps the dark-mode flag and looks it up whenever a colour is asked for. Changing the flag
 * repaints nothing and leaves colours already handed out as they were, so painted widgets must be
 * updated afterwards.
 */
#include "configure/palette.h"

namespace {

bool dark_mode = false;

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

QColor builtin_command_text_color() { return pick("#6ba8ff", "#0080ff"); }
QColor builtin_command_hidden_text_color() { return pick("#6a8db0", "#7aa3ca"); }
QColor command_text_color() { return dark_mode ? QColor("#e0e0e0") : QColor(Qt::black); }
QColor command_hidden_text_color() { return pick("#989898", "#909090"); }
QColor unnamed_command_text_color() { return pick("#909090", "#808080"); }
