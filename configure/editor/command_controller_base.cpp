/*
 * Neutral defaults for a controller that overrides none of these hooks: there is nothing to
 * refresh, pause or show, and a copy counts as done at once.
 */
#include "configure/editor/command_controller_base.h"

CommandControllerBase::CommandControllerBase(QWidget *window, QObject *parent)
    : QObject(parent), window_(window) {}

void CommandControllerBase::refresh() {}

void CommandControllerBase::pause_preview() {}

void CommandControllerBase::resume_preview() {}

void CommandControllerBase::set_editor_visible(bool) {}

bool CommandControllerBase::has_editor() const {
  return false;
}

bool CommandControllerBase::can_duplicate() const {
  return false;
}

bool CommandControllerBase::copy_to_clipboard() {
  return true;
}
