#include "configure/app/norvales_app.h"

#include "commands/pelorin_command.h"
#include "commands/stored_commands.h"
#include "configure/app/main_app_ui.h"
#include "configure/app/message_box.h"
#include "configure/app/modal.h"
#include "configure/app/norvales_named_pipe_server.h"
#include "configure/app/qt_text.h"
#include "configure/app/request_items.h"
#include "configure/app/settings_names.h"
#include "configure/editor/builtin_commands_controller.h"
#include "configure/editor/exemplar_item_provider.h"
#include "configure/editor/pelorin_controller.h"
#include "configure/filters/filter_presets_dialog.h"
#include "configure/gallery/gallery_overlay.h"
#include "configure/gallery/gallery_widget.h"
#include "configure/lists/commands_list_controller.h"
#include "configure/lists/commands_list_model.h"
#include "configure/lists/undo_change_stored_commands_list.h"
#include "configure/lists/undo_move_command_between_lists.h"
#include "configure/transfer/commands_exporter.h"
#include "configure/transfer/commands_importer.h"
#include "configure/widgets/about_dlg.h"
#include "core/items_set.h"

#include <QAction>
#include <QCoreApplication>
#include <QDebug>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QStackedLayout>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QUndoStack>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <atomic>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#ifndef PELORIN_HELP_HOST
#define PELORIN_HELP_HOST "www.norvale.com"
#endif

namespace {

bool same_ignoring_case(const QString &a, const QString &b) {
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i)
    if (a[i].toUpper() != b[i].toUpper()) return false;
  return true;
}

// The text before a trailing "(copy)" or "(copy N)" and the counter to try
// first: 1 for a name without one, else 2, or N + 1.
QString copy_name_base(const QString &name, qint64 &counter) {
  static const QRegularExpression copy_suffix(QStringLiteral("\\(copy(\\s+\\d+)?\\)$"),
                                              QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch match = copy_suffix.match(name);
  if (!match.hasMatch()) {
    counter = 1;
    return name;
  }
  counter = 2;
  if (match.capturedLength(1) > 0) {
    bool ok = false;
    const qint64 number = match.captured(1).trimmed().toLongLong(&ok);
    if (ok && number < 1000000000) counter = number + 1;
  }
  QString base = name.left(match.capturedStart(0));
  while (!base.isEmpty() && base.back().isSpace())
    base.chop(1);
  return base;
}

} // namespace

// The way back from the threads that turn a request's paths into items: a
// worker leaves its set here and wakes the window, which takes it under the
// same lock. The window unhooks itself when it goes, so a late worker wakes
// nothing.
struct NorvalesApp::ItemsHandoff {
  struct Ready {
    std::uint64_t request;
    int command_index;
    std::shared_ptr<NVItemsSet> items;
  };
  std::mutex mutex;
  NorvalesApp *window = nullptr;
  std::vector<Ready> ready;
  // The newest request's number; a worker of an older one stops adding paths
  // once it changes. The window's end sets it past every request.
  std::atomic<std::uint64_t> newest{0};
};

