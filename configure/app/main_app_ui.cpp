/*
 * Builds the two-sided splitter and connects its buttons and lists to the window, which does the
 * work on the commands; what is decided here is which page, buttons and tab are showing. The stack
 * on the right starts with the no-commands page and the gallery, and editor pages are appended
 * later, so the active controller's page index selects its editor. The button row is hidden while
 * the gallery shows, and update_pages and close_gallery bring it back. Editor settings are
 * restored in a call of their own, once the pages have been added.
 */
#include "configure/app/main_app_ui.h"

#include "configure/app/norvales_app.h"
#include "configure/app/settings_names.h"
#include "configure/editor/command_controller_base.h"
#include "configure/editor/command_main_widget_base.h"
#include "configure/gallery/gallery_widget.h"
#include "configure/lists/commands_list_controller.h"
#include "configure/lists/commands_list_widget.h"
#include "configure/lists/commands_table_view.h"
#include "configure/lists/no_commands_widget.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSettings>
#include <QStackedLayout>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// QTabWidget's own minimum leaves room for the first tab only: at the first
// start (600 pixels wide) the second title was cut. Measured at each layout,
// so a change of font or style is followed.
class WholeTitlesTabWidget : public QTabWidget {
public:
  using QTabWidget::QTabWidget;
  // Only the width is raised, to the larger of the two hints: a base minimum of 180 with titles
  // that need 310 gives 310, and the height stays as it was.
  QSize minimumSizeHint() const override {
    QSize size = QTabWidget::minimumSizeHint();
    size.setWidth(std::max(size.width(), tabBar()->sizeHint().width()));
    return size;
  }
};

} // namespace

