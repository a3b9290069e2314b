// The two configuration texts of getConfigAll: "gp_login" (read by the login screen) and
// "vantorq_forced_upgrade" (read by the update check). The input is used twice: as the whole
// answer, and as the configuration text inside a well-formed answer, the way the service sends
// it. Both go through the service client and ServiceAnswer::config; the update configuration then
// through the whole update check (without a screen, so no dialog opens). Besides the sanitizers'
// checks it holds the version rule to its promise: of two versions, at most one is newer.

#include <QJsonValue>
#include <QVariant>

#include "answer_run.h"
#include "app/managers/http_manager.h"
#include "app/managers/http_ports.h"
#include "app/managers/service_answer.h"
#include "app/untils/app_forced_upgrade_data.h"

namespace {

// What the login screen does with the answer to its permission request.
void loginPermission(AnswerRun& run, const QByteArray& body) {
  run.answerNext("/getConfigAll", body);
  int answers = 0;
  HttpManager::getInstance().post(
      HttpPorts::getConfigAll(), {{QStringLiteral("name"), QStringLiteral("gp_login")}},
      [&answers](const HttpAnswer& answer) {
        ++answers;
        const ServiceAnswer reply("_getGPLogin", answer);
        if (!reply.succeeded()) return;
        const auto config = reply.config();
        if (!config) return;
        const QJsonValue allow = config->value(QStringLiteral("allowLogin"));
        (void)allow.toVariant().toString();
        (void)(allow.isString() && allow.toString() == QLatin1String("1"));
      });
  run.settle();
  FUZZ_CHECK(answers == 1, "gp_login: one answer per request");
}

void updateCheck(AnswerRun& run, const QByteArray& body) {
  AppForcedUpgradeData::appVersion() = QStringLiteral("1.0.0");
  AppForcedUpgradeData::latestVersion().clear();
  AppForcedUpgradeData::isAppUpgrade() = false;
  run.answerNext("/getConfigAll", body);
  AppForcedUpgradeData::checkUpgradeApp(nullptr);
  run.settle();
  const QString latest = AppForcedUpgradeData::latestVersion();
  if (AppForcedUpgradeData::isAppUpgrade())
    FUZZ_CHECK(latest != AppForcedUpgradeData::appVersion(), "update: newer is not equal");
  const auto forward = AppForcedUpgradeData::isUpgrade(QStringLiteral("1.0.0"), latest);
  const auto backward = AppForcedUpgradeData::isUpgrade(latest, QStringLiteral("1.0.0"));
  FUZZ_CHECK(!(forward.value_or(false) && backward.value_or(false)),
             "update: of two versions at most one is newer");
  FUZZ_CHECK(!AppForcedUpgradeData::isDownloading(), "update: nothing downloads unasked");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  AnswerRun::quietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes = AnswerRun::bytes(data, size);
  AnswerRun run;
  for (const QByteArray& body : {bytes, AnswerRun::textAnswer(bytes)}) {
    loginPermission(run, body);
    updateCheck(run, body);
  }
  return 0;
}