NorvalesApp::NorvalesApp(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint) {
  selected_items_ = std::make_shared<NVItemsSet>();
  items_handoff_ = std::make_shared<ItemsHandoff>();
  items_handoff_->window = this;
  menu_controller_ = new CommandsListController(this);
  library_controller_ = new CommandsListController(this);
  load_stored_commands();

  undo_stack_ = new QUndoStack(this);
  exemplar_item_provider_ = new ExemplarItemProvider(this);
  pipe_server_ = new NorvalesNamedPipeServer(this);
  connect(pipe_server_, &NorvalesNamedPipeServer::context_menu_selected, this,
          &NorvalesApp::on_context_menu_selected);
  pipe_server_->start();

  setMinimumSize(600, 600);
  main_app_ui_ = new MainAppUi(this, this);
  // The undo keys of the editor's fields, which reach the fields first.
  QCoreApplication::instance()->installEventFilter(this);
  for (CommandsListController *controller : {menu_controller_, library_controller_})
    connect(controller, &CommandsListController::current_command_index_changed, this,
            &NorvalesApp::current_command_index_changed);
  connect(main_app_ui_->gallery(), &GalleryWidget::add_command_requested, this,
          &NorvalesApp::on_gallery_add_command);
  connect(main_app_ui_->gallery(), &GalleryWidget::select_existing_command_requested, this,
          &NorvalesApp::on_gallery_select_existing_command);

  auto *buttons = new QDialogButtonBox(
      QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &NorvalesApp::on_ok);
  connect(buttons, &QDialogButtonBox::rejected, this, &NorvalesApp::on_cancel);
  connect(buttons, &QDialogButtonBox::helpRequested, this, &NorvalesApp::on_help);
  int button_width = 0;
  for (QAbstractButton *button : buttons->buttons())
    button_width = std::max(button_width, button->sizeHint().width());
  for (QAbstractButton *button : buttons->buttons())
    button->setFixedWidth(button_width);

  auto *layout = new QVBoxLayout(this);
  layout->addLayout(create_toolbar());
  layout->addWidget(main_app_ui_, 1);
  layout->addWidget(buttons);

  QSettings settings;
  const QVariant geometry = settings.value(settings_names::window_geometry);
  if (geometry.isValid()) restoreGeometry(geometry.toByteArray());
  main_app_ui_->restore_state(settings);

  for (CommandsListController *controller : {menu_controller_, library_controller_})
    connect(controller, &CommandsListController::commands_list_changed, main_app_ui_,
            &MainAppUi::commands_list_changed);

  create_command_controllers();
  main_app_ui_->restore_editor_settings(settings);
  // The one-time hint at the gallery, once the window has been laid out.
  if (gallery_overlay_pending()) {
    QTimer::singleShot(
        300, this, [this] { (new GalleryOverlay(this, main_app_ui_->gallery_button()))->show(); });
  }
  for (CommandControllerBase *controller : controllers_)
    controller->before_selection_restored();
  select_initial_command();
  main_app_ui_->commands_list_changed();
}

NorvalesApp::~NorvalesApp() {
  // The listener calls into the server object and queues signals to this
  // window: it ends before anything it reaches goes. So does the way back
  // from the item workers.
  pipe_server_->stop();
  items_handoff_->newest.store(std::numeric_limits<std::uint64_t>::max());
  std::lock_guard<std::mutex> lock(items_handoff_->mutex);
  items_handoff_->window = nullptr;
}

CommandsListController *NorvalesApp::current_list_controller() const {
  return active_tab_ == 0 ? menu_controller_ : library_controller_;
}

void NorvalesApp::set_active_tab(int tab_index) {
  active_tab_ = tab_index;
  main_app_ui_->set_active_tab(tab_index);
}

PelorinController *NorvalesApp::pelorin_controller() const {
  for (CommandControllerBase *controller : controllers_)
    if (auto *pelorin = qobject_cast<PelorinController *>(controller)) return pelorin;
  return nullptr;
}

QLayout *NorvalesApp::create_toolbar() {
  auto *row = new QHBoxLayout();
  auto *edit_bar = new QToolBar(QString(), this);
  QAction *undo = edit_bar->addAction(tr("Undo"));
  QAction *redo = edit_bar->addAction(tr("Redo"));
  row->addWidget(edit_bar);
  row->addStretch(1);
  auto *about_bar = new QToolBar(QString(), this);
  connect(about_bar->addAction(tr("About")), &QAction::triggered, this, &NorvalesApp::on_about);
  row->addWidget(about_bar);
  for (QAction *action : {undo, redo}) {
    action->setEnabled(false);
    action->setShortcutContext(Qt::ApplicationShortcut);
  }
  undo->setShortcut(QKeySequence::Undo);
  redo->setShortcut(QKeySequence::Redo);
  connect(undo, &QAction::triggered, this, &NorvalesApp::undo);
  connect(redo, &QAction::triggered, this, &NorvalesApp::redo);
  connect(undo_stack_, &QUndoStack::canUndoChanged, undo, &QAction::setEnabled);
  connect(undo_stack_, &QUndoStack::canRedoChanged, redo, &QAction::setEnabled);
  connect(undo_stack_, &QUndoStack::undoTextChanged, undo, &QAction::setToolTip);
  connect(undo_stack_, &QUndoStack::redoTextChanged, redo, &QAction::setToolTip);
  return row;
}

