/*
 * Holds the command a section shows and paints the section's title. Both a new command and an undo
 * step on the current one end in the subclass's update_from_command.
 */
#include "configure/editor/pl_section_widget.h"

#include "commands/pelorin_command.h"
#include "configure/widgets/header_label.h"
#include "configure/widgets/palette.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>

PLSectionWidget::PLSectionWidget(QUndoStack *undo_stack, QWidget *parent)
    : ExpandableContainerWidget(parent), undo_stack_(undo_stack) {
  auto *content = new QWidget(this);
  content_layout_ = new QVBoxLayout(content);
  // Must stay the first item, or controls would cover the title painted there.
  content_layout_->addSpacing(title_height);
  set_content(content);
}

void PLSectionWidget::set_command(std::shared_ptr<PelorinCommand> command) {
  command_ = std::move(command);
  update_from_command();
}

void PLSectionWidget::command_edited(const std::shared_ptr<PelorinCommand> &command) {
  // Compares identity, not content: an equal copy counts as another command.
  if (command != command_) {
    Q_EMIT other_command_edited();
    return;
  }
  update_from_command();
  Q_EMIT changed();
}

void PLSectionWidget::paintEvent(QPaintEvent *event) {
  QPainter painter(this);
  painter.fillRect(event->rect(), section_title_background_color());
  draw_header_text(painter, title());
}

void PLSectionWidget::changeEvent(QEvent *event) {
  // The colour is read at each paint, so a repaint is enough.
  if (is_palette_change(event)) update();
  ExpandableContainerWidget::changeEvent(event);
}
