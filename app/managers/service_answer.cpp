/*
 * Judges a decoded answer once, in the constructor, and then serves its parts from a kept copy.
 * The readers differ in strictness: some throw FormatError on a wrong shape, some fall back to an
 * empty value, and config logs and returns nothing.
 */
#include "app/managers/service_answer.h"

#include <QJsonDocument>

#include "app/json/format_error.h"
#include "app/json/json_fields.h"
#include "engine/core/log.h"

ServiceAnswer::ServiceAnswer(const char* fetch, const HttpAnswer& answer)
    : fetch_(QString::fromUtf8(fetch)), answer_(answer) {
  if (!answer_) {
    engine::logLine(fetch, QStringLiteral("no answer"));
    return;
  }
  // The code must be a JSON number: the text "200" counts as refused, and so does a missing code.
  const QJsonValue code = answer_->value(QStringLiteral("code"));
  succeeded_ = code.isDouble() && code.toDouble() == 200;
  if (!succeeded_) engine::logLine(fetch, "code " + JsonFields::textOf(code) + " msg " + message());
}

QString ServiceAnswer::message() const {
  if (!answer_) return {};
  const QJsonValue msg = answer_->value(QStringLiteral("msg"));
  return msg.isString() ? msg.toString() : QString();
}

QJsonObject ServiceAnswer::data() const {
  // Without an answer the value is null, which fails the object test and throws like data of a
  // wrong type.
  const QJsonValue data = answer_ ? answer_->value(QStringLiteral("data")) : QJsonValue();
  if (!data.isObject()) throw FormatError("Not an object: \"data\" is " + JsonFields::textOf(data));
  return data.toObject();
}

QJsonArray ServiceAnswer::list(const QString& key) const {
  const QJsonValue v = data().value(key);
  if (!v.isArray())
    throw FormatError("Not a list: \"data\" → \"" + key + "\" is " + JsonFields::textOf(v));
  return v.toArray();
}

QJsonObject ServiceAnswer::dataOrEmpty() const {
  return answer_ ? answer_->value(QStringLiteral("data")).toObject() : QJsonObject();
}

std::optional<QJsonObject> ServiceAnswer::config() const {
  if (!succeeded_) return std::nullopt;
  // succeeded_ is true only when answer_ holds a value, so the dereference needs no test of its
  // own.
  const QJsonValue data = answer_->value(QStringLiteral("data"));
  const QJsonDocument doc =
      data.isString() ? QJsonDocument::fromJson(data.toString().toUtf8()) : QJsonDocument();
  if (!doc.isObject()) {
    engine::logLine(fetch_.toStdString(), QStringLiteral("configuration is not a JSON object"));
    return std::nullopt;
  }
  return doc.object();
}
