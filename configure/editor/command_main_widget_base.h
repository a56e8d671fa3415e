// The base of the editor pages that the command-type controllers show.
#pragma once

#include <QWidget>

class QSettings;

class CommandMainWidgetBase : public QWidget {
public:
  using QWidget::QWidget;

  // What the page keeps between runs (splitter positions and the like),
  // written and read with the window's layout.
  virtual void save_settings(QSettings &settings);
  virtual void restore_settings(QSettings &settings);
};
