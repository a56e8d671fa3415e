/*
 * Lists gallery commands by category, with built-in ones after them unless tab 1 is active,
 * previews the chosen one and adds, selects or copies it. Rows carry their data in item roles: an
 * index into commands_ or a built-in type tells what a row is, while the presence and not-offered
 * values steer the delegate's colours. populate builds the rows and fills those values before it
 * chooses a row. Choosing a row hands its command to the preview generator, whose signals fill the
 * preview area and finish a copy that had to wait for text.
 */
#include "configure/gallery/gallery_widget.h"

#include "commands/pelorin_command.h"
#include "configure/app/modal.h"
#include "configure/app/norvales_app.h"
#include "configure/app/qt_text.h"
#include "configure/app/settings_names.h"
#include "configure/editor/builtin_command_info.h"
#include "configure/editor/clipboard_copy.h"
#include "configure/editor/clipboard_preview_container_widget.h"
#include "configure/editor/preview_generator.h"
#include "configure/editor/wait_for_text_dlg.h"
#include "configure/lists/commands_list_controller.h"
#include "configure/widgets/grip_splitter.h"
#include "configure/widgets/item_view_look.h"
#include "core/items_set.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>
#include <exception>

namespace {

QFont scaled_font(QFont font, double factor, bool bold) {
  font.setPointSizeF(font.pointSizeF() * factor);
  if (bold) font.setWeight(QFont::Bold);
  return font;
}

bool is_first_row(const QModelIndex &index) {
  return index.row() == 0 && !index.parent().isValid();
}

bool contains_text(const QString &text, const QString &filter) {
  return text.contains(filter, Qt::CaseInsensitive);
}

// The gallery's rows: the chosen one stays marked while the filter or a
// button has the focus.
class GalleryTree final : public QTreeWidget {
public:
  using QTreeWidget::QTreeWidget;

protected:
  void initViewItemOption(QStyleOptionViewItem *option) const override {
    QTreeWidget::initViewItemOption(option);
    draw_selection_as_focused(*option);
  }
};

} // namespace

// --- Row painting ----------------------------------------------------------------

void GalleryItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                const QModelIndex &index) const {
  QStyleOptionViewItem opt(option);
  initStyleOption(&opt, index);
  painter->save();
  painter->setClipRect(opt.rect);
  const QStyle *style = opt.widget != nullptr ? opt.widget->style() : QApplication::style();
  // A gallery index or a built-in type marks a command row; a row with neither is a heading.
  // sizeHint makes the same test, and the two must agree or text is drawn into a row of the wrong
  // height.
  const bool command_row = index.data(GalleryWidget::gallery_index_role).isValid() ||
                           index.data(GalleryWidget::builtin_type_role).isValid();
  if (command_row) {
    const QString name = opt.text;
    // With the text emptied, the style draws the row's background and selection but no name, which
    // would otherwise lie under the two lines painted below.
    opt.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
    const QRect area =
        style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget).adjusted(16, 0, -4, 0);
    const bool present = index.data(GalleryWidget::presence_role).toInt() != 0;
    const bool not_offered = index.data(GalleryWidget::not_offered_role).toBool();
    QColor name_color;
    int description_alpha = 180;
    // Green marks a command that is already in one of the lists, in a paler tone when it is not
    // offered for the selected items. An absent command takes the plain text colour, or grey when
    // not offered.
    if (!not_offered && !present) {
      name_color = opt.palette.color(QPalette::Text);
      description_alpha = 140;
    } else if (!not_offered) {
      name_color = QColor(60, 140, 60);
    } else if (!present) {
      name_color = QColor(QStringLiteral("#b0b0b0"));
    } else {
      name_color = QColor(100, 175, 110);
    }
    // On the selection's colour the greens and the grey lose their contrast
    // (worst in dark mode): a selected row takes the selection's text colour.
    if (opt.state.testFlag(QStyle::State_Selected))
      name_color = opt.palette.color(opt.state.testFlag(QStyle::State_Active) ? QPalette::Active
                                                                              : QPalette::Inactive,
                                     QPalette::HighlightedText);
    QColor description_color = name_color;
    description_color.setAlpha(description_alpha);

    // One line from that top, cut short with an ellipsis; gives its rect.
    const auto draw_line = [&](const QFont &font, const QColor &color, int top,
                               const QString &text) {
      const QFontMetrics metrics(font);
      const QRect rect(area.left(), top, area.width(), metrics.height());
      painter->setFont(font);
      painter->setPen(color);
      painter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter,
                        metrics.elidedText(text, Qt::ElideRight, rect.width()));
      return rect;
    };
    // QRect::bottom is top + height - 1, so the + 2 below leaves one free pixel between the lines.
    // With 6 pixels above the name, 9 of the 16 that sizeHint adds remain under the description.
    const QRect name_rect =
        draw_line(scaled_font(opt.font, 1.0, true), name_color, area.top() + 6, name);
    const QString description = index.data(GalleryWidget::description_role).toString();
    if (!description.isEmpty())
      draw_line(scaled_font(opt.font, 0.9, false), description_color, name_rect.bottom() + 2,
                description);
    painter->setPen(QPen(opt.palette.color(QPalette::Midlight), 1));
    painter->drawLine(opt.rect.left() + 16, opt.rect.bottom(), opt.rect.right() - 4,
                      opt.rect.bottom());
  } else {
    const int first = is_first_row(index) ? 1 : 0;
    QRect rect = opt.rect;
    // The first heading needs no gap to a group above it, so its text starts 4 pixels down instead
    // of 18. sizeHint takes off the same 14, which leaves 4 spare pixels in both cases: 26 - 18 -
    // 4 and 12 - 4 - 4.
    rect.setTop(rect.top() + 18 - 14 * first);
    rect.adjust(6, 0, -4, -4);
    painter->setFont(scaled_font(opt.font, 1.15, true));
    painter->setPen(opt.palette.color(QPalette::Text));
    painter->drawText(rect, Qt::AlignLeft | Qt::AlignBottom, opt.text);
    painter->setPen(QPen(opt.palette.color(QPalette::Mid), 1));
    const int y = opt.rect.bottom() - 1;
    painter->drawLine(opt.rect.left() + 6, y, opt.rect.right() - 4, y);
  }
  painter->restore();
}

