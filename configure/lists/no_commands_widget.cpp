/*
 * Builds a placeholder page with a centred message and, below it, a button that asks the window to
 * reset the stored commands. The button lives in its own row widget, so hiding that row hides the
 * button too. update_message() chooses the text and the row's visibility purely from the two flags
 * its caller passes in; the page never looks at a list itself.
 */
#include "configure/lists/no_commands_widget.h"

#include "configure/app/norvales_app.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

NoCommandsWidget::NoCommandsWidget(NorvalesApp *window, QWidget *parent)
    : QWidget(parent), window_(window),
      message_(new QLabel(QWidget::tr("Context menu commands list is empty"), this)),
      reset_row_(new QWidget(this)),
      reset_button_(new QPushButton(QWidget::tr("Reset to default commands list"), reset_row_)) {
  message_->setAlignment(Qt::AlignCenter);
  auto *row = new QHBoxLayout(reset_row_);
  row->addStretch(1);
  row->addWidget(reset_button_);
  row->addStretch(1);

  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addStretch(1);
  layout->addWidget(message_);
  layout->addSpacing(36);
  layout->addWidget(reset_row_);
  layout->addStretch(1);

  connect(reset_button_, &QPushButton::clicked, this, [this] { window_->reset_stored_commands(); });
}

void NoCommandsWidget::update_message(bool is_library, bool list_empty) {
  // A list with commands in it is tested first, so is_library only matters when the list is empty.
  if (!list_empty) {
    message_->setText(QWidget::tr("Select a command"));
    reset_row_->hide();
  } else if (is_library) {
    message_->setText(QWidget::tr("Commands library is empty"));
    reset_row_->hide();
  } else {
    message_->setText(QWidget::tr("Context menu commands list is empty"));
    reset_row_->show();
  }
}
