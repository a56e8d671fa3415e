// The file dialog of export and import: JSON files, starting in the folder
// last used for either, which it remembers.
#pragma once

#include <QFileDialog>
#include <QString>

class QWidget;

// The chosen file, or empty when the user cancelled. The folder of a chosen
// file is stored at once, whatever becomes of the file.
QString choose_commands_file(QWidget *parent, const QString &title, QFileDialog::AcceptMode mode);
