// A message box with fixed buttons, run through the window's modal loop.
#pragma once

#include <QMessageBox>

class QString;
class QWidget;

// The button the user pressed.
QMessageBox::StandardButton
show_message_box(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text,
                 QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                 QMessageBox::StandardButton default_button = QMessageBox::NoButton);
