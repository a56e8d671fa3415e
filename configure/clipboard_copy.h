// Puts a text on the clipboard for OK, telling the user when that failed.
#pragma once

#include <string>

class QWidget;

// False (after a warning box over the window) when the clipboard could not
// be opened or written.
bool copy_text_to_clipboard(QWidget *window, const std::u16string &text);
