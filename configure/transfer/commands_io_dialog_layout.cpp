/*
 * Fills a dialog whose action buttons the caller has already made and connected. An outer row
 * holds the icon and a column, and the column stacks the texts above the button row. The Cancel
 * button is made and wired here, so callers handle only their own actions.
 */
#include "configure/transfer/commands_io_dialog_layout.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

void build_commands_io_layout(QDialog &dialog, QStyle::StandardPixmap icon, const QString &title,
                              const QString &count_text, const QString &description,
                              const QList<QPushButton *> &actions, const QString &cancel_text) {
  dialog.setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  dialog.setWindowTitle(title);

  auto *outer = new QHBoxLayout(&dialog);
  outer->setSpacing(16);
  outer->setContentsMargins(20, 20, 20, 20);
  auto *icon_label = new QLabel(&dialog);
  icon_label->setPixmap(dialog.style()->standardIcon(icon, nullptr, &dialog).pixmap(48, 48));
  outer->addWidget(icon_label, 0, Qt::AlignTop);
  auto *column = new QVBoxLayout;
  column->setSpacing(8);
  // The stretch of 1 gives the column all the extra width, while the icon keeps its own.
  outer->addLayout(column, 1);

  auto *title_label = new QLabel(title, &dialog);
  QFont title_font = dialog.font();
  title_font.setWeight(QFont::Bold);
  // A font set in pixels reports a point size of -1 and keeps its size; one of 9 points becomes
  // 11.
  if (title_font.pointSizeF() > 0) title_font.setPointSizeF(title_font.pointSizeF() + 2);
  title_label->setFont(title_font);
  column->addWidget(title_label);
  column->addWidget(new QLabel(count_text, &dialog));
  auto *description_label = new QLabel(description, &dialog);
  description_label->setWordWrap(true);
  QPalette palette = description_label->palette();
  // Each colour group is darkened from its own colour, so a disabled dialog keeps its distinct
  // text. A factor of 120 divides the brightness by 1.2.
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    palette.setColor(group, QPalette::WindowText,
                     palette.color(group, QPalette::WindowText).darker(120));
  description_label->setPalette(palette);
  column->addWidget(description_label);
  column->addSpacing(12);

  auto *buttons = new QHBoxLayout;
  buttons->setSpacing(8);
  int width = 0;
  // The widest hint must be known before a width is fixed: hints of 90, 120 and 100 make all three
  // buttons 120 wide.
  for (QPushButton *action : actions)
    width = std::max(width, action->sizeHint().width());
  for (QPushButton *action : actions) {
    action->setFixedWidth(width);
    buttons->addWidget(action);
  }
  // Takes up the free space, which pushes Cancel to the right edge.
  buttons->addStretch();
  auto *cancel = new QPushButton(cancel_text, &dialog);
  QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
  buttons->addWidget(cancel);
  column->addLayout(buttons);
}
