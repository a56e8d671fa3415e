/*
 * Empty defaults, so a page with nothing to keep overrides neither.
 */
#include "configure/editor/command_main_widget_base.h"

void CommandMainWidgetBase::save_settings(QSettings &) {}

void CommandMainWidgetBase::restore_settings(QSettings &) {}
