#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

/// Readers for the fields of service answers. Each either returns the value or throws a
/// FormatError naming what was wrong; none guesses a value for data it cannot read.
class JsonFields {
 public:
  /// The value as text: a string as it stands, a number in its shortest decimal form, a bool as
  /// "true"/"false", an array or object as compact JSON, null or absent as "null".
  static QString textOf(const QJsonValue& value);
  /// The value read as a real number from its text form; "Invalid double" otherwise.
  static double realOf(const QJsonValue& value);
  /// The value read as a decimal integer from its text form; "Invalid integer" otherwise.
  static int intFromText(const QJsonValue& value);
  /// A JSON number with an integral value; `key` names the field in the error.
  static int requiredInt(const QJsonObject& object, const QString& key);
  /// As requiredInt, but null or absent gives no value.
  static std::optional<int> optionalInt(const QJsonObject& object, const QString& key);
  /// A JSON string; `key` names the field in the error.
  static QString requiredText(const QJsonObject& object, const QString& key);
  /// A JSON string, or the empty string when the key is absent or null.
  static QString textOrEmpty(const QJsonObject& object, const QString& key);
  /// A nested object, or an empty object when the key is absent or null.
  static QJsonObject objectOrEmpty(const QJsonObject& object, const QString& key);
};
