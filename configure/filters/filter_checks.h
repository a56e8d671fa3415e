// The checks of what the user types into a filter: each gives the message to
// show under the field, or an empty text when the input is fine. They refuse
// exactly what the core's filter refuses.
#pragma once

#include <QString>

#include <string>

// An extensions list ("jpg; png"): names any of " < > | * / : ? \ and the
// control characters, each once, in the order they first appear.
QString extensions_error(const QString &text);
// A wildcard pattern, which may hold * and ?: names any of " / < > \ | : and
// the control characters.
QString filename_characters_error(const QString &text);
// A regular expression that the filter cannot compile: "Invalid regex" and
// the regex engine's own description of the fault.
QString regex_error(const QString &text);

// Stored extensions as the fields show them: "jpg;png" becomes "jpg; png".
QString extensions_for_display(const std::u16string &extensions);
