// The two answers of the QR-code login: "loginQrcode" (the code's picture address and the login
// attempt's id) and "queryLoginQrcode" (whether the phone confirmed, for whom, with a token). The
// input is used twice for each: as the whole answer, and as the "data" of a successful one, the
// way the service wraps it. Both go through the service client and ServiceAnswer to the login
// page's readers. Besides the sanitizers' checks: one answer per request; a QR code is read only
// from a successful answer, with the address it carries and the id its decimal text says; a login
// is confirmed only by a successful answer with is_create_competition 1 and a token.

#include <QJsonValue>

#include "answer_run.h"
#include "app/json/decimal_int.h"
#include "app/managers/http_manager.h"
#include "app/managers/http_ports.h"
#include "app/managers/service_answer.h"
#include "app/models/qr_login_answer.h"

namespace {

// A successful service answer whose "data" is the input's bytes as they stand.
QByteArray successWith(const QByteArray& data) {
  return QByteArrayLiteral(R"({"code":200,"msg":"ok","data":)") + data + '}';
}

// What the login page does with the answer to its QR-code request.
void qrCode(AnswerRun& run, const QByteArray& body) {
  run.answerNext("/loginQrcode", body);
  int answers = 0;
  HttpManager::getInstance().post(
      HttpPorts::loginQrcode(), {{QStringLiteral("login_source"), QStringLiteral("Mac")}},
      [&answers](const HttpAnswer& answer) {
        ++answers;
        const ServiceAnswer reply("getQrcode", answer);
        const std::optional<QrLoginCode> code = readQrLoginCode(reply);
        if (!code) return;
        FUZZ_CHECK(reply.succeeded(), "loginQrcode: a code only from a successful answer");
        const QJsonObject data = reply.dataOrEmpty();
        const QJsonValue address = data.value(QStringLiteral("qrcode"));
        FUZZ_CHECK(address.isString() && address.toString() == code->qrcode,
                   "loginQrcode: the address is the answer's own text");
        const QJsonValue id = data.value(QStringLiteral("id"));
        FUZZ_CHECK(id.isString() && parseDecimalInt(id.toString()) == code->id,
                   "loginQrcode: the id is the answer's decimal text");
      });
  run.settle();
  FUZZ_CHECK(answers == 1, "loginQrcode: one answer per request");
}

// What the login page does with the answer to one of its polls.
void poll(AnswerRun& run, const QByteArray& body) {
  run.answerNext("/queryLoginQrcode", body);
  int answers = 0;
  HttpManager::getInstance().post(
      HttpPorts::queryLoginQrcode(), {{QStringLiteral("id"), qint64(7)}},
      [&answers](const HttpAnswer& answer) {
        ++answers;
        const ServiceAnswer reply("checkLogin", answer);
        const QrLoginPoll state = readQrLoginPoll(reply);
        if (!reply.succeeded()) {
          FUZZ_CHECK(state == QrLoginPoll::Waiting, "queryLoginQrcode: a failure keeps waiting");
          return;
        }
        if (state != QrLoginPoll::Confirmed) return;
        const QJsonObject data = reply.dataOrEmpty();
        const QJsonValue create = data.value(QStringLiteral("is_create_competition"));
        FUZZ_CHECK(create.isDouble() && create.toDouble() == 1,
                   "queryLoginQrcode: confirmed only for an organiser");
        const QJsonValue token = data.value(QStringLiteral("token"));
        FUZZ_CHECK(!token.isUndefined() && !token.isNull(),
                   "queryLoginQrcode: confirmed only with a token");
      });
  run.settle();
  FUZZ_CHECK(answers == 1, "queryLoginQrcode: one answer per request");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  AnswerRun::quietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes = AnswerRun::bytes(data, size);
  AnswerRun run;
  for (const QByteArray& body : {bytes, successWith(bytes)}) {
    qrCode(run, body);
    poll(run, body);
  }
  return 0;
}
