#pragma once

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <memory>
#include <ostream>

#include "app/managers/event_manager.h"
#include "app/managers/router_manager.h"
#include "app/models/data_model.h"
#include "app/models/vos/user_vo.h"
#include "app/untils/my_consts.h"
#include "engine/testing/fake_http_transport.h"
#include "engine/ui/image_loader.h"
#include "support/app_harness.h"
#include "support/service_answers.h"

/// Readable QStrings in test messages and failures.
inline std::ostream& operator<<(std::ostream& os, const QString& s) {
  return os << s.toStdString();
}
inline void PrintTo(const QString& s, std::ostream* os) {
  *os << '"' << s.toStdString() << '"';
}

namespace bracket_tests {

using Fake = engine::FakeHttpTransport;

/// A participant record as the stage lists hold them.
inline std::shared_ptr<UserVo> user(const QString& nickname, std::optional<int> ranking) {
  auto u = std::make_shared<UserVo>();
  u->nickname = nickname;
  u->ranking = ranking;
  u->uids = "id-" + nickname;
  u->headerUrl = "http://img.test/" + nickname + ".png";
  return u;
}

/// A participant object of a match answer holding `contest` (or the first-stage `ranking`).
inline QJsonObject stageEntry(const QString& nickname, const QString& contest) {
  return QJsonObject{{"nickname", nickname},
                     {"avatar", "http://img.test/" + nickname + ".png"},
                     {"uids", "id-" + nickname},
                     {"contest", contest}};
}

/// A match answer with every place of every stage held.
inline QJsonObject fullBracket() {
  QJsonObject data;
  QJsonArray audition;
  for (int n = 1; n <= 27; ++n) {
    QJsonObject o = stageEntry(QStringLiteral("Pilot%1").arg(n), QString());
    o.remove("contest");
    o["ranking"] = n;
    audition.append(o);
  }
  data["audition"] = audition;
  const std::pair<const char*, int> stages[] = {{"c", 18}, {"b", 12}, {"a", 8},
                                                {"s", 4},  {"ss", 4}, {"sss", 3}};
  for (const auto& [key, count] : stages) {
    QJsonArray list;
    for (int n = 1; n <= count; ++n)
      list.append(stageEntry(QStringLiteral("%1-%2").arg(QString(key).toUpper()).arg(n),
                             QString(key) + QString::number(n)));
    data[key] = list;
  }
  return data;
}

/// What was pushed to "/video03": the screen there is replaced by a recorder, so the tests see
/// the arguments a tap passes without playing the video.
struct VideoRecorder {
  std::vector<QVariantList> pushes;
};

/// The application's route table with "/video03" recording its arguments, and an empty "/base"
/// screen to lie under the screens a test opens (so they can be popped).
inline std::vector<engine::RouteEntry> recordingRoutes(std::shared_ptr<VideoRecorder> recorder) {
  std::vector<engine::RouteEntry> routes = RouterManager::routes();
  routes.push_back(engine::RouteEntry{"/base",
                                      [](const QVariantList&) -> std::unique_ptr<engine::Page> {
                                        return std::make_unique<engine::Page>(
                                            app::AppContext::current().scheduler());
                                      },
                                      engine::Transition::FadeIn, std::nullopt, std::nullopt});
  for (auto& route : routes) {
    if (route.name != QLatin1String("/video03")) continue;
    route.factory = [recorder](const QVariantList& arguments) -> std::unique_ptr<engine::Page> {
      recorder->pushes.push_back(arguments);
      return std::make_unique<engine::Page>(app::AppContext::current().scheduler());
    };
  }
  return routes;
}

/// The application under virtual time with a scripted service; pictures load from a stand-in
/// loader that draws a plain coloured square for every address.
class BracketFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    h.context().setHttpTransport(fake);
    h.context().setImageLoader(std::make_shared<engine::ImageLoader>(
        h.scheduler,
        [sched = &h.scheduler](const QUrl& url, engine::ImageLoader::FetchDone done) {
          sched->post([url, done] { done({true, picture(url), {}}); });
        },
        engine::ImageLoader::Options{}));
    MyConsts::competitionId() = 42;
    h.navigator().pushNamed("/base");
  }

  /// A small PNG whose colour follows the address, so avatars differ on screenshots.
  static QByteArray picture(const QUrl& url) {
    QImage image(64, 64, QImage::Format_ARGB32);
    const uint hash = qHash(url.toString());
    image.fill(QColor::fromHsv(int(hash % 360), 150, 220));
    QPainter p(&image);
    p.setBrush(QColor::fromHsv(int((hash / 7) % 360), 200, 120));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(14, 10, 36, 36));
    p.drawRoundedRect(QRectF(8, 44, 48, 30), 14, 14);
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
  }

  /// Every match fetch from now on is answered with `data`.
  void answerMatchWith(const QJsonObject& data) {
    fake->setDefault("/competitionGetMatch", Fake::answer(testing_support::envelope(data)));
  }
  std::size_t matchFetches() const { return fake->countFor("/competitionGetMatch"); }

  /// Counts deliveries of event type E from now on.
  template <class E>
  std::shared_ptr<int> countEvents() {
    auto n = std::make_shared<int>(0);
    subs_.push_back(EventManager::eventBus().on<E>([n](const E&) { ++*n; }));
    return n;
  }

  /// Pushes `route` (with `arguments`) and returns its page.
  template <class P>
  P* open(const QString& route, const QVariantList& arguments = {}) {
    EXPECT_TRUE(h.navigator().pushNamed(route, arguments));
    h.scheduler.runPending();
    return dynamic_cast<P*>(h.navigator().currentPage());
  }

  /// Lets image decoding on the loader's workers come back, then settles.
  void settlePictures() {
    for (int i = 0; i < 20; ++i) {
      h.scheduler.waitForPosted(std::chrono::milliseconds(200));
      h.advance(20);
    }
  }

  /// Renders the screen and saves it under <build>/bracket_shots/ for a person to look at.
  QImage shot(const QString& name) {
    const QImage image = h.grab();
    QDir().mkpath(ZV_BINARY_DIR "/bracket_shots");
    image.save(ZV_BINARY_DIR "/bracket_shots/" + name);
    return image;
  }

  /// The arguments of the last push to "/video03".
  QVariantList lastVideoArguments() const {
    return video->pushes.empty() ? QVariantList() : video->pushes.back();
  }

  std::shared_ptr<VideoRecorder> video = std::make_shared<VideoRecorder>();
  testing_support::AppHarness h{recordingRoutes(video)};
  std::shared_ptr<Fake> fake = std::make_shared<Fake>(h.scheduler);

 private:
  std::vector<engine::Handle> subs_;
};

}  // namespace bracket_tests
