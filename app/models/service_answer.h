#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include "app/managers/http_manager.h"

/// The envelope of one service answer: "code" (200 means success), "msg" and "data". Writes a
/// log line, labelled with the fetch's name, when there is no answer or the service refused.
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
  /// "data" → `key` as an array; throws FormatError when it is not one.
  QJsonArray list(const QString& key) const;

 private:
  QString fetch_;
  HttpAnswer answer_;
  bool succeeded_ = false;
};
