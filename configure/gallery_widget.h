// The gallery page: the ready-made commands of the gallery file, one of which
// can be added to the current list, with a preview of its text. A plain list
// for now; grouping, filtering and the painted rows come later.
#pragma once

#include "commands/gallery.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

class NVCommandBase;
class NVItemsSet;
class NorvalesApp;
class PreviewGenerator;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

class GalleryWidget : public QWidget {
  Q_OBJECT

public:
  GalleryWidget(NorvalesApp *window, QWidget *parent);

  // Reads the gallery file again; false (keeping what it had) when it cannot.
  bool reload();
  void refresh();
  void pause_preview();
  void resume_preview();
  void resume_preview_if_paused();
  void set_items(std::shared_ptr<NVItemsSet> items);
  bool has_command_selected() const;
  // The OK action while the page is shown: false while the text is awaited.
  bool copy_selected_command();

  QListWidget *list() const { return list_; }
  QPushButton *add_button() const { return add_button_; }
  PreviewGenerator *preview() const { return preview_; }

Q_SIGNALS:
  void add_command_requested(std::shared_ptr<NVCommandBase> command);
  void select_existing_command_requested(int tab_index, int command_index);

private:
  void current_row_changed(int row);
  void add_to_list_btn_pressed();

  NorvalesApp *window_;
  std::vector<GalleryCommand> commands_;
  QListWidget *list_;
  QPushButton *add_button_;
  QPlainTextEdit *preview_text_;
  PreviewGenerator *preview_;
  bool copy_waiting_ = false;
};
