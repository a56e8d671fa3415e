#include "configure/lists/commands_table_view.h"

#include "configure/widgets/item_view_look.h"

#include <QAbstractItemDelegate>
#include <QContextMenuEvent>
#include <QEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QToolTip>

namespace {

// The row header as Qt makes it, but measured once: the model gives no header
// data, so every section's size from its contents is the same. Qt measures up
// to 200 sections whenever the header's size hint is invalid (a resize, a model
// change), each through the style sheet, the font database and, until the
// window is active, a call to the platform asking whether it is.
class UniformRowHeader : public QHeaderView {
public:
  explicit UniformRowHeader(QWidget *parent) : QHeaderView(Qt::Vertical, parent) {
    setSectionsClickable(true);
    setHighlightSections(true);
  }

protected:
  QSize sectionSizeFromContents(int logicalIndex) const override {
    if (!section_size_.isValid())
      section_size_ = QHeaderView::sectionSizeFromContents(logicalIndex);
    return section_size_;
  }

  // Where Qt drops its own measure: a change of font or style reaches the
  // viewport last.
  bool viewportEvent(QEvent *event) override {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
      section_size_ = QSize();
    return QHeaderView::viewportEvent(event);
  }

private:
  mutable QSize section_size_;
};

} // namespace

CommandsTableView::CommandsTableView(QWidget *parent) : QTableView(parent) {
  setVerticalHeader(new UniformRowHeader(this));
}

void CommandsTableView::set_current_row_alone(const QModelIndex &index) {
  setting_row_alone_ = true;
  // Through the view's own path, which also makes the row the anchor of a
  // later Shift+click.
  setCurrentIndex(index);
  setting_row_alone_ = false;
}

QItemSelectionModel::SelectionFlags CommandsTableView::selectionCommand(const QModelIndex &index,
                                                                        const QEvent *event) const {
  if (setting_row_alone_) return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
  return QTableView::selectionCommand(index, event);
}

void CommandsTableView::keyPressEvent(QKeyEvent *event) {
  if (event->key() == Qt::Key_Delete) {
    Q_EMIT delete_selected();
    return;
  }
  QTableView::keyPressEvent(event);
}

void CommandsTableView::contextMenuEvent(QContextMenuEvent *event) {
  Q_EMIT show_context_menu(event->globalPos(), rowAt(event->pos().y()));
}

bool CommandsTableView::viewportEvent(QEvent *event) {
  if (event->type() != QEvent::ToolTip) return QTableView::viewportEvent(event);
  const auto *help = static_cast<QHelpEvent *>(event);
  const QModelIndex index = indexAt(help->pos());
  const QString text = index.data(Qt::DisplayRole).toString();
  if (text.isEmpty() || !is_elided(index)) return QTableView::viewportEvent(event);
  // Rich text, so that a name that looks like markup shows as typed; the
  // cell's own tip (the command's type) follows on a line of its own.
  QString tip = QStringLiteral("<qt>") + text.toHtmlEscaped();
  const QString own = index.data(Qt::ToolTipRole).toString();
  if (!own.isEmpty()) tip += QStringLiteral("<br>") + own.toHtmlEscaped();
  QToolTip::showText(help->globalPos(), tip, viewport(), visualRect(index));
  return true;
}

bool CommandsTableView::is_elided(const QModelIndex &index) const {
  QAbstractItemDelegate *delegate = itemDelegateForIndex(index);
  if (delegate == nullptr) return false;
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  option.rect = visualRect(index);
  return delegate->sizeHint(option, index).width() > option.rect.width();
}

void CommandsTableView::initViewItemOption(QStyleOptionViewItem *option) const {
  QTableView::initViewItemOption(option);
  draw_selection_as_focused(*option);
}
