#pragma once

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "app/managers/event_manager.h"
#include "app/managers/router_manager.h"
#include "app/managers/sound_manager.h"
#include "app/models/data_model.h"
#include "app/pages/main_video_base.h"
#include "engine/media/audio_player.h"
#include "engine/media/video_player.h"
#include "engine/testing/fake_http_transport.h"
#include "engine/ui/image_loader.h"
#include "support/app_harness.h"

namespace boards_test {

/// A video player that plays nothing: the test decides when (and whether) initialisation ends.
class FakeVideoPlayer : public engine::VideoPlayer {
 public:
  struct Log {
    int initializations = 0;
    int plays = 0;
    int pauses = 0;
    int releases = 0;
    bool throwOnRelease = false;
    QString path;
    InitDone pending;
    double ratio = 16.0 / 9.0;
    bool initialized = false;
    bool playing = false;
  };
  explicit FakeVideoPlayer(std::shared_ptr<Log> log) : log_(std::move(log)) {}

  void initialize(const QString& path, InitDone done) override {
    ++log_->initializations;
    log_->path = path;
    log_->pending = [log = log_, done](bool ok, const QString& e) {
      log->initialized = ok;
      done(ok, e);
    };
  }
  void play() override {
    if (released_) return;
    ++log_->plays;
    log_->playing = true;
  }
  void pause() override {
    if (released_) return;
    ++log_->pauses;
    log_->playing = false;
  }
  void release() override {
    if (released_) return;
    released_ = true;
    ++log_->releases;
    log_->playing = false;
    if (log_->throwOnRelease) throw std::runtime_error("decoder busy");
  }
  bool isInitialized() const override { return log_->initialized; }
  bool isPlaying() const override { return log_->playing; }
  double aspectRatio() const override { return log_->initialized ? log_->ratio : 1.0; }
  QVideoSink* videoSink() override { return nullptr; }

 private:
  std::shared_ptr<Log> log_;
  bool released_ = false;
};

/// An audio player whose loads the test answers, counting plays and releases. With a clock it
/// also keeps what is heard: every play starts a voice of `length` from the sound's start, and
/// the player's own earlier voice ends there (a player plays one sound at a time, as the real one
/// rewinds); release ends it too. Voices of different players overlap.
class FakeAudioPlayer : public engine::AudioPlayer {
 public:
  struct Voice {
    QString path;
    const void* player;
    engine::Millis start;
    engine::Millis end;
  };
  struct Log {
    std::vector<QString> loads;  // paths, in order
    std::map<QString, int> plays;
    std::map<QString, int> releases;
    std::vector<std::pair<QString, LoadDone>> pending;
    std::function<engine::Millis()> clock;
    engine::Millis length{1000};
    std::vector<Voice> voices;
    /// Voices of `path` heard at time `t`.
    std::vector<Voice> heard(const QString& path, engine::Millis t) const {
      std::vector<Voice> out;
      for (const Voice& v : voices)
        if (v.path == path && v.start <= t && t < v.end) out.push_back(v);
      return out;
    }
  };
  explicit FakeAudioPlayer(std::shared_ptr<Log> log) : log_(std::move(log)) {}

  void load(const QString& path, LoadDone done) override {
    path_ = path;
    log_->loads.push_back(path);
    log_->pending.emplace_back(path, std::move(done));
  }
  void play() override {
    if (released_) return;
    ++log_->plays[path_];
    if (!log_->clock) return;
    const engine::Millis now = log_->clock();
    silence(now);
    log_->voices.push_back({path_, this, now, now + log_->length});
  }
  void release() override {
    released_ = true;
    ++log_->releases[path_];
    if (log_->clock) silence(log_->clock());
  }
  bool released() const override { return released_; }

 private:
  void silence(engine::Millis now) {
    for (Voice& v : log_->voices)
      if (v.player == this && v.end > now) v.end = now;
  }

  std::shared_ptr<Log> log_;
  QString path_;
  bool released_ = false;
};

/// A participant record for the lists the boards show.
inline std::shared_ptr<UserVo> user(const QString& nickname, double score1 = 0, double score2 = 0) {
  auto vo = std::make_shared<UserVo>();
  vo->nickname = nickname;
  vo->headerUrl = "http://img.test/" + nickname + ".png";
  vo->uids = "u-" + nickname;
  vo->score1 = score1;
  vo->score2 = score2;
  return vo;
}

/// `n` participants named p0, p1, …
inline DataModel::UserList users(int n, const QString& prefix = "p") {
  DataModel::UserList list;
  for (int i = 0; i < n; ++i) list.push_back(user(prefix + QString::number(i)));
  return list;
}

/// A participant object as the service sends it.
inline QJsonObject userJson(const QString& nickname, double score1 = 0, double score2 = 0) {
  return QJsonObject{{"nickname", nickname},    {"avatar", "http://img.test/" + nickname + ".png"},
                     {"uids", "u-" + nickname}, {"score1", score1},
                     {"score2", score2},        {"score", score1}};
}

/// A service answer carrying `list`.
inline QByteArray listAnswer(const QJsonArray& list) {
  return QJsonDocument(
             QJsonObject{{"code", 200}, {"msg", "ok"}, {"data", QJsonObject{{"list", list}}}})
      .toJson();
}

/// The application under virtual time with everything from outside scripted: the service, the
/// pictures (fetches counted per URL, answered at once with a small picture), the video players
/// and the random numbers of the transition videos, the sound players. Routes whose screens the
/// test does not look at can be replaced by blank screens.
struct BoardsHarness : testing_support::AppHarness {
  std::shared_ptr<engine::FakeHttpTransport> fake;
  std::shared_ptr<FakeVideoPlayer::Log> videos = std::make_shared<FakeVideoPlayer::Log>();
  std::vector<std::shared_ptr<FakeVideoPlayer::Log>> allVideos;
  std::shared_ptr<FakeAudioPlayer::Log> sounds = std::make_shared<FakeAudioPlayer::Log>();
  std::map<QString, int> pictureFetches;
  std::vector<int> randomDraws;  // consumed in order; 0 when empty
  std::vector<engine::Handle> subs;

  explicit BoardsHarness(std::optional<std::vector<engine::RouteEntry>> routes = std::nullopt);

  /// Arguments each blank screen was opened with, by route.
  using SeenArguments = std::map<QString, QVariantList>;
  /// The route table with the screens of `blank` replaced by empty pages, which note their
  /// arguments in `seen` (when given).
  static std::vector<engine::RouteEntry> routesWithBlank(
      const QStringList& blank, std::shared_ptr<SeenArguments> seen = nullptr);

  /// Counts deliveries of event type E from now on.
  template <class E>
  std::shared_ptr<int> countEvents() {
    auto n = std::make_shared<int>(0);
    subs.push_back(EventManager::eventBus().on<E>([n](const E&) { ++*n; }));
    return n;
  }
  /// Pushes `route` and lets its fade-in finish.
  void open(const QString& route, const QVariantList& args = {}) {
    navigator().pushNamed(route, args);
    advance(1000);
  }
  QString route() { return navigator().currentRoute(); }
  /// Lets worker-thread picture decodes come back.
  void settlePictures();
};

}  // namespace boards_test