// The window's two list controllers must exist by now, since the lists receive them here. Widgets
// are created with parents, so Qt deletes them together with the splitter.
MainAppUi::MainAppUi(NorvalesApp *window, QWidget *parent)
    : GripSplitter(Qt::Horizontal, parent), window_(window) {
  auto *left = new QWidget(this);
  tabs_ = new WholeTitlesTabWidget(left);
  tabs_->setDocumentMode(true);
  // Both tab titles stay readable: the panel is never narrower than its tabs,
  // instead of hiding the second one behind scroll arrows.
  tabs_->tabBar()->setUsesScrollButtons(false);
  tabs_->tabBar()->setElideMode(Qt::ElideNone);
  menu_list_ = new CommandsListWidget(window->menu_controller(), false, tabs_);
  library_list_ = new CommandsListWidget(window->library_controller(), true, tabs_);
  tabs_->addTab(menu_list_, tr("Context Menu Commands"));
  tabs_->addTab(library_list_, tr("Commands Library"));
  gallery_button_ = new QPushButton(tr("Browse Gallery..."), left);
  export_ = new QPushButton(tr("Export..."), left);
  import_ = new QPushButton(tr("Import..."), left);
  save_ = new QPushButton(tr("Save"), left);

  auto *gallery_row = new QHBoxLayout();
  gallery_row->setContentsMargins(0, 0, 0, 0);
  gallery_row->addWidget(gallery_button_);
  gallery_row->addStretch(1);
  auto *file_row = new QHBoxLayout();
  file_row->setContentsMargins(0, 0, 6, 0);
  file_row->addWidget(export_);
  file_row->addWidget(import_);
  file_row->addStretch(1);
  file_row->addWidget(save_);
  auto *left_layout = new QVBoxLayout(left);
  left_layout->setContentsMargins(0, 0, 0, 0);
  left_layout->addWidget(tabs_);
  left_layout->addLayout(gallery_row);
  left_layout->addLayout(file_row);

  auto *right = new QWidget(this);
  editor_buttons_ = new QWidget(right);
  duplicate_ = new QPushButton(tr("Duplicate"), editor_buttons_);
  new_ = new QPushButton(tr("New"), editor_buttons_);
  delete_ = new QPushButton(tr("Delete"), editor_buttons_);
  auto *button_row = new QHBoxLayout(editor_buttons_);
  button_row->setContentsMargins(0, 0, 0, 0);
  button_row->addWidget(duplicate_);
  button_row->addWidget(new_);
  button_row->addStretch(1);
  button_row->addWidget(delete_);
  no_commands_ = new NoCommandsWidget(window, right);
  gallery_ = new GalleryWidget(window, right);
  pages_ = new QStackedLayout();
  pages_->addWidget(no_commands_);
  // The no-commands page was added first and has index 0, so the gallery gets 1 and editor pages
  // follow from 2. show_no_commands_page relies on that 0.
  gallery_page_index_ = pages_->addWidget(gallery_);
  auto *right_layout = new QVBoxLayout(right);
  right_layout->setContentsMargins(0, 0, 0, 0);
  right_layout->addWidget(editor_buttons_);
  right_layout->addLayout(pages_, 1);

  // At the first start (600 pixels wide) the lists' panel needs the room of
  // both tab titles: the editor's side gives way instead, down to the width
  // of its buttons' row.
  right->setMinimumWidth(editor_buttons_->minimumSizeHint().width());
  addWidget(left);
  addWidget(right);
  // Only the right side has a stretch factor, so width gained by enlarging the window goes to the
  // editor and the lists keep theirs.
  setStretchFactor(1, 1);

  // Connected after both tabs were added: adding the first one makes it current and emits
  // currentChanged, which would reach a window whose content is still being built.
  connect(tabs_, &QTabWidget::currentChanged, window, &NorvalesApp::active_tab_changed);
  for (CommandsListWidget *list : {menu_list_, library_list_}) {
    connect(list, &CommandsListWidget::move_to_other_list_requested, window,
            &NorvalesApp::move_commands_to_other_list);
    // A click in either list leaves the gallery for the active command's page; with no gallery
    // showing it changes nothing here.
    connect(list, &CommandsListWidget::item_clicked, this, [this] {
      if (is_gallery_shown()) close_gallery();
    });
  }
  connect(gallery_button_, &QPushButton::clicked, window, &NorvalesApp::gallery_btn_pressed);
  connect(export_, &QPushButton::clicked, window, &NorvalesApp::on_export_commands_list);
  connect(import_, &QPushButton::clicked, window, &NorvalesApp::on_import_commands_list);
  connect(save_, &QPushButton::clicked, window, &NorvalesApp::save_commands_list);
  connect(duplicate_, &QPushButton::clicked, window, &NorvalesApp::duplicate_command_btn_pressed);
  connect(new_, &QPushButton::clicked, window, &NorvalesApp::new_command_btn_pressed);
  connect(delete_, &QPushButton::clicked, window, &NorvalesApp::delete_command_btn_pressed);
}

// The returned index is what show_active_page expects from the controller's page_index(). The
// pointer stays in editor_pages_ for good, so a page has to live as long as settings are saved or
// is_in_editor is asked.
int MainAppUi::add_editor_page(CommandMainWidgetBase *page) {
  editor_pages_.push_back(page);
  return pages_->addWidget(page);
}

// Delete depends on the list of the active tab alone, so this has to run after a tab change as
// well as after a change of the list.
void MainAppUi::commands_list_changed() {
  update_save_button();
  const bool any = !window_->current_list_controller()->is_empty();
  if (!any) hand_focus_to_list(delete_);
  delete_->setEnabled(any);
}

// Save is hidden rather than disabled when nothing is modified, and its focus is handed over while
// it still has it.
void MainAppUi::update_save_button() {
  const bool modified = window_->is_modified();
  if (!modified) hand_focus_to_list(save_);
  save_->setVisible(modified);
}

// Having no active command counts as not being able to duplicate.
void MainAppUi::enable_duplicate() {
  CommandControllerBase *active = window_->active_controller();
  const bool can = active != nullptr && active->can_duplicate();
  if (!can) hand_focus_to_list(duplicate_);
  duplicate_->setEnabled(can);
}

