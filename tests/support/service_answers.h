#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace testing_support {

/// A service answer {"code", "msg", "data"} as the wire carries it.
inline QByteArray envelope(const QJsonValue& data, int code = 200, const QString& msg = "ok") {
  return QJsonDocument(QJsonObject{{"code", code}, {"msg", msg}, {"data", data}}).toJson();
}

/// A getConfigAll answer: "data" is the configuration object as a JSON text.
inline QByteArray configAnswer(const QJsonObject& config) {
  return envelope(QString::fromUtf8(QJsonDocument(config).toJson(QJsonDocument::Compact)));
}

}  // namespace testing_support
