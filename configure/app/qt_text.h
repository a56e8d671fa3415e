// Text between the core's UTF-16 strings and Qt's: both are UTF-16, so the
// code units pass unchanged.
#pragma once

#include <QString>
#include <QStringList>

#include <string>
#include <string_view>

inline QString to_qstring(std::u16string_view text) {
  return QString(reinterpret_cast<const QChar *>(text.data()), static_cast<qsizetype>(text.size()));
}

inline std::u16string to_u16string(const QString &text) {
  return std::u16string(reinterpret_cast<const char16_t *>(text.utf16()),
                        static_cast<std::size_t>(text.size()));
}
