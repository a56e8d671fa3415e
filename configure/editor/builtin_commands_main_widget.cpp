/*
 * Lays out a fixed title above a description that starts as a hint and is replaced whenever
 * show_description gets a command. The texts come from the built-in command table by the command's
 * type.
 */
#include "configure/editor/builtin_commands_main_widget.h"

#include "commands/nv_command_base.h"
#include "configure/editor/builtin_command_info.h"

#include <QLabel>
#include <QVBoxLayout>

BuiltinCommandsMainWidget::BuiltinCommandsMainWidget(QWidget *parent)
    : CommandMainWidgetBase(parent),
      header_(new QLabel(
          QStringLiteral("<h2>") + tr("File Action Command") + QStringLiteral("</h2>"), this)),
      description_(new QLabel(tr("Select a command to see its description."), this)) {
  header_->setStyleSheet(QStringLiteral("color:#888;background-color:#ccc"));
  header_->setMargin(4);
  description_->setWordWrap(true);
  description_->setAlignment(Qt::AlignTop);
  description_->setMargin(10);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(header_);
  layout->addWidget(description_);
  // The stretch takes the spare height, keeping both labels at the top.
  layout->addStretch(1);
}

// The parts are joined as HTML, since the table's descriptions may hold tags such as <i>. An
// unknown type shows the table's "Invalid" entry.
void BuiltinCommandsMainWidget::show_description(const NVCommandBase &command) {
  const BuiltinCommandInfo info = BuiltinCommandInfo::for_type(command.command_type());
  QString text = QStringLiteral("<h3>") + info.name + QStringLiteral("</h3><p>") +
                 info.description + QStringLiteral("</p>");
  // Commands that are always offered have no condition text, and get no empty paragraph.
  if (!info.show_condition_text.isEmpty())
    text += QStringLiteral("<p><i>") + info.show_condition_text + QStringLiteral("</i></p>");
  description_->setText(text);
}