void NorvalesApp::push_unpushed_typing() {
  if (PelorinController *pelorin = pelorin_controller();
      pelorin != nullptr && active_controller_ == pelorin)
    pelorin->push_unpushed_typing();
}

// Typing that is no step yet (the toolbar's buttons take no focus, so it may
// still be in its field) becomes one before the undo: it is the latest edit,
// and pushed from inside another step it would be lost.
void NorvalesApp::undo() {
  push_unpushed_typing();
  undo_stack_->undo();
}

void NorvalesApp::redo() {
  push_unpushed_typing();
  undo_stack_->redo();
}

void NorvalesApp::create_command_controllers() {
  auto *pelorin = new PelorinController(this, this);
  connect(pelorin, &PelorinController::current_command_changed, this,
          &NorvalesApp::current_command_changed);
  controllers_.push_back(pelorin);
  controllers_.push_back(new BuiltinCommandsController(this, this));
  for (CommandControllerBase *controller : controllers_) {
    // Made where the page stack is: moved there afterwards, the page and every
    // widget in it would be styled a second time under the style sheet.
    controller->set_page_index(main_app_ui_->add_editor_page(
        controller->create_main_widget(main_app_ui_->pages()->parentWidget())));
  }
}

void NorvalesApp::select_initial_command() {
  const std::shared_ptr<PelorinCommand> last = PelorinController::load_last_command();
  CommandsListController *selected = menu_controller_;
  if (last) {
    if (const int row = menu_controller_->find_command(*last); row >= 0) {
      set_active_tab(0);
      menu_controller_->set_current_index(row);
    } else if (const int library_row = library_controller_->find_command(*last); library_row >= 0) {
      selected = library_controller_;
      set_active_tab(1);
      library_controller_->set_current_index(library_row);
    } else {
      last->set_temporary(true);
      CommandsList rows = menu_controller_->commands();
      rows.push_back(last);
      menu_controller_->set_commands(rows);
      set_active_tab(0);
      menu_controller_->set_current_index(static_cast<int>(rows.size()) - 1);
    }
  } else {
    set_active_tab(0);
    menu_controller_->set_current_index(std::max(0, menu_controller_->first_text_command_row()));
  }
  restore_selected_index(selected == menu_controller_ ? library_controller_ : menu_controller_);
  current_command_index_changed();
}

void NorvalesApp::restore_selected_index(CommandsListController *controller) {
  const int rows = static_cast<int>(controller->commands().size());
  if (rows == 0) return;
  const QString &key = controller == menu_controller_
                           ? settings_names::menu_commands_selected_index
                           : settings_names::library_commands_selected_index;
  int index = QSettings().value(key, 0).toInt();
  if (index < 0 || index >= rows) index = 0;
  controller->set_current_index(index);
}

void NorvalesApp::save_window_state() {
  QSettings settings;
  settings.setValue(settings_names::window_geometry, saveGeometry());
  settings.setValue(settings_names::menu_commands_selected_index,
                    menu_controller_->current_index());
  settings.setValue(settings_names::library_commands_selected_index,
                    library_controller_->current_index());
  main_app_ui_->save_state(settings);
}

void NorvalesApp::save_state_and_accept() {
  save_window_state();
  accept();
}

void NorvalesApp::show_error(const QString &title, const std::exception &error) {
  QMessageBox box(QMessageBox::Warning, QCoreApplication::applicationName(),
                  title + QLatin1Char('\n') + QString::fromUtf8(error.what()), QMessageBox::Ok,
                  this);
  modal::exec(box);
}

// --- Routing -----------------------------------------------------------------

void NorvalesApp::current_command_index_changed() {
  if (auto *from = qobject_cast<CommandsListController *>(sender());
      from && from != current_list_controller())
    return;
  if (main_app_ui_ == nullptr) return;
  const std::shared_ptr<NVCommandBase> command = current_list_controller()->current_command();
  active_controller_ = nullptr;
  for (CommandControllerBase *controller : controllers_) {
    if (controller->set_command(command)) {
      active_controller_ = controller;
      break;
    }
  }
  main_app_ui_->update_pages();
}

void NorvalesApp::active_tab_changed(int tab_index) {
  active_tab_ = tab_index;
  current_command_index_changed();
  main_app_ui_->commands_list_changed();
}

void NorvalesApp::current_command_changed() {
  main_app_ui_->update_save_button();
  current_list_controller()->refresh_current_row();
}

