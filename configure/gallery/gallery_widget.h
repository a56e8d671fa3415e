// The gallery page: ready-made commands to try on the current selection and
// copy into a list. Built-in entries only make sense in the context menu, so
// they are offered only while that list's tab is shown.
#pragma once

#include "commands/gallery.h"
#include "configure/app/modal.h"

#include <QString>
#include <QStyledItemDelegate>
#include <QWidget>

#include <memory>
#include <vector>

class ClipboardPreviewContainerWidget;
class NVCommandBase;
class NVItemsSet;
class NorvalesApp;
class PreviewGenerator;
class QAction;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;
class WaitForTextDlg;

// Paints a gallery row: a command's bold name over its description, or a
// category heading with a rule below it.
class GalleryItemDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter *painter, const QStyleOptionViewItem &option,
             const QModelIndex &index) const override;
  QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

class GalleryWidget : public QWidget {
  Q_OBJECT

public:
  // Item data of column 0.
  enum Role : int {
    gallery_index_role = Qt::UserRole,
    description_role = Qt::UserRole + 1,
    presence_role = Qt::UserRole + 2,
    builtin_type_role = Qt::UserRole + 3,
    not_offered_role = Qt::UserRole + 4,
  };

  GalleryWidget(NorvalesApp *window, QWidget *parent);

  // Reads the gallery file again; false (keeping what it had) when it cannot.
  bool reload();
  // The commands as given (the file's reader does the same with its own).
  void set_gallery(std::vector<GalleryCommand> commands);
  void populate();
  void update_presence();
  void refresh();
  void pause_preview();
  void resume_preview();
  void resume_preview_if_paused();
  // Runs the shown command's preview again (its filter may have changed).
  void regenerate_preview();
  void set_items(std::shared_ptr<NVItemsSet> items);
  bool has_command_selected() const;
  // The OK action while the page is shown: false while the text is awaited.
  bool copy_selected_command();
  bool copy_preview_text();

  QTreeWidget *tree() const { return tree_; }
  PreviewGenerator *preview() const { return preview_; }
  ClipboardPreviewContainerWidget *preview_area() const { return preview_area_; }
  WaitForTextDlg *wait_dialog() const { return wait_dialog_; }
  const std::vector<GalleryCommand> &commands() const { return commands_; }
  // The first stored list holding an equal command: 1 context-menu list,
  // 2 commands library, 0 none; the row there, or -1.
  int list_holding_equal_command(const PelorinCommand &command, int *row = nullptr) const;

Q_SIGNALS:
  void add_command_requested(std::shared_ptr<NVCommandBase> command);
  void select_existing_command_requested(int tab_index, int command_index);

public Q_SLOTS:
  void tree_item_selected(QTreeWidgetItem *current, QTreeWidgetItem *previous);
  void add_to_list_btn_pressed();
  void select_existing_btn_pressed();
  void on_preview_text_updating();
  void on_preview_text_ready(const QString &text);
  void waiting_for_text_dlg_finished();
  void filter_changed(const QString &text);

protected:
  void changeEvent(QEvent *event) override;

private:
  void set_item_button(QTreeWidgetItem *item);
  void update_search_icon();
  static bool is_command_row(const QTreeWidgetItem *item);
  static bool is_builtin_row(const QTreeWidgetItem *item);
  const GalleryCommand *gallery_command_of(const QTreeWidgetItem *item) const;
  int builtin_presence(int type, int *row) const;

  NorvalesApp *window_;
  std::vector<GalleryCommand> commands_;
  QLineEdit *filter_;
  QAction *search_action_;
  QTreeWidget *tree_;
  ClipboardPreviewContainerWidget *preview_area_;
  PreviewGenerator *preview_;
  WaitForTextDlg *wait_dialog_ = nullptr;
  // A copy on OK that waits for its text: held until it is done or cancelled.
  modal::Hold copy_hold_;
  int selected_index_ = -1;
};
