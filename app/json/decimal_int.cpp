/*
 * The pattern settles the form, toInt the range: " +42 " gives 42, "4.2" and "2147483648" give
 * nullopt.
 */
#include "app/json/decimal_int.h"

#include <QRegularExpression>

std::optional<int> parseDecimalInt(const QString& text) {
  static const QRegularExpression decimal(QStringLiteral("^\\s*[+-]?[0-9]+\\s*$"));
  if (!decimal.match(text).hasMatch()) return std::nullopt;
  bool ok = false;
  const int value = text.trimmed().toInt(&ok, 10);
  if (!ok) return std::nullopt;
  return value;
}