void NorvalesApp::on_cancel() {
  save_window_state();
  reject();
}

void NorvalesApp::on_help() {
  const QUrl page(
      QStringLiteral("https://" PELORIN_HELP_HOST "/pelorin/help/4.7/index.html?configure.html"),
      QUrl::StrictMode);
  if (QDesktopServices::openUrl(page)) return;
  // Without a browser Qt only writes a line to its log: the user would see
  // nothing happen, and is given the address to open another way.
  show_message_box(this, QMessageBox::Warning, QCoreApplication::applicationName(),
                   tr("The help page could not be opened. It is at:") + QLatin1Char('\n') +
                       page.toString());
}

void NorvalesApp::on_about() {
  AboutDlg dialog(this);
  modal::exec(dialog);
}

namespace {

enum class UndoKey { none, undo, redo };

// The window's Ctrl+Z and Ctrl+Y, and the platform's own keys for the same.
UndoKey undo_key(const QKeyEvent &event) {
  const bool control = event.modifiers() == Qt::ControlModifier;
  if ((control && event.key() == Qt::Key_Z) || event.matches(QKeySequence::Undo))
    return UndoKey::undo;
  if ((control && event.key() == Qt::Key_Y) || event.matches(QKeySequence::Redo))
    return UndoKey::redo;
  return UndoKey::none;
}

} // namespace

// A field of the editor would take the undo keys for its own undo, which
// either does nothing (the multi-line fields keep no history of their own,
// every edit being a step of the window's) or changes the text behind the
// stack's back: the key is the window's Undo or Redo wherever the user typed.
// The filter sees every event of the program, the calls that the runner and
// request threads post to the preview and the window among them: an event is
// looked at only once its receiver is known to be a widget of the editor.
bool NorvalesApp::eventFilter(QObject *watched, QEvent *event) {
  if (!watched->isWidgetType() || main_app_ui_ == nullptr ||
      !main_app_ui_->is_in_editor(static_cast<QWidget *>(watched)))
    return QDialog::eventFilter(watched, event);
  const QEvent::Type type = event->type();
  if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)
    return QDialog::eventFilter(watched, event);
  const UndoKey key = undo_key(*static_cast<QKeyEvent *>(event));
  if (key == UndoKey::none) return QDialog::eventFilter(watched, event);
  // Taking the override keeps the toolbar's shortcut out of it, so that the
  // key press itself comes here once.
  event->accept();
  if (type != QEvent::KeyPress) return true;
  const QPointer<QWidget> field = static_cast<QWidget *>(watched);
  if (key == UndoKey::undo)
    undo();
  else
    redo();
  // The step reloads the field, and a load takes the focus from a multi-line
  // field: the user goes on typing where they were, at the end of the text.
  if (field != nullptr && !field->hasFocus() && field->isVisible() && field->isEnabled()) {
    field->setFocus(Qt::OtherFocusReason);
    if (auto *text = qobject_cast<QTextEdit *>(field.data())) text->moveCursor(QTextCursor::End);
  }
  return true;
}

void NorvalesApp::keyPressEvent(QKeyEvent *event) {
  const bool is_return = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (is_return && !hasFocus()) {
    event->ignore();
    return;
  }
  QDialog::keyPressEvent(event);
  if (event->modifiers() == Qt::ControlModifier) {
    if (event->key() == Qt::Key_Z)
      undo();
    else if (event->key() == Qt::Key_Y)
      redo();
  }
}

void NorvalesApp::paintEvent(QPaintEvent *event) {
  QPainter painter(this);
  painter.fillRect(event->rect(), palette().color(QPalette::Window));
}

// --- Requests from File Explorer -----------------------------------------------

void NorvalesApp::use_items(std::shared_ptr<NVItemsSet> items) {
  selected_items_ = std::move(items);
  if (PelorinController *pelorin = pelorin_controller()) pelorin->set_items(selected_items_);
  main_app_ui_->gallery()->set_items(selected_items_);
}

