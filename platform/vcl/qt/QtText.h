// Conversions between the core's UTF-16 text and QString. Both are UTF-16
// code units, so the conversion copies units and never validates: a lone
// surrogate typed into a field reaches the store unchanged.
#pragma once

#include <QString>

#include "text.h"

inline QString ToQString(selvora::TextView text) {
  return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

inline selvora::Text ToText(const QString& text) {
  return selvora::Text(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size()));
}
