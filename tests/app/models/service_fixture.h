#pragma once

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <memory>

#include "app/managers/event_manager.h"
#include "app/managers/http_manager.h"
#include "app/models/data_model.h"
#include "engine/events/event_bus.h"
#include "engine/testing/fake_http_transport.h"
#include "engine/testing/manual_scheduler.h"
#include "support/app_harness.h"
#include "support/service_answers.h"

namespace testing_support {

/// A fresh application context (virtual time, default settings, empty data lists) with a scripted
/// service behind HttpManager.
class ServiceFixture : public ::testing::Test {
 protected:
  using Fake = engine::FakeHttpTransport;

  void SetUp() override { context().setHttpTransport(fake); }

  /// Runs everything due now (answers, event deliveries).
  void settle() { scheduler.runPending(); }

  /// A service answer {"code", "msg", "data"} as the wire carries it (see service_answers.h).
  static QByteArray envelope(const QJsonValue& data, int code = 200, const QString& msg = "ok") {
    return testing_support::envelope(data, code, msg);
  }
  /// Answers the next request to `path` with `data` under "code" 200.
  void answerNext(const QString& path, const QJsonValue& data) {
    fake->enqueue(path, Fake::answer(envelope(data)));
  }

  /// Counts deliveries of event type E from now on.
  template <class E>
  std::shared_ptr<int> countEvents() {
    auto n = std::make_shared<int>(0);
    subs_.push_back(EventManager::eventBus().on<E>([n](const E&) { ++*n; }));
    return n;
  }

  app::AppContext& context() { return harness_.context; }

  ContextHarness harness_;
  engine::ManualScheduler& scheduler = harness_.scheduler;
  std::shared_ptr<Fake> fake = std::make_shared<Fake>(scheduler);

 private:
  std::vector<engine::Handle> subs_;
};

/// A participant object with the fields every list shares; `extra` adds or overrides keys.
inline QJsonObject participant(const QString& nickname, const QJsonObject& extra = {}) {
  QJsonObject o{{"nickname", nickname},
                {"avatar", "http://img.test/" + nickname + ".png"},
                {"uids", "u-" + nickname}};
  for (auto it = extra.begin(); it != extra.end(); ++it) o[it.key()] = it.value();
  return o;
}

}  // namespace testing_support