void NorvalesApp::on_context_menu_selected(int command_index, QStringList paths) {
  try {
    raise();
    activateWindow();
    // Placing thousands of paths reads each one's attributes: that happens on
    // a worker, into a set of its own, so the window never waits on the disk.
    const std::uint64_t request = ++request_counter_;
    // Only the newest request is taken: the workers of the older ones stop.
    items_handoff_->newest.store(request);
    // The worker gets text of its own: a QString shares its data with the
    // queued signal's copies, released on this thread.
    std::vector<std::u16string> texts;
    texts.reserve(static_cast<std::size_t>(paths.size()));
    for (const QString &path : paths)
      texts.push_back(to_u16string(path));
    try {
      request_items::start_worker(
          [handoff = items_handoff_, request, command_index, texts = std::move(texts)] {
            auto items = std::make_shared<NVItemsSet>();
            const bool whole = request_items::add_paths(
                *items, texts, [&] { return handoff->newest.load() != request; });
            if (!whole) return;
            std::lock_guard<std::mutex> lock(handoff->mutex);
            if (handoff->window == nullptr) return;
            // Older sets still waiting (the window holds requests during a
            // modal loop) would never be taken.
            std::erase_if(handoff->ready, [request](const ItemsHandoff::Ready &entry) {
              return entry.request < request;
            });
            handoff->ready.push_back({request, command_index, std::move(items)});
            QMetaObject::invokeMethod(handoff->window, "take_ready_items", Qt::QueuedConnection);
          });
    } catch (...) {
      // This request never runs: the one before it, if still at work, stays
      // the newest.
      --request_counter_;
      items_handoff_->newest.store(request_counter_);
      throw;
    }
  } catch (const std::exception &error) {
    qDebug() << "Exception in on_context_menu_selected:" << error.what();
  } catch (...) {
    qDebug() << "Unknown exception in on_context_menu_selected";
  }
}

void NorvalesApp::take_ready_items() {
  // An action chosen in a menu or dialog acts on what that was opened for: a
  // request that would select another row or tab meanwhile waits until the
  // modal loop has ended. OK's wait for the text counts as one, so that OK
  // copies the command and items it was pressed for.
  if (modal::is_running()) {
    if (!waiting_for_modal_loop_) {
      waiting_for_modal_loop_ = true;
      modal::after_modal_loops(this, [this] {
        waiting_for_modal_loop_ = false;
        take_ready_items();
      });
    }
    return;
  }
  std::vector<ItemsHandoff::Ready> ready;
  {
    std::lock_guard<std::mutex> lock(items_handoff_->mutex);
    ready.swap(items_handoff_->ready);
  }
  for (ItemsHandoff::Ready &entry : ready)
    apply_request(entry.request, entry.command_index, std::move(entry.items));
}

void NorvalesApp::apply_request(std::uint64_t request, int command_index,
                                std::shared_ptr<NVItemsSet> items) {
  if (request != request_counter_) return; // a newer request follows
  try {
    // The request may select another command, whose load would drop typing
    // that is not a step yet; made a step now, it stays with its own command.
    push_unpushed_typing();
    // A new set rather than the old one refilled: a preview run may still be
    // reading the old one, and keeps it until it ends.
    use_items(items);
    exemplar_item_provider_->set_item(items->selected().empty() ? nullptr
                                                                : items->selected().front());

    if (command_index >= 0) {
      if (active_tab_ == 1) set_active_tab(0);
      menu_controller_->select(command_index);
    }
    GalleryWidget *gallery = main_app_ui_->gallery();
    if (main_app_ui_->is_gallery_shown()) {
      gallery->resume_preview();
      if (active_controller_ != nullptr) active_controller_->pause_preview();
    } else {
      if (active_controller_ != nullptr) active_controller_->refresh();
      gallery->pause_preview();
    }
    menu_controller_->model()->refresh_all();
    library_controller_->model()->refresh_all();
    gallery->refresh();
  } catch (const std::exception &error) {
    qDebug() << "Exception in apply_request:" << error.what();
  } catch (...) {
    qDebug() << "Unknown exception in apply_request";
  }
  Q_EMIT selection_replaced();
}

// --- Loading, saving, resetting ----------------------------------------------------

bool NorvalesApp::filter_presets_changed() const {
  return *filter_presets_ != saved_filter_presets_;
}

bool NorvalesApp::is_modified() const {
  return menu_controller_->is_modified() || library_controller_->is_modified() ||
         filter_presets_changed();
}

