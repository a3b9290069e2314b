/*
 * Reads JSON fields at two levels of strictness: realOf and intFromText accept a number or its
 * text, while the readers that take a key insist on the JSON type itself. The optional readers
 * filter out null and absent first, so a value of the wrong type still throws. Error messages
 * quote the value found through textOf.
 */
#include "app/json/json_fields.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>
#include <limits>

#include "app/json/decimal_int.h"
#include "app/json/format_error.h"

namespace {

// The range is tested before the cast because converting a double that does not fit an int is
// undefined behaviour. 3.0 gives 3; 3.5 and 3e9 give nothing.
std::optional<int> integralValue(double v) {
  if (!std::isfinite(v) || v != std::floor(v)) return std::nullopt;
  if (v < double(std::numeric_limits<int>::min()) || v > double(std::numeric_limits<int>::max()))
    return std::nullopt;
  return int(v);
}

// Keeps a missing key ("absent") apart from an explicit null ("null") in error messages.
QString describe(const QJsonObject& object, const QString& key) {
  return object.contains(key) ? JsonFields::textOf(object.value(key)) : QStringLiteral("absent");
}

}  // namespace

QString JsonFields::textOf(const QJsonValue& value) {
  switch (value.type()) {
    case QJsonValue::String:
      return value.toString();
    case QJsonValue::Double: {
      const double v = value.toDouble();
      // Whole numbers below 9.0e15 are exact in a double and fit a qint64, so 5.0 prints as "5".
      // Anything else gets 17 significant digits, enough to read the same double back.
      if (v == std::floor(v) && std::abs(v) < 9.0e15) return QString::number(qint64(v));
      return QString::number(v, 'g', 17);
    }
    case QJsonValue::Bool:
      return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array:
      return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
      return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    default:
      return QStringLiteral("null");
  }
}

double JsonFields::realOf(const QJsonValue& value) {
  double v = 0;
  bool ok = false;
  if (value.isDouble()) {
    v = value.toDouble();
    ok = true;
  } else if (value.isString()) {
    v = value.toString().trimmed().toDouble(&ok);
  }
  if (!ok || !std::isfinite(v)) throw FormatError("Invalid double: " + textOf(value));
  return v;
}

// The number 5.0 and the text " 5 " both give 5, but the text "5.0" is refused, as parseDecimalInt
// allows digits only.
int JsonFields::intFromText(const QJsonValue& value) {
  std::optional<int> v;
  if (value.isDouble())
    v = integralValue(value.toDouble());
  else if (value.isString())
    v = parseDecimalInt(value.toString());
  if (!v) throw FormatError("Invalid integer: " + textOf(value));
  return *v;
}

int JsonFields::requiredInt(const QJsonObject& object, const QString& key) {
  const QJsonValue value = object.value(key);
  std::optional<int> v;
  // An absent key yields an undefined value, which is no double, so it throws as well. So does the
  // text "5", unlike in intFromText.
  if (value.isDouble()) v = integralValue(value.toDouble());
  if (!v) throw FormatError("Not an integer: \"" + key + "\" is " + describe(object, key));
  return *v;
}

std::optional<int> JsonFields::optionalInt(const QJsonObject& object, const QString& key) {
  const QJsonValue value = object.value(key);
  if (value.isNull() || value.isUndefined()) return std::nullopt;
  return requiredInt(object, key);
}

QString JsonFields::requiredText(const QJsonObject& object, const QString& key) {
  const QJsonValue value = object.value(key);
  if (!value.isString())
    throw FormatError("Not a text: \"" + key + "\" is " + describe(object, key));
  return value.toString();
}

QString JsonFields::textOrEmpty(const QJsonObject& object, const QString& key) {
  const QJsonValue value = object.value(key);
  if (value.isNull() || value.isUndefined()) return {};
  return requiredText(object, key);
}

QJsonObject JsonFields::objectOrEmpty(const QJsonObject& object, const QString& key) {
  const QJsonValue value = object.value(key);
  if (value.isNull() || value.isUndefined()) return {};
  if (!value.isObject())
    throw FormatError("Not an object: \"" + key + "\" is " + describe(object, key));
  return value.toObject();
}
