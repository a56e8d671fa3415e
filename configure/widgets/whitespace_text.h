// Whitespace shown as visible marks, for texts whose spaces, tabs and line
// breaks matter (separators, start and end texts).
#pragma once

#include <QString>

#include <string_view>

// Spaces become U+00B7, tabs " U+2192 ", line feeds U+21B5; carriage returns go.
QString make_whitespace_visible(std::u16string_view text);
// The same, but each mark keeps its line break after it, for multi-line edits.
QString make_whitespace_visible_multiline(std::u16string_view text);