void NorvalesApp::load_stored_commands() {
  StoredCommands stored;
  // What could not be used of the user's file (and where its copy is), one
  // line each, in the box of any other reading failure.
  const auto notice_lines = [&stored] {
    std::string lines;
    for (const std::string &notice : stored.notices)
      lines += (lines.empty() ? "" : "\n") + notice + ".";
    return lines;
  };
  try {
    // The window saves what it shows: what it could not read (entries, a
    // library or presets that are no list, parts of unknown types) would be
    // gone after the first save, so the file is copied aside first.
    stored.load(StoredCommands::OnDroppedEntries::KeepCopy);
    menu_controller_->model()->set_saved_commands(stored.menu_commands);
    library_controller_->model()->set_saved_commands(stored.commands_library);
    filter_presets_ = std::make_unique<ExtensionsPresets>(stored.extensions_presets);
    if (!stored.notices.empty())
      show_error(tr("Failed to load stored commands"), std::runtime_error(notice_lines()));
  } catch (const std::exception &error) {
    // The user's file may have failed before the defaults did: both are said.
    const std::string lines = notice_lines();
    show_error(tr("Failed to load stored commands"),
               std::runtime_error(lines.empty() ? error.what() : lines + "\n" + error.what()));
  }
  if (!filter_presets_) filter_presets_ = std::make_unique<ExtensionsPresets>();
  saved_filter_presets_ = *filter_presets_;
}

bool NorvalesApp::save_stored_commands() {
  CommandsList menu = menu_controller_->model()->stored_rows();
  CommandsList library = library_controller_->model()->stored_rows();
  const QString application = QCoreApplication::applicationName();
  if (menu.empty()) {
    QMessageBox box(QMessageBox::Warning, application,
                    QStringLiteral("<p>") + tr("Cannot save empty context menu commands list.") +
                        QStringLiteral("</p><p>") +
                        tr("Press the <b>Reset to default commands list</b> button to restore the "
                           "default commands list.") +
                        QStringLiteral("</p>"),
                    QMessageBox::Ok, this);
    modal::exec(box);
    return false;
  }
  // The temporary row, left out of the save, is a text command: the list's
  // More Commands entry, if any, is among the stored rows.
  if (!menu_controller_->has_more_commands_command()) {
    QMessageBox box(QMessageBox::Warning, application, QString(), QMessageBox::Cancel, this);
    QPushButton *save = box.addButton(tr("Save"), QMessageBox::AcceptRole);
    box.setText(
        QStringLiteral("<p>") +
        tr("The stored commands list does not contain the <i>More Commands</i> command.") +
        QStringLiteral("</p><p>") +
        tr("Without this command, you can only access the configuration window by holding CTRL "
           "while selecting any Pelorin command in Windows File Explorer.") +
        QStringLiteral("</p><p>") + tr("To restore the <i>More Commands</i> command:") +
        QStringLiteral("<ol><li>") + tr("Click <b>Cancel</b> to close this message") +
        QStringLiteral("<li>") + tr("Click the <b>New</b> button to open the new command dialog") +
        QStringLiteral("<li>") + tr("Click the <b>Add 'More Commands...' Command</b> button") +
        QStringLiteral("</p><p>") +
        tr("Press <b>%1</b> if you still want to save this list without the <i>More Commands</i> "
           "command.")
            .arg(save->text()) +
        QStringLiteral("</p>"));
    modal::exec(box);
    if (box.clickedButton() != save) return false;
  }
  try {
    ::save_stored_commands(menu, library, *filter_presets_);
    menu_controller_->model()->mark_saved();
    library_controller_->model()->mark_saved();
    saved_filter_presets_ = *filter_presets_;
    return true;
  } catch (const std::exception &error) {
    show_error(tr("Failed to save stored commands"), error);
    return false;
  }
}

void NorvalesApp::save_commands_list() {
  if (save_stored_commands()) main_app_ui_->update_save_button();
}

void NorvalesApp::copy_and_close() {
  bool done = true;
  GalleryWidget *gallery = main_app_ui_->gallery();
  if (main_app_ui_->is_gallery_shown() && gallery->has_command_selected())
    done = gallery->copy_selected_command();
  else if (active_controller_ != nullptr)
    done = active_controller_->copy_to_clipboard();
  if (done) save_state_and_accept();
}

