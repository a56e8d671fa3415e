/*
 * Shows the gallery's commands in a plain list with a text preview of the current one. reload()
 * fills commands_ and the list in the same order, so a row number indexes both. A row change hands
 * that command to the preview generator, whose text_ready signal fills the text box. An OK copy
 * asked for while the text is still being generated only sets copy_waiting_; the next text_ready
 * then does the copy and calls the window's save_state_and_accept().
 */
#include "configure/gallery_widget.h"

#include "commands/pelorin_command.h"
#include "configure/clipboard_copy.h"
#include "configure/norvales_app.h"
#include "configure/preview_generator.h"
#include "configure/qt_text.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

GalleryWidget::GalleryWidget(NorvalesApp *window, QWidget *parent)
    : QWidget(parent), window_(window), list_(new QListWidget(this)),
      add_button_(new QPushButton(tr("Add to List"), this)), preview_text_(new QPlainTextEdit(this)),
      preview_(new PreviewGenerator(window->selected_items(), this)) {
  auto *title = new QLabel(tr("Command Gallery"), this);
  QFont font = title->font();
  font.setBold(true);
  font.setPointSizeF(font.pointSizeF() + 2);
  title->setFont(font);
  title->setAlignment(Qt::AlignCenter);
  preview_text_->setReadOnly(true);
  preview_text_->setLineWrapMode(QPlainTextEdit::NoWrap);
  preview_text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

  auto *buttons = new QHBoxLayout();
  buttons->addStretch(1);
  buttons->addWidget(add_button_);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(title);
  layout->addWidget(list_, 3);
  layout->addLayout(buttons);
  layout->addWidget(preview_text_, 2);

  connect(list_, &QListWidget::currentRowChanged, this, &GalleryWidget::current_row_changed);
  connect(add_button_, &QPushButton::clicked, this, &GalleryWidget::add_to_list_btn_pressed);
  connect(preview_, &PreviewGenerator::text_ready, this, [this](const QString &text) {
    preview_text_->setPlainText(text);
    if (!copy_waiting_) return;
    // Cleared before the copy, so later texts, such as those after a row change, only refresh the
    // preview.
    copy_waiting_ = false;
    copy_text_to_clipboard(window_, to_u16string(text));
    window_->save_state_and_accept();
  });
  // The list has no rows until reload() runs; current_row_changed() enables the button from then
  // on.
  add_button_->setEnabled(false);
}

bool GalleryWidget::reload() {
  std::vector<GalleryCommand> loaded;
  try {
    // Loading into a local vector leaves commands_ and the list untouched when this throws.
    load_gallery(loaded);
  } catch (const std::exception &) {
    return false;
  }
  // Replaced before the list is refilled, because setCurrentRow() below triggers
  // current_row_changed(), which indexes commands_.
  commands_ = std::move(loaded);
  list_->clear();
  for (const GalleryCommand &entry : commands_)
    list_->addItem(to_qstring(entry.command->name()));
  if (!commands_.empty()) list_->setCurrentRow(0);
  return true;
}

void GalleryWidget::refresh() {}

void GalleryWidget::pause_preview() {
  preview_->pause();
}

void GalleryWidget::resume_preview() {
  preview_->clear_paused();
  preview_->regenerate();
}

void GalleryWidget::resume_preview_if_paused() {
  if (preview_->is_paused()) resume_preview();
}

void GalleryWidget::set_items(std::shared_ptr<NVItemsSet> items) {
  preview_->set_items(std::move(items));
}

bool GalleryWidget::has_command_selected() const {
  const int row = list_->currentRow();
  return row >= 0 && row < static_cast<int>(commands_.size());
}

bool GalleryWidget::copy_selected_command() {
  // With no row selected there is no text to wait for, so this counts as done.
  if (!has_command_selected()) return true;
  if (preview_->is_generating()) {
    copy_waiting_ = true;
    return false;
  }
  return copy_text_to_clipboard(window_, to_u16string(preview_->text()));
}

void GalleryWidget::current_row_changed(int row) {
  add_button_->setEnabled(has_command_selected());
  if (row < 0 || row >= static_cast<int>(commands_.size())) {
    // Qt reports row -1 when the list loses its current row, for instance on clear().
    preview_->set_command(nullptr);
    return;
  }
  preview_->set_command(commands_[static_cast<std::size_t>(row)].command);
}

void GalleryWidget::add_to_list_btn_pressed() {
  if (!has_command_selected()) return;
  // The receiver gets a clone, so changing it there leaves the gallery's own entry alone.
  Q_EMIT add_command_requested(commands_[static_cast<std::size_t>(list_->currentRow())].command->clone());
}
