// Puts a text on the clipboard for OK, telling the user when that failed.
#pragma once

#include <QString>

#include <string>

class QWidget;

// False (after a warning box over the window) when the clipboard could not
// be opened or written.
bool copy_text_to_clipboard(QWidget *window, const std::u16string &text);

// What a preview shows for a run that failed instead of making a text.
QString text_not_generated(const QString &error);

// Says over the window why OK copies nothing, so that the window stays open
// rather than closing as if the text had been copied.
void warn_text_not_generated(QWidget *window, const QString &error);
