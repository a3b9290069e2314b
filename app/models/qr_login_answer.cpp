/*
 * Reads the two answers of the QR login, the code to show and the state of a poll, without keeping
 * any state between calls.
 */
#include "app/models/qr_login_answer.h"

#include <QJsonValue>

#include "app/json/decimal_int.h"

std::optional<QrLoginCode> readQrLoginCode(const ServiceAnswer& reply) {
  if (!reply.succeeded()) return std::nullopt;
  const QJsonObject data = reply.dataOrEmpty();
  const QJsonValue qrcode = data.value(QStringLiteral("qrcode"));
  // toString() converts nothing: an "id" sent as a JSON number yields an empty text here.
  const auto id = parseDecimalInt(data.value(QStringLiteral("id")).toString());
  if (!qrcode.isString() || !id) return std::nullopt;
  return QrLoginCode{qrcode.toString(), *id};
}

QrLoginPoll readQrLoginPoll(const ServiceAnswer& reply) {
  if (!reply.succeeded()) return QrLoginPoll::Waiting;
  const QJsonObject data = reply.dataOrEmpty();
  const QJsonValue create = data.value(QStringLiteral("is_create_competition"));
  // Only the JSON number 1 passes; true, "1" or a missing key ends as Refused.
  if (create.isDouble() && create.toDouble() == 1) {
    const QJsonValue token = data.value(QStringLiteral("token"));
    return token.isUndefined() || token.isNull() ? QrLoginPoll::Waiting : QrLoginPoll::Confirmed;
  }
  return QrLoginPoll::Refused;
}
