#pragma once

#include <QString>
#include <optional>

#include "app/managers/service_answer.h"

/// The QR code a successful loginQrcode answer gives: the picture's address and the login
/// attempt's id (a decimal text in the answer).
struct QrLoginCode {
  QString qrcode;
  int id = 0;
};

/// What one queryLoginQrcode answer says about the login attempt.
enum class QrLoginPoll {
  Waiting,    ///< no usable answer, or not confirmed yet: keep asking
  Confirmed,  ///< the phone confirmed for an organiser and a token came with it
  Refused,    ///< confirmed by someone who may not run competitions
};

/// The QR code in a successful answer; nothing when it lacks the address or a decimal id.
std::optional<QrLoginCode> readQrLoginCode(const ServiceAnswer& reply);
/// What a poll's answer says.
QrLoginPoll readQrLoginPoll(const ServiceAnswer& reply);
