/*
 * Shows a command's name above a stack of three pages: the preview text, an "Updating..." note and
 * a hint for when there are no items. The hint takes precedence: show_preview_text and
 * show_updating leave it in place, and set_command with has_items true is what removes it.
 */
#include "configure/pelorin_main_widget.h"

#include "commands/pelorin_command.h"
#include "configure/commands_list_controller.h"
#include "configure/qt_text.h"

#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QVBoxLayout>

// preview_ is the parent of the three pages, so it has to stay declared before them in the class.
PelorinMainWidget::PelorinMainWidget(PelorinController *controller, QWidget *parent)
    : CommandMainWidgetBase(parent), controller_(controller), title_(new QLabel(this)),
      preview_(new QStackedWidget(this)), text_(new QPlainTextEdit(preview_)),
      updating_(new QLabel(tr("Updating..."), preview_)),
      no_items_(new QLabel(tr("<h2><b>No items selected</b></h2><p>Select files or folders in "
                              "<i>Windows File Explorer</i> and choose <b>More Commands</b> in the "
                              "<b>Pelorin</b> submenu.</p>"),
                           preview_)) {
  // A name that contains markup such as "<b>" appears as typed instead of being rendered.
  title_->setTextFormat(Qt::PlainText);
  QFont title_font = title_->font();
  title_font.setBold(true);
  title_->setFont(title_font);
  text_->setReadOnly(true);
  text_->setLineWrapMode(QPlainTextEdit::NoWrap);
  text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  QFont italic = updating_->font();
  italic.setItalic(true);
  updating_->setFont(italic);
  updating_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  no_items_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  no_items_->setWordWrap(true);
  preview_->addWidget(text_);
  preview_->addWidget(updating_);
  preview_->addWidget(no_items_);

  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(title_);
  layout->addWidget(new QLabel(tr("Clipboard Preview"), this));
  layout->addWidget(preview_, 1);
}

void PelorinMainWidget::set_command(const std::shared_ptr<PelorinCommand> &command, bool has_items) {
  title_->setText(command ? CommandsListController::command_display_name(*command) : QString());
  // When there are items, the page changes only if the hint is showing, so a running "Updating..."
  // note stays.
  if (!has_items) preview_->setCurrentWidget(no_items_);
  else if (preview_->currentWidget() == no_items_) preview_->setCurrentWidget(text_);
}

void PelorinMainWidget::refresh_context_menu_section() {}

void PelorinMainWidget::set_editor_visible(bool) {}

void PelorinMainWidget::show_preview_text(const QString &text) {
  // The text is stored even behind the hint, so preview_text() returns it and set_command can
  // reveal it later.
  text_->setPlainText(text);
  if (preview_->currentWidget() != no_items_) preview_->setCurrentWidget(text_);
}

void PelorinMainWidget::show_updating() {
  if (preview_->currentWidget() != no_items_) preview_->setCurrentWidget(updating_);
}

QString PelorinMainWidget::preview_text() const {
  return text_->toPlainText();
}

bool PelorinMainWidget::is_preview_page_shown() const {
  // This is also true while the "Updating..." page shows.
  return preview_->currentWidget() != no_items_;
}
