/*
 * Two levels of switching decide what is seen: the container turns between the preview and the
 * instructions for selecting items, and the preview turns between a read-only text view and an
 * "Updating..." page. Text handed to the container goes on to the preview, which fills its edit
 * and then turns to the text page. The two levels are independent: new text does not bring the
 * preview forward while the instructions are shown, as show_preview_page does that.
 */
#include "configure/clipboard_preview_container_widget.h"

#include "configure/header_label.h"
#include "configure/palette.h"

#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStackedLayout>
#include <QVBoxLayout>

// pages_ starts without a parent and is taken over when it is added to the outer layout. The page
// numbers come from addWidget, here 0 for the text and 1 for "Updating...".
ClipboardPreviewWidget::ClipboardPreviewWidget(QWidget *parent)
    : QWidget(parent), pages_(new QStackedLayout) {
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(new HeaderLabel(tr("Clipboard Preview"), this));
  layout->addLayout(pages_);

  text_edit_ = new QPlainTextEdit(this);
  text_edit_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  text_edit_->setLineWrapMode(QPlainTextEdit::NoWrap);
  text_edit_->setReadOnly(true);
  text_edit_->setTabStopDistance(30);
  text_edit_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  apply_background_colour();
  text_page_ = pages_->addWidget(text_edit_);

  auto *updating = new QWidget(this);
  auto *updating_layout = new QVBoxLayout(updating);
  auto *label = new QLabel(tr("Updating..."), updating);
  QFont italic = label->font();
  italic.setItalic(true);
  label->setFont(italic);
  updating_layout->addWidget(label);
  updating_layout->addStretch();
  updating_page_ = pages_->addWidget(updating);
}

void ClipboardPreviewWidget::set_text(const QString &text) {
  text_edit_->setPlainText(text);
  pages_->setCurrentIndex(text_page_);
}

// The old text stays in the edit, so text() still returns it until set_text replaces it.
void ClipboardPreviewWidget::show_updating() {
  pages_->setCurrentIndex(updating_page_);
}

bool ClipboardPreviewWidget::is_updating_shown() const {
  return pages_->currentIndex() == updating_page_;
}

void ClipboardPreviewWidget::apply_background_colour() {
  text_edit_->setStyleSheet(QStringLiteral("QPlainTextEdit { background-color: %1; }")
                                .arg(preview_background_color().name()));
}

void ClipboardPreviewWidget::changeEvent(QEvent *event) {
  // The colour is fixed by name in the style sheet, so a new palette needs a new sheet. The null
  // test covers an event that comes before the constructor has made the edit.
  if (is_palette_change(event) && text_edit_ != nullptr) apply_background_colour();
  QWidget::changeEvent(event);
}

NoPathsInfoWidget::NoPathsInfoWidget(QWidget *parent) : QWidget(parent), label_(new QLabel(this)) {
  label_->setTextFormat(Qt::RichText);
  // One arg call fills the six places in a single pass, so a place mark inside a translation is
  // not filled by a later text.
  label_->setText(
      QStringLiteral("<h2><b>%1</b></h2><p>%2</p><ul><li style='line-height: 150%;'>%3</li>"
                     "<li style='line-height: 150%;'>%4</li><li style='line-height: 150%;'>%5</li>"
                     "<li style='line-height: 150%;'>%6</li></ul>")
          .arg(tr("No items selected"), tr("To select items:"),
               tr("Open <i>Windows File Explorer</i> (you can use the shortcut <b>Win+E</b>)"),
               tr("Select one or more files or folders"),
               tr("Right click on any selected item to open the context menu"),
               tr("In the <b>Pelorin</b> submenu, select the <b>More Commands</b> command")));
  auto *row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  row->addWidget(label_);
  row->addStretch();
  auto *column = new QVBoxLayout(this);
  column->addLayout(row);
  column->addStretch();
}

ClipboardPreviewContainerWidget::ClipboardPreviewContainerWidget(QWidget *parent)
    : QStackedWidget(parent), preview_(new ClipboardPreviewWidget(this)),
      no_paths_(new NoPathsInfoWidget(this)) {
  addWidget(preview_);
  addWidget(no_paths_);
  setCurrentWidget(preview_);
}

void ClipboardPreviewContainerWidget::set_preview_text(const QString &text) {
  preview_->set_text(text);
}

void ClipboardPreviewContainerWidget::show_updating() {
  preview_->show_updating();
}

void ClipboardPreviewContainerWidget::show_preview_page(bool has_items) {
  // The two page classes are siblings, so the conditional needs one side cast to their common
  // base.
  setCurrentWidget(has_items ? static_cast<QWidget *>(preview_) : no_paths_);
}

QString ClipboardPreviewContainerWidget::text() const {
  return preview_->text_edit()->toPlainText();
}
