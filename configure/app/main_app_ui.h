// The window's content between its toolbar and its buttons: the two command
// lists on the left, the command buttons and the page stack on the right.
#pragma once

#include "configure/widgets/grip_splitter.h"

#include <list>

class CommandMainWidgetBase;
class CommandsListWidget;
class GalleryWidget;
class NoCommandsWidget;
class NorvalesApp;
class QPushButton;
class QSettings;
class QStackedLayout;
class QTabWidget;

class MainAppUi : public GripSplitter {
  Q_OBJECT

public:
  MainAppUi(NorvalesApp *window, QWidget *parent);

  // Appends an editor page to the stack; its index there.
  int add_editor_page(CommandMainWidgetBase *page);
  void update_save_button();
  void update_pages();
  void show_gallery();
  void close_gallery();
  bool is_gallery_shown() const;
  // Whether the widget is on one of the editor pages.
  bool is_in_editor(const QWidget *widget) const;
  void set_active_tab(int tab_index);
  // The splitter, the active tab and every editor page's own settings.
  void save_state(QSettings &settings);
  // The splitter and the active tab; the pages, added later, take theirs
  // through restore_editor_settings.
  void restore_state(QSettings &settings);
  void restore_editor_settings(QSettings &settings);

  QTabWidget *tab_widget() const { return tabs_; }
  CommandsListWidget *menu_list_widget() const { return menu_list_; }
  CommandsListWidget *library_list_widget() const { return library_list_; }
  GalleryWidget *gallery() const { return gallery_; }
  NoCommandsWidget *no_commands_page() const { return no_commands_; }
  QStackedLayout *pages() const { return pages_; }
  QWidget *editor_button_row() const { return editor_buttons_; }
  QPushButton *save_button() const { return save_; }
  QPushButton *duplicate_button() const { return duplicate_; }
  QPushButton *new_button() const { return new_; }
  QPushButton *delete_button() const { return delete_; }
  QPushButton *gallery_button() const { return gallery_button_; }
  QPushButton *export_button() const { return export_; }
  QPushButton *import_button() const { return import_; }

public Q_SLOTS:
  void commands_list_changed();

private:
  void show_no_commands_page();
  // The active command's page, else the no-commands page; Duplicate follows it.
  void show_active_page();
  void enable_duplicate();
  // Before the button hides or is disabled: its keyboard focus goes to the
  // list it acts on, where Qt would hand it to the next button, which would
  // then take Return without the user seeing it move there.
  void hand_focus_to_list(QPushButton *button);

  NorvalesApp *window_;
  QTabWidget *tabs_;
  CommandsListWidget *menu_list_;
  CommandsListWidget *library_list_;
  QPushButton *save_;
  QPushButton *duplicate_;
  QPushButton *new_;
  QPushButton *delete_;
  QPushButton *export_;
  QPushButton *import_;
  QStackedLayout *pages_;
  NoCommandsWidget *no_commands_;
  GalleryWidget *gallery_;
  int gallery_page_index_ = -1;
  QPushButton *gallery_button_;
  QWidget *editor_buttons_;
  std::list<CommandMainWidgetBase *> editor_pages_;
};
