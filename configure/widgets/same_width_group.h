// Gives a set of widgets one common width: the widest preferred width among
// the measured ones.
#pragma once

#include <vector>

class QWidget;

class SameWidthGroup {
public:
  // A measured widget is sized too; any other is only sized.
  void add(QWidget *widget, bool measure = true);
  // Once, after the panel's widgets exist.
  void apply();

private:
  std::vector<QWidget *> measured_;
  std::vector<QWidget *> sized_;
};
