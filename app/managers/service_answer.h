#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <optional>

#include "app/managers/http_manager.h"

/// The envelope of one service answer: "code" (200 means success), "msg" and "data". Every
/// answer of the service is read through it. Writes a log line, labelled with the fetch's name,
/// when there is no answer or the service refused.
class ServiceAnswer {
 public:
  ServiceAnswer(const char* fetch, const HttpAnswer& answer);

  bool noAnswer() const { return !answer_.has_value(); }
  /// An answer whose "code" is the number 200.
  bool succeeded() const { return succeeded_; }
  /// The "msg" text, or the empty string.
  QString message() const;
  /// "data" as an object; throws FormatError when it is not one.
  QJsonObject data() const;
  /// "data" as an object, or an empty object when it is not one (for readers that treat every
  /// missing field alike).
  QJsonObject dataOrEmpty() const;
  /// "data" → `key` as an array; throws FormatError when it is not one.
  QJsonArray list(const QString& key) const;
  /// The configuration of a successful getConfigAll answer: "data" is a JSON text holding an
  /// object. Nothing (and a log line) when the answer failed or the text is not an object.
  std::optional<QJsonObject> config() const;

 private:
  QString fetch_;
  HttpAnswer answer_;
  bool succeeded_ = false;
};