QSize GalleryItemDelegate::sizeHint(const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const {
  const bool command_row = index.data(GalleryWidget::gallery_index_role).isValid() ||
                           index.data(GalleryWidget::builtin_type_role).isValid();
  // The width can be 0 because the header stretches column 0. The height counts two lines even
  // when the description is empty, so command rows stay equally tall.
  if (command_row)
    return {0, QFontMetrics(scaled_font(option.font, 1.0, true)).height() +
                   QFontMetrics(scaled_font(option.font, 0.9, false)).height() + 16};
  return {0, QFontMetrics(scaled_font(option.font, 1.15, true)).height() + 26 -
                 (is_first_row(index) ? 14 : 0)};
}

// --- The page ---------------------------------------------------------------------

GalleryWidget::GalleryWidget(NorvalesApp *window, QWidget *parent)
    : QWidget(parent), window_(window), filter_(new QLineEdit(this)),
      search_action_(new QAction(this)), tree_(new GalleryTree(this)),
      preview_area_(new ClipboardPreviewContainerWidget(this)),
      preview_(new PreviewGenerator(window->selected_items(), this)) {
  // -1 stands for no stored choice. The value is not checked here: populate looks for a row with
  // this index and falls back to the first command.
  selected_index_ = QSettings().value(settings_names::gallery_selected_index, -1).toInt();

  auto *title = new QLabel(tr("Command Gallery"), this);
  QFont font = title->font();
  font.setWeight(QFont::Bold);
  font.setPointSizeF(font.pointSizeF() + 2);
  title->setFont(font);
  auto *title_row = new QHBoxLayout;
  title_row->setContentsMargins(0, 0, 0, 0);
  title_row->addStretch();
  title_row->addWidget(title);
  title_row->addStretch();

  filter_->setPlaceholderText(tr("Filter commands..."));
  filter_->setClearButtonEnabled(true);
  filter_->setMinimumHeight(filter_->sizeHint().height() + 8);
  filter_->addAction(search_action_, QLineEdit::LeadingPosition);
  update_search_icon();
  connect(filter_, &QLineEdit::textChanged, this, &GalleryWidget::filter_changed);

  tree_->setColumnCount(2);
  tree_->setHeaderHidden(true);
  tree_->setIndentation(0);
  tree_->setRootIsDecorated(false);
  tree_->setItemDelegateForColumn(0, new GalleryItemDelegate(tree_));
  tree_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  tree_->verticalScrollBar()->setSingleStep(20);
  // Left on, this would stretch the button column and override its fixed width; column 0 takes the
  // free space instead.
  tree_->header()->setStretchLastSection(false);
  tree_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  tree_->header()->setSectionResizeMode(1, QHeaderView::Fixed);
  // A temporary button measures the translated label under the current style, so the column fits
  // it in other languages too.
  tree_->setColumnWidth(1, QPushButton(tr("Add to List")).sizeHint().width() + 8);
  // Connected before rows exist, so the setCurrentItem call in populate already brings up the
  // row's button and its preview.
  connect(tree_, &QTreeWidget::currentItemChanged, this, &GalleryWidget::tree_item_selected);

  auto *upper = new QWidget(this);
  auto *upper_layout = new QVBoxLayout(upper);
  upper_layout->setContentsMargins(0, 0, 0, 0);
  auto *filter_row = new QHBoxLayout;
  filter_row->setContentsMargins(6, 4, 6, 4);
  filter_row->addWidget(filter_);
  upper_layout->addLayout(filter_row);
  upper_layout->addWidget(tree_);

  auto *splitter = new GripSplitter(Qt::Vertical, this);
  splitter->addWidget(upper);
  splitter->addWidget(preview_area_);
  splitter->setStretchFactor(0, 3);
  splitter->setStretchFactor(1, 2);

  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(title_row);
  layout->addWidget(splitter, 1);

  connect(preview_, &PreviewGenerator::text_updating, this,
          &GalleryWidget::on_preview_text_updating);
  connect(preview_, &PreviewGenerator::text_ready, this, &GalleryWidget::on_preview_text_ready);
  preview_area_->show_preview_page(window->selected_items() &&
                                   !window->selected_items()->selected().empty());
}

void GalleryWidget::update_search_icon() {
  const qreal ratio = filter_->devicePixelRatioF();
  // The pixmap is sized in device pixels while the drawing below keeps to a 16 by 16 logical
  // square: a ratio of 1.5 gives 24 pixels a side.
  const int side = static_cast<int>(std::lround(16 * ratio));
  QPixmap pixmap(side, side);
  pixmap.setDevicePixelRatio(ratio);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  QPen pen(palette().color(QPalette::PlaceholderText), 1.4);
  pen.setCapStyle(Qt::RoundCap);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  painter.drawEllipse(QPointF(6.5, 6.5), 4, 4);
  painter.drawLine(QPointF(9.5, 9.5), QPointF(13.5, 13.5));
  // The painter has to let go of the pixmap before the icon takes it.
  painter.end();
  search_action_->setIcon(QIcon(pixmap));
}

void GalleryWidget::changeEvent(QEvent *event) {
  // The icon has the palette's colour painted in, so it does not follow a theme change by itself.
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
    update_search_icon();
  QWidget::changeEvent(event);
}

bool GalleryWidget::reload() {
  // Loaded into a local first: if load_gallery throws, commands_ and the rows stay as they were
  // and the caller gets false.
  std::vector<GalleryCommand> loaded;
  try {
    load_gallery(loaded);
  } catch (const std::exception &) {
    return false;
  }
  set_gallery(std::move(loaded));
  return true;
}

void GalleryWidget::set_gallery(std::vector<GalleryCommand> commands) {
  commands_ = std::move(commands);
  populate();
}

bool GalleryWidget::is_command_row(const QTreeWidgetItem *item) {
  return item != nullptr && (item->data(0, gallery_index_role).isValid() || is_builtin_row(item));
}

bool GalleryWidget::is_builtin_row(const QTreeWidgetItem *item) {
  return item != nullptr && item->data(0, builtin_type_role).isValid();
}

// Null for no item, a heading, a built-in row or an index out of range. The pointer goes into
// commands_, so it must not be kept across set_gallery.
const GalleryCommand *GalleryWidget::gallery_command_of(const QTreeWidgetItem *item) const {
  if (item == nullptr || !item->data(0, gallery_index_role).isValid()) return nullptr;
  const int index = item->data(0, gallery_index_role).toInt();
  if (index < 0 || index >= static_cast<int>(commands_.size())) return nullptr;
  return &commands_[static_cast<std::size_t>(index)];
}

void GalleryWidget::populate() {
  tree_->clear();
  auto add_heading = [this](const QString &text) {
    auto *heading = new QTreeWidgetItem(tree_, QStringList(text));
    heading->setFlags(heading->flags() & ~Qt::ItemIsSelectable);
    heading->setFirstColumnSpanned(true);
  };
  QStringList categories;
  for (std::size_t i = 0; i < commands_.size(); ++i) {
    const GalleryCommand &entry = commands_[i];
    const QString category = to_qstring(entry.category);
    // Headings appear at a category's first command, so commands are expected to come grouped.
    // With categories A, B, A the third command gets no new heading and lands under B.
    if (!categories.contains(category)) {
      categories << category;
      add_heading(category);
    }
    auto *row = new QTreeWidgetItem(tree_, QStringList(to_qstring(entry.command->name())));
    // The row stores a position in commands_, not a pointer. The same number is saved as the
    // remembered choice, so it refers to another command if the gallery's order changes.
    row->setData(0, gallery_index_role, static_cast<int>(i));
    row->setData(0, description_role, to_qstring(entry.description));
  }
  if (window_->active_tab() != 1) {
    const auto builtins = BuiltinCommandInfo::listed_commands();
    if (!builtins.empty()) add_heading(tr("File Actions"));
    for (const BuiltinCommandInfo &info : builtins) {
      auto *row = new QTreeWidgetItem(tree_, QStringList(info.name));
      row->setData(0, builtin_type_role, info.type);
      row->setData(0, description_role, info.description);
    }
  }
  // Both must run before setCurrentItem below, because set_item_button reads the presence to
  // choose between adding and selecting.
  update_presence();
  refresh();

  QTreeWidgetItem *chosen = nullptr;
  QTreeWidgetItem *first_command = nullptr;
  for (int i = 0; i < tree_->topLevelItemCount(); ++i) {
    QTreeWidgetItem *item = tree_->topLevelItem(i);
    if (!is_command_row(item)) continue;
    if (first_command == nullptr) first_command = item;
    // Built-in rows have no gallery index, so they cannot match the remembered choice; they can
    // still be chosen as the first command of an otherwise empty list.
    if (selected_index_ >= 0 && item->data(0, gallery_index_role).isValid() &&
        item->data(0, gallery_index_role).toInt() == selected_index_) {
      chosen = item;
      break;
    }
  }
  if (chosen == nullptr) chosen = first_command;
  if (chosen == nullptr) return;
  tree_->setCurrentItem(chosen);
  // Runs once control is back in the event loop, when the rows can be laid out and measured. It
  // keeps the row's number rather than its pointer, since another populate would delete the item,
  // and looks it up again.
  QTimer::singleShot(0, this, [this, chosen_index = tree_->indexOfTopLevelItem(chosen)] {
    QTreeWidgetItem *item = tree_->topLevelItem(chosen_index);
    if (item == nullptr) return;
    const QRect rect = tree_->visualItemRect(item);
    if (tree_->viewport()->rect().contains(rect)) return;
    tree_->scrollToItem(item, QAbstractItemView::PositionAtBottom);
    // Scrolls on by the height of the next row, so the chosen one does not sit at the very edge
    // and the list visibly goes on.
    if (QTreeWidgetItem *next = tree_->topLevelItem(chosen_index + 1))
      tree_->verticalScrollBar()->setValue(tree_->verticalScrollBar()->value() +
                                           tree_->visualItemRect(next).height());
  });
}

// Returns 1 for the menu list, 2 for the library and 0 for neither, with the position in row, or
// -1 if not found. The menu list is searched first, so it wins when both hold an equal command.
// row may be null.
int GalleryWidget::list_holding_equal_command(const PelorinCommand &command, int *row) const {
  const CommandsListController *lists[] = {window_->menu_controller(),
                                           window_->library_controller()};
  for (int list = 0; list < 2; ++list) {
    const CommandsList &commands = lists[list]->commands();
    for (std::size_t i = 0; i < commands.size(); ++i) {
      const auto *stored = dynamic_cast<const PelorinCommand *>(commands[i].get());
      if (stored == nullptr) continue;
      // Names never count: the clone takes the entry's names.
      PelorinCommand clone(command);
      clone.set_name(stored->name());
      clone.set_name1(stored->name1());
      if (!stored->equals(clone)) continue;
      if (row != nullptr) *row = static_cast<int>(i);
      return list + 1;
    }
  }
  if (row != nullptr) *row = -1;
  return 0;
}

int GalleryWidget::builtin_presence(int type, int *row) const {
  const CommandsListController *lists[] = {window_->menu_controller(),
                                           window_->library_controller()};
  for (int list = 0; list < 2; ++list) {
    const CommandsList &commands = lists[list]->commands();
    for (std::size_t i = 0; i < commands.size(); ++i) {
      // Built-in commands are matched by type alone, so a renamed one still counts as present. The
      // return codes are those of list_holding_equal_command.
      if (commands[i]->command_type() != type) continue;
      if (row != nullptr) *row = static_cast<int>(i);
      return list + 1;
    }
  }
  if (row != nullptr) *row = -1;
  return 0;
}

void GalleryWidget::update_presence() {
  for (int i = 0; i < tree_->topLevelItemCount(); ++i) {
    QTreeWidgetItem *item = tree_->topLevelItem(i);
    if (is_builtin_row(item))
      item->setData(0, presence_role,
                    builtin_presence(item->data(0, builtin_type_role).toInt(), nullptr));
    else if (const GalleryCommand *entry = gallery_command_of(item))
      item->setData(0, presence_role, list_holding_equal_command(*entry->command));
  }
  // The current row's button was made for the old presence, so it is built again with the right
  // label and handler.
  if (is_command_row(tree_->currentItem())) set_item_button(tree_->currentItem());
}

void GalleryWidget::refresh() {
  const std::shared_ptr<NVItemsSet> &items = window_->selected_items();
  const bool present = items && !items->selected().empty();
  for (int i = 0; i < tree_->topLevelItemCount(); ++i) {
    QTreeWidgetItem *item = tree_->topLevelItem(i);
    // Stays false when no items are selected, and is still written to command rows, so marks from
    // an earlier selection are cleared.
    bool not_offered = false;
    if (present && is_builtin_row(item))
      not_offered =
          !BuiltinCommandInfo::is_shown_for(item->data(0, builtin_type_role).toInt(), *items);
    else if (const GalleryCommand *entry = present ? gallery_command_of(item) : nullptr)
      not_offered = !entry->command->should_show(*items);
    else if (!is_command_row(item))
      continue;
    item->setData(0, not_offered_role, not_offered);
  }
}

void GalleryWidget::set_item_button(QTreeWidgetItem *item) {
  const int presence = item->data(0, presence_role).toInt();
  auto *button = new QPushButton(presence == 0 ? tr("Add to List") : tr("Select"));
  if (presence == 0) {
    connect(button, &QPushButton::clicked, this, &GalleryWidget::add_to_list_btn_pressed);
  } else {
    button->setToolTip(presence == 1 ? tr("Select this command in the Context Menu Commands list")
                                     : tr("Select this command in the Commands Library list"));
    connect(button, &QPushButton::clicked, this, &GalleryWidget::select_existing_btn_pressed);
  }
  // The tree takes ownership of the button, and a button set on this cell earlier is replaced.
  tree_->setItemWidget(item, 1, button);
}

void GalleryWidget::tree_item_selected(QTreeWidgetItem *current, QTreeWidgetItem *previous) {
  // The current item can also be null, for which is_command_row gives false.
  if (!is_command_row(current)) return;
  // Built-in rows are not remembered: after choosing one, the stored index still names the last
  // gallery command.
  if (current->data(0, gallery_index_role).isValid()) {
    selected_index_ = current->data(0, gallery_index_role).toInt();
    QSettings().setValue(settings_names::gallery_selected_index, selected_index_);
  }
  if (previous != nullptr && previous != current) tree_->removeItemWidget(previous, 1);
  set_item_button(current);
  const GalleryCommand *entry = gallery_command_of(current);
  // A built-in row has no gallery entry, so the generator gets a null command.
  preview_->set_command(entry != nullptr ? entry->command : nullptr);
}

void GalleryWidget::add_to_list_btn_pressed() {
  QTreeWidgetItem *item = tree_->currentItem();
  if (item == nullptr) return;
  if (is_builtin_row(item)) {
    const BuiltinCommandInfo info =
        BuiltinCommandInfo::for_type(item->data(0, builtin_type_role).toInt());
    auto command = std::make_shared<NVCommandBuiltin>(
        static_cast<NVCommandBase::CommandType>(info.type), to_u16string(info.name));
    command->set_name1(to_u16string(info.singular_name));
    Q_EMIT add_command_requested(std::move(command));
    // Comes after the signal, so that a command the receiver has added by now turns the row's
    // button into "Select".
    update_presence();
    return;
  }
  const GalleryCommand *entry = gallery_command_of(item);
  if (entry == nullptr) return;
  // The list gets a copy of its own, apart from the gallery's command. It is taken before the
  // message box runs its event loop, so the add below does not depend on entry, which points into
  // commands_.
  std::shared_ptr<NVCommandBase> clone = entry->command->clone();
  int row = -1;
  // The presence shown in the row may be older than the lists, so they are searched again before
  // adding.
  if (const int list = list_holding_equal_command(*entry->command, &row)) {
    const CommandsListController *holder =
        list == 1 ? window_->menu_controller() : window_->library_controller();
    const std::u16string &stored_name = holder->commands().at(row)->name();
    QString message = tr("This command is already present in <i>%1</i>")
                          .arg(list == 1 ? tr("Context Menu Commands") : tr("Commands Library"));
    // The stored name is given when it differs, since the user could not find the command under
    // the gallery's name. It is escaped because the message contains markup and a name may hold
    // characters such as <.
    if (stored_name != entry->command->name())
      message += tr(", as '<i>%1</i>'").arg(to_qstring(stored_name).toHtmlEscaped());
    message += QStringLiteral(".");
    QMessageBox box(QMessageBox::Information, QCoreApplication::applicationName(), message,
                    QMessageBox::Cancel, this);
    box.addButton(tr("Add Anyway"), QMessageBox::AcceptRole);
    // Closing the box counts as Cancel as well; adding goes on after "Add Anyway".
    if (modal::exec(box) == QMessageBox::Cancel || box.clickedButton() == nullptr ||
        box.clickedButton() == box.button(QMessageBox::Cancel))
      return;
  }
  Q_EMIT add_command_requested(std::move(clone));
  update_presence();
}

void GalleryWidget::select_existing_btn_pressed() {
  QTreeWidgetItem *item = tree_->currentItem();
  int row = -1;
  int list = 0;
  // Searched anew instead of reading the presence role, because the position is needed too and the
  // lists may have changed since the row was marked.
  if (is_builtin_row(item))
    list = builtin_presence(item->data(0, builtin_type_role).toInt(), &row);
  else if (const GalleryCommand *entry = gallery_command_of(item))
    list = list_holding_equal_command(*entry->command, &row);
  // The lists are numbered from 1 here and from 0 in the signal: a library match, 2, goes out as
  // 1. Nothing is sent if the command has gone from both lists.
  if (list != 0) Q_EMIT select_existing_command_requested(list - 1, row);
}

void GalleryWidget::filter_changed(const QString &text) {
  const QString filter = text.trimmed();
  QTreeWidgetItem *heading = nullptr;
  bool heading_matches = false;
  bool any_visible = false;
  // Whether a heading stays is known after its rows have been tested, so it is settled when the
  // next heading comes up. It stays if its own text or one of its rows matches.
  auto close_heading = [&] {
    if (heading != nullptr)
      heading->setHidden(!filter.isEmpty() && !heading_matches && !any_visible);
  };
  for (int i = 0; i < tree_->topLevelItemCount(); ++i) {
    QTreeWidgetItem *item = tree_->topLevelItem(i);
    if (!is_command_row(item)) {
      close_heading();
      heading = item;
      heading_matches = contains_text(item->text(0), filter);
      any_visible = false;
      continue;
    }
    // A matching heading keeps its whole group: if the filter is found in the category's name, its
    // commands show even when their own texts do not contain it.
    const bool shown = filter.isEmpty() || heading_matches ||
                       contains_text(item->text(0), filter) ||
                       contains_text(item->data(0, description_role).toString(), filter);
    item->setHidden(!shown);
    any_visible = any_visible || shown;
  }
  // The last heading has no other heading after it to settle it.
  close_heading();
}

void GalleryWidget::pause_preview() {
  preview_->pause();
}

void GalleryWidget::resume_preview() {
  // The pause is lifted first, so the new run is not requested while the generator is still marked
  // as paused.
  preview_->clear_paused();
  preview_->regenerate();
}

void GalleryWidget::resume_preview_if_paused() {
  if (preview_->is_paused()) resume_preview();
}

void GalleryWidget::regenerate_preview() {
  preview_->regenerate();
}

void GalleryWidget::set_items(std::shared_ptr<NVItemsSet> items) {
  preview_->set_items(std::move(items));
  // The page is chosen by the window's selection, not by the items passed in, so the window must
  // hold its new selection before this call.
  preview_area_->show_preview_page(window_->selected_items() &&
                                   !window_->selected_items()->selected().empty());
}

bool GalleryWidget::has_command_selected() const {
  return is_command_row(tree_->currentItem());
}

void GalleryWidget::on_preview_text_updating() {
  preview_area_->show_updating();
}

void GalleryWidget::on_preview_text_ready(const QString &text) {
  const QString &error = preview_->error();
  // A failed run shows its error in place of the text.
  preview_area_->set_preview_text(error.isEmpty() ? text : text_not_generated(error));
  // Without a wait dialog this was an ordinary preview update, and no copy is pending.
  if (wait_dialog_ == nullptr) return;
  // The copy goes on past the wait dialog, so its hold ends only with it.
  const modal::Hold copy = std::move(copy_hold_);
  // accept emits finished, which runs waiting_for_text_dlg_finished and sets wait_dialog_ to null.
  // The hold was moved out above because that handler releases copy_hold_.
  wait_dialog_->accept();
  if (!error.isEmpty()) {
    warn_text_not_generated(window_, error);
    return;
  }
  // The window is accepted after a successful copy; on an error above, or a failed copy, it stays
  // open.
  if (copy_preview_text()) window_->save_state_and_accept();
}

void GalleryWidget::waiting_for_text_dlg_finished() {
  // Deleted later because this runs inside the dialog's own finished signal.
  if (wait_dialog_ != nullptr) wait_dialog_->deleteLater();
  wait_dialog_ = nullptr;
  // Cancelled: no copy follows (an accepted wait took the hold already).
  copy_hold_.release();
}

// True means nothing is left to do. False means the copy failed, no command is chosen, or the text
// is still being made; in the last case on_preview_text_ready completes the copy and accepts the
// window.
bool GalleryWidget::copy_selected_command() {
  // A request from File Explorer waits until the copy is done or given up,
  // as it would select another row or leave the gallery halfway through.
  modal::Hold copy = modal::Hold::start();
  QTreeWidgetItem *item = tree_->currentItem();
  // A built-in command has no preview text to copy, so it counts as done and the clipboard is left
  // alone.
  if (is_builtin_row(item)) return true;
  if (gallery_command_of(item) == nullptr) return false;
  if (!preview_->is_generating()) {
    // A failed run left no text: closing now would look like a copy.
    if (!preview_->error().isEmpty()) {
      warn_text_not_generated(window_, preview_->error());
      return false;
    }
    return copy_preview_text();
  }
  wait_dialog_ = new WaitForTextDlg(this);
  connect(wait_dialog_, &QDialog::finished, this, &GalleryWidget::waiting_for_text_dlg_finished);
  // The local hold would end when this method returns, while the wait is still on; moved into the
  // member, it lasts until the text is ready or the wait is cancelled.
  copy_hold_ = std::move(copy);
  modal::open(*wait_dialog_);
  return false;
}

bool GalleryWidget::copy_preview_text() {
  // A run that gave empty text counts as success but leaves the clipboard as it was.
  if (preview_->text().isEmpty()) return true;
  return copy_text_to_clipboard(window_, to_u16string(preview_->text()));
}