void MainAppUi::hand_focus_to_list(QPushButton *button) {
  // The window's focus widget, also while another window is active: Qt moves
  // the focus of the active window only, and would give it back to the next
  // button on the window's return.
  if (button->window()->focusWidget() != button) return;
  // Tab 1 is the library; any other value falls back to the menu list.
  CommandsListWidget *list = window_->active_tab() == 1 ? library_list_ : menu_list_;
  list->view()->setFocus(Qt::OtherFocusReason);
}

// The message is refreshed before the page appears, as it depends on the active tab and on whether
// that list is empty or merely has nothing to show.
void MainAppUi::show_no_commands_page() {
  no_commands_->update_message(window_->active_tab() == 1,
                               window_->current_list_controller()->is_empty());
  pages_->setCurrentIndex(0);
}

void MainAppUi::show_active_page() {
  CommandControllerBase *active = window_->active_controller();
  // Index 0 belongs to the no-commands page, so a controller that reports 0 or less has no editor
  // page yet and gets that page instead.
  if (active != nullptr && active->page_index() > 0)
    pages_->setCurrentIndex(active->page_index());
  else
    show_no_commands_page();
  enable_duplicate();
}

void MainAppUi::update_pages() {
  // Asked before show_active_page, which switches the page: afterwards the gallery would no longer
  // count as shown and the button row would stay hidden.
  if (is_gallery_shown()) editor_buttons_->show();
  show_active_page();
}

void MainAppUi::show_gallery() {
  pages_->setCurrentIndex(gallery_page_index_);
  editor_buttons_->hide();
  gallery_->resume_preview_if_paused();
}

// Unlike update_pages, this also resumes the active command's preview, after its page is current
// again.
void MainAppUi::close_gallery() {
  editor_buttons_->show();
  show_active_page();
  if (CommandControllerBase *active = window_->active_controller()) active->resume_preview();
}

bool MainAppUi::is_gallery_shown() const {
  // The test against -1 is needed because an empty stack reports -1 as its current index too,
  // which would otherwise match a gallery not yet added.
  return gallery_page_index_ >= 0 && pages_->currentIndex() == gallery_page_index_;
}

// isAncestorOf is false for the page itself, so only widgets inside a page count.
bool MainAppUi::is_in_editor(const QWidget *widget) const {
  return std::any_of(
      editor_pages_.begin(), editor_pages_.end(),
      [widget](const CommandMainWidgetBase *page) { return page->isAncestorOf(widget); });
}

void MainAppUi::set_active_tab(int tab_index) {
  if (tabs_->currentIndex() != tab_index) tabs_->setCurrentIndex(tab_index);
}

void MainAppUi::save_state(QSettings &settings) {
  settings.setValue(settings_names::horizontal_splitter, saveState());
  settings.setValue(settings_names::active_tab, tabs_->currentIndex());
  for (CommandMainWidgetBase *page : editor_pages_)
    page->save_settings(settings);
}

void MainAppUi::restore_state(QSettings &settings) {
  const QVariant splitter = settings.value(settings_names::horizontal_splitter);
  if (splitter.isValid()) restoreState(splitter.toByteArray());
  // restoreState also brings back the handle width stored with the saved state, so the splitter's
  // own width is set again after it.
  reapply_handle_width();
  const int tab = settings.value(settings_names::active_tab, 0).toInt();
  // With two tabs only 0 and 1 pass; a stored 2 or -1 leaves the current tab, and a value that is
  // not a number reads as 0.
  if (tab >= 0 && tab < tabs_->count()) tabs_->setCurrentIndex(tab);
}

void MainAppUi::restore_editor_settings(QSettings &settings) {
  for (CommandMainWidgetBase *page : editor_pages_)
    page->restore_settings(settings);
}
