#include "configure/widgets/whitespace_text.h"

#include "configure/app/qt_text.h"

namespace {
constexpr char16_t middle_dot = u'\u00B7';
constexpr char16_t return_mark = u'\u21B5';
} // namespace

QString make_whitespace_visible(std::u16string_view text) {
  QString result = to_qstring(text);
  // Spaces go first, because the tab's replacement contains plain spaces that must stay.
  result.replace(QLatin1Char(' '), QChar(middle_dot));
  result.replace(QLatin1Char('\t'), QStringLiteral(u" \u2192 "));
  result.replace(QLatin1Char('\n'), QChar(return_mark));
  result.remove(QLatin1Char('\r'));
  return result;
}

QString make_whitespace_visible_multiline(std::u16string_view text) {
  QString result = make_whitespace_visible(text);
  result.replace(QChar(return_mark), QStringLiteral(u"\u21B5\n"));
  return result;
}
