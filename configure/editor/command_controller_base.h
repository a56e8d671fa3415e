// A controller for one kind of command: it owns that kind's editor page and
// takes the current command when it is of its kind.
#pragma once

#include <QObject>

#include <memory>

class CommandMainWidgetBase;
class NVCommandBase;
class QWidget;

class CommandControllerBase : public QObject {
public:
  CommandControllerBase(QWidget *window, QObject *parent);

  QWidget *window() const { return window_; }
  int page_index() const { return page_index_; }
  void set_page_index(int index) { page_index_ = index; }

  virtual CommandMainWidgetBase *create_main_widget(QWidget *parent) = 0;
  virtual void before_selection_restored() = 0;
  // True when the command is of this controller's kind; it then shows it.
  virtual bool set_command(std::shared_ptr<NVCommandBase> command) = 0;
  // Shows the current command again (new items, a discard).
  virtual void refresh();
  virtual void pause_preview();
  virtual void resume_preview();
  virtual void set_editor_visible(bool visible);
  virtual bool has_editor() const;
  virtual bool can_duplicate() const;
  // Copies the current command's text; false while that has to wait.
  virtual bool copy_to_clipboard();

private:
  QWidget *window_;
  int page_index_ = -1;
};