void NorvalesApp::on_ok() {
  if (!is_modified()) {
    copy_and_close();
    return;
  }
  QMessageBox box(QMessageBox::Question, QCoreApplication::applicationName(), QString(),
                  QMessageBox::Cancel, this);
  QPushButton *save = box.addButton(tr("Save"), QMessageBox::AcceptRole);
  QPushButton *dont_save = box.addButton(tr("Don't Save"), QMessageBox::RejectRole);
  box.setText(QStringLiteral("<p>") + tr("You have made changes to the stored commands.") +
              QStringLiteral("</p><p>") +
              tr("Press <b>%1</b> to save these changes, or <b>%2</b> to close this dialog without "
                 "saving the changes.")
                  .arg(save->text(), dont_save->text()) +
              QStringLiteral("</p>"));
  modal::exec(box);
  if (box.clickedButton() == save) {
    if (save_stored_commands()) copy_and_close();
  } else if (box.clickedButton() == dont_save) {
    copy_and_close();
  }
}

void NorvalesApp::reset_stored_commands() {
  try {
    StoredCommands defaults;
    defaults.load_defaults();
    undo_stack_->push(new UndoChangeStoredCommandsList(
        tr("Reset Stored Commands"), menu_controller_, defaults.menu_commands, 0));
  } catch (const std::exception &error) {
    show_error(tr("Failed to read built-in stored commands"), error);
  }
}

void NorvalesApp::apply_filter_presets(CommandsList &commands) {
  sync_preset_filters(commands, *filter_presets_);
}

void NorvalesApp::on_filters() {
  FilterPresetsDialog dialog(*filter_presets_, this);
  if (modal::exec(dialog) == QDialog::Accepted) replace_filter_presets(dialog.presets());
}

void NorvalesApp::replace_filter_presets(const ExtensionsPresets &presets) {
  // The shown command is loaded again below, which would drop typing that
  // is no step yet.
  push_unpushed_typing();
  *filter_presets_ = presets;
  CommandsList menu = menu_controller_->commands();
  CommandsList library = library_controller_->commands();
  apply_filter_presets(menu);
  apply_filter_presets(library);
  menu_controller_->model()->refresh_all();
  library_controller_->model()->refresh_all();
  main_app_ui_->gallery()->refresh();
  main_app_ui_->update_save_button();
  // The re-applied presets may have changed the shown command's filter: its
  // preview is made again, so OK never copies a text of the old filter.
  if (active_controller_ != nullptr) active_controller_->refresh();
  main_app_ui_->gallery()->regenerate_preview();
}

// --- List actions ----------------------------------------------------------------

void NorvalesApp::insert_command(std::shared_ptr<NVCommandBase> command, const QString &undo_text) {
  CommandsListController *target = current_list_controller();
  if (command->command_type() != NVCommandBase::Pelorin) {
    target = menu_controller_;
    if (active_tab_ == 1) set_active_tab(0);
  }
  CommandsList rows = target->commands();
  const int position = target->current_index() + 1;
  rows.insert(std::move(command), position);
  undo_stack_->push(new UndoChangeStoredCommandsList(
      undo_text, target, std::move(rows),
      std::min(position, static_cast<int>(target->commands().size()))));
  if (active_controller_ != nullptr && active_controller_->has_editor())
    active_controller_->set_editor_visible(true);
}

void NorvalesApp::new_command_btn_pressed() {
  insert_command(std::make_shared<PelorinCommand>(), tr("New Command"));
}

void NorvalesApp::on_gallery_add_command(std::shared_ptr<NVCommandBase> command) {
  if (command) insert_command(std::move(command), tr("Add Gallery Command"));
}

void NorvalesApp::duplicate_command_btn_pressed() {
  CommandsListController *list = current_list_controller();
  std::shared_ptr<NVCommandBase> duplicate = list->current_command_copy();
  if (!duplicate) return;
  duplicate->set_original(nullptr);
  make_unique_copy_name(*duplicate);
  CommandsList rows = list->commands();
  const int current = list->current_index();
  if (const auto source = rows.at(current); source && source->is_modified()) {
    if (auto original = source->clone_original()) rows.replace(current, original);
  }
  rows.insert(std::move(duplicate), current + 1);
  undo_stack_->push(new UndoChangeStoredCommandsList(tr("Duplicate Command"), list, std::move(rows),
                                                     current + 1));
  if (active_controller_ != nullptr && active_controller_->has_editor())
    active_controller_->set_editor_visible(true);
}

