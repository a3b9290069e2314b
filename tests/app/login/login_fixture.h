#pragma once

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>
#include <memory>

#include "app/managers/http_manager.h"
#include "app/managers/router_manager.h"
#include "app/models/data_model.h"
#include "app/untils/app_forced_upgrade_data.h"
#include "app/untils/my_consts.h"
#include "app/untils/ok_toast.h"
#include "engine/testing/fake_http_transport.h"
#include "support/app_harness.h"
#include "support/service_answers.h"

namespace login_tests {

using Fake = engine::FakeHttpTransport;

/// A screen that only marks where navigation went ("/main" and "/scanPage" belong to others).
class MarkerPage : public engine::Page {
 public:
  using Page::Page;
};

/// The application's route table with marker screens for the routes these tests leave.
inline std::vector<engine::RouteEntry> loginRoutes(engine::Scheduler& s) {
  std::vector<engine::RouteEntry> routes = RouterManager::routes();
  for (auto& r : routes) {
    if (r.name == "/main" || r.name == "/scanPage")
      r.factory = [&s](const QVariantList&) { return std::make_unique<MarkerPage>(s); };
  }
  return routes;
}

using testing_support::configAnswer;
using testing_support::envelope;

/// The application under virtual time with a scripted service; every endpoint has a harmless
/// default answer (service failure) unless a test queues its own.
class LoginFixture : public ::testing::Test {
 protected:
  testing_support::AppHarness h{loginRoutes(h.scheduler)};
  std::shared_ptr<Fake> fake = std::make_shared<Fake>(h.scheduler);

  void SetUp() override {
    h.context().setHttpTransport(fake);
    AppForcedUpgradeData::appVersion() = "1.0.0";
    for (const char* path : {"/getConfigAll", "/loginQrcode", "/queryLoginQrcode",
                             "/competitionDetail", "/competitionUserAll", "/competitionGetMatch"})
      fake->setDefault(path, Fake::answer(envelope(QJsonValue(), 500, "unscripted")));
  }

  /// Body parameters of the `n`-th request to `path`.
  QUrlQuery body(const QString& path, std::size_t n = 0) const {
    std::size_t seen = 0;
    for (const auto& r : fake->requests()) {
      if (!r.url.path().endsWith(path)) continue;
      if (seen++ == n) return QUrlQuery(QString::fromUtf8(r.body));
    }
    ADD_FAILURE() << "no request " << n << " to " << path.toStdString();
    return {};
  }
  /// Text of the toast on screen, or "" when none.
  QString toastText() {
    auto* toast = dynamic_cast<OkToast*>(h.app->toasts().current());
    return toast ? toast->text() : QString();
  }
  template <class T>
  T* topDialog() {
    return dynamic_cast<T*>(h.app->dialogs().topContent());
  }
  QString route() { return h.navigator().currentRoute(); }
};

}  // namespace login_tests
