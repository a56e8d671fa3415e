#include "configure/filters/filter_checks.h"

#include "configure/app/qt_text.h"
#include "core/item_filter.h"

#include <QCoreApplication>

namespace {

// The checks belong to the filter widgets: their texts are translated there.
QString tr(const char *text) {
  return QCoreApplication::translate("PLFilterWidgetBase", text);
}

// Every offending character once, in the order of its first appearance.
QString offending_characters(const QString &text, QStringView refused) {
  QString found;
  for (const QChar c : text) {
    if ((c.unicode() < 0x20 || refused.contains(c)) && !found.contains(c)) found.append(c);
  }
  return found;
}

QString characters_error(const QString &text, QStringView refused, const char *message) {
  const QString found = offending_characters(text, refused);
  return found.isEmpty() ? QString() : tr(message) + found;
}

} // namespace

QString extensions_error(const QString &text) {
  return characters_error(text, u"\"<>|*/:?\\", "Invalid characters for extensions: ");
}

QString filename_characters_error(const QString &text) {
  return characters_error(text, u"\"/<>\\|:", "Invalid filename characters: ");
}

QString regex_error(const QString &text) {
  if (text.isEmpty()) return {};
  const auto error = regex_compile_error(to_u16string(text));
  if (!error) return {};
  // The description from its first ": " on, or all of it without one.
  const QString description =
      QString::fromUtf8(error->data(), static_cast<qsizetype>(error->size()));
  const qsizetype colon = description.indexOf(QStringLiteral(": "));
  return tr("Invalid regex") + (colon < 0 ? description : description.mid(colon));
}

QString extensions_for_display(const std::u16string &extensions) {
  return to_qstring(extensions).replace(QLatin1Char(';'), QStringLiteral("; "));
}