void NorvalesApp::make_unique_copy_name(NVCommandBase &command) const {
  qint64 counter = 1;
  const QString base = copy_name_base(to_qstring(command.name()), counter);
  QString suffix, candidate;
  for (int attempt = 0; attempt < 1000; ++attempt, ++counter) {
    suffix = QStringLiteral(" (") + (counter == 1 ? tr("Copy") : tr("Copy %1").arg(counter)) +
             QLatin1Char(')');
    candidate = base + suffix;
    if (!name_exists(candidate)) break;
  }
  command.set_name(to_u16string(candidate));
  if (!command.name1().empty()) {
    qint64 ignored = 0;
    command.set_name1(to_u16string(copy_name_base(to_qstring(command.name1()), ignored) + suffix));
  }
}

bool NorvalesApp::name_exists(const QString &name) const {
  for (CommandsListController *list : {menu_controller_, library_controller_})
    for (const auto &command : list->commands())
      if (same_ignoring_case(to_qstring(command->name()), name)) return true;
  return false;
}

void NorvalesApp::delete_command_btn_pressed() {
  current_list_controller()->delete_selected();
}

void NorvalesApp::move_commands_to_other_list() {
  CommandsListController *source = current_list_controller();
  const bool from_menu = source == menu_controller_;
  CommandsListController *destination = from_menu ? library_controller_ : menu_controller_;
  if (from_menu && source->selection_has_builtin()) return;
  CommandsList moved, remaining;
  source->split_by_selection(moved, remaining);
  if (moved.empty()) return;
  CommandsList extended = destination->commands();
  const int destination_index = static_cast<int>(extended.size());
  for (const auto &command : moved)
    extended.push_back(command);
  const int source_index =
      std::max(-1, std::min(source->current_index(), static_cast<int>(remaining.size()) - 1));

  undo_stack_->push(new UndoMoveCommandBetweenLists(
      tr("Move Command"), this, from_menu ? remaining : extended, from_menu ? extended : remaining,
      from_menu ? source_index : destination_index, from_menu ? destination_index : source_index));
}

void NorvalesApp::export_commands(const CommandsList &commands) {
  // Called from slots (the window's and the list's): a failure must not leave
  // them, Qt would end the program and every unsaved edit with it.
  try {
    CommandsExporter exporter(this);
    exporter.export_commands(commands);
  } catch (const std::exception &error) {
    show_error(tr("Failed to export commands"), error);
  }
}

bool NorvalesApp::import_commands(CommandsList &commands) {
  return import_commands(commands, current_list_controller());
}

bool NorvalesApp::import_commands(CommandsList &commands, const CommandsListController *target) {
  // As for export: the list stays as it was when anything fails.
  try {
    CommandsList merged = commands;
    CommandsImporter importer(this, target == library_controller_
                                        ? CommandsImporter::Target::Library
                                        : CommandsImporter::Target::MenuList);
    if (!importer.import_commands(merged)) return false;
    commands = std::move(merged);
    return true;
  } catch (const std::exception &error) {
    show_error(tr("Failed to import commands"), error);
    return false;
  }
}

void NorvalesApp::on_export_commands_list() {
  export_commands(current_list_controller()->commands());
}

void NorvalesApp::on_import_commands_list() {
  // The target is fixed now: a request from File Explorer that switches the
  // tab while the import's dialogs are open must not redirect the merge.
  CommandsListController *list = current_list_controller();
  CommandsList rows = list->commands();
  if (import_commands(rows, list))
    undo_stack_->push(
        new UndoChangeStoredCommandsList(tr("Import Commands"), list, std::move(rows), 0));
}

void NorvalesApp::gallery_btn_pressed() {
  if (main_app_ui_->is_gallery_shown()) return;
  main_app_ui_->gallery()->reload();
  main_app_ui_->show_gallery();
}

void NorvalesApp::on_gallery_select_existing_command(int tab_index, int command_index) {
  main_app_ui_->close_gallery();
  set_active_tab(tab_index);
  current_list_controller()->set_current_index(command_index);
}
