#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/camhive/camhive_platform_interface.h"
#include "app/managers/event_manager.h"
#include "app/managers/sound_manager.h"
#include "app/models/data_model.h"
#include "app/models/vos/user_title_vo.h"
#include "app/models/vos/user_vo.h"
#include "app/untils/my_consts.h"
#include "engine/media/audio_player.h"
#include "support/app_harness.h"

namespace cam_testing {

/// Every sound the camera page played, by effect name, in order.
using SoundLog = std::shared_ptr<std::vector<QString>>;

/// A player that loads at once and notes each play in the log under its effect's name.
class RecordingPlayer : public engine::AudioPlayer {
 public:
  RecordingPlayer(engine::Scheduler& scheduler, SoundLog log) : scheduler_(scheduler), log_(log) {}
  void load(const QString& path, LoadDone done) override {
    name_ = path;
    scheduler_.post([done] { done(true, {}); });
  }
  void play() override {
    for (const auto& e : SoundManager::effects())
      if (name_.endsWith(e.asset)) log_->push_back(e.name);
  }
  void release() override { released_ = true; }
  bool released() const override { return released_; }

 private:
  engine::Scheduler& scheduler_;
  SoundLog log_;
  QString name_;
  bool released_ = false;
};

/// Loads every effect of the context's sound manager into recording players.
inline SoundLog recordSounds(engine::ManualScheduler& scheduler) {
  auto log = std::make_shared<std::vector<QString>>();
  auto& sounds = MyConsts::sounds();
  sounds.setPlayerFactory(
      [&scheduler, log] { return std::make_unique<RecordingPlayer>(scheduler, log); });
  for (const auto& e : SoundManager::effects()) sounds.preload(e.name, e.asset);
  scheduler.advance(engine::Millis(0));
  return log;
}

inline std::shared_ptr<UserVo> pilot(const QString& nickname, int camIndex = 0) {
  auto u = std::make_shared<UserVo>();
  u->nickname = nickname;
  u->camIndex = camIndex;
  return u;
}

/// A competition record with competition 42's track.
inline std::shared_ptr<const UserTitleVo> track42() {
  auto t = std::make_shared<UserTitleVo>();
  t->name = QStringLiteral("Zelvora Spring Grand Prix");
  t->trackPath = QStringLiteral("M 0 0 L 700 0");
  t->trackPoints = {0, 0.154, 0.286, 0.468, 0.646, 0.86, 1};
  return t;
}

/// The ArucoEvent camera view of `user` fires for gate `gate` (its marker from the gate table).
inline ArucoEvent gateEvent(const std::shared_ptr<UserVo>& user, const QString& gate) {
  for (const auto& a : DataModel::arucoVos)
    if (a->gate == gate) return ArucoEvent{a, user};
  return ArucoEvent{std::make_shared<const ArucoVo>(99, gate), user};
}

/// A scripted camera plug-in: answers on a later turn of the UI thread, serves the queued frames
/// (the last one again when the queue is empty) and counts the calls.
class FakeCamhive : public CamhivePlatform {
 public:
  explicit FakeCamhive(engine::Scheduler& scheduler) : scheduler_(scheduler) {}

  QStringList devices = {QStringLiteral("Camera A"), QStringLiteral("Camera B"),
                         QStringLiteral("Camera C")};
  bool openResult = true;
  std::deque<CamhiveFrame> frames;
  std::vector<std::pair<int, int>> opens;  // (camNum, deviceIndex)
  std::vector<int> releases;               // camera numbers actually let go
  int captures = 0;
  /// Open replies wait in `heldReplies` until `sendHeldReplies` (a reply late on the channel).
  bool holdOpenReplies = false;
  std::vector<std::function<void()>> heldReplies;
  /// Like the plug-in: which request's open holds each camera number (0: one without a token).
  std::map<int, std::uint64_t> holders;
  std::vector<std::uint64_t> openTokens;                          // of each open, in order
  std::vector<std::pair<int, std::uint64_t>> taggedReleaseCalls;  // (camNum, token)

  void getDeviceList(CamhiveCallback<QStringList> done) override {
    scheduler_.post([this, done] { done(CamhiveResult<QStringList>::of(devices)); });
  }
  void open(int camNum, int deviceIndex, CamhiveCallback<bool> done) override {
    openTagged(camNum, deviceIndex, 0, std::move(done));
  }
  // The open takes effect at once (a newer open of the number replaces an older one); only its
  // reply travels.
  void openTagged(int camNum, int deviceIndex, std::uint64_t token,
                  CamhiveCallback<bool> done) override {
    opens.emplace_back(camNum, deviceIndex);
    openTokens.push_back(token);
    if (openResult) holders[camNum] = token;
    auto reply = [this, done] { done(CamhiveResult<bool>::of(openResult)); };
    if (holdOpenReplies)
      heldReplies.push_back(reply);
    else
      scheduler_.post(reply);
  }
  void sendHeldReplies() {
    for (auto& reply : heldReplies) scheduler_.post(reply);
    heldReplies.clear();
  }
  /// When set, a fetch serves what it returns instead of the queued frames (a live camera).
  std::function<std::optional<CamhiveFrame>()> live;

  void captureFrame(int, CamhiveCallback<std::optional<CamhiveFrame>> done) override {
    ++captures;
    std::optional<CamhiveFrame> frame;
    if (live) {
      frame = live();
    } else if (!frames.empty()) {
      frame = frames.front();
      if (frames.size() > 1) frames.pop_front();
    }
    scheduler_.post([done, frame] { done(CamhiveResult<std::optional<CamhiveFrame>>::of(frame)); });
  }
  void release(int camNum, CamhiveCallback<void> done) override {
    holders.erase(camNum);
    releases.push_back(camNum);
    scheduler_.post([done] {
      if (done) done(CamhiveResult<void>::of());
    });
  }
  // Lets go of the number only while the open `token` made still holds it.
  void releaseTagged(int camNum, std::uint64_t token, CamhiveCallback<void> done) override {
    taggedReleaseCalls.emplace_back(camNum, token);
    const auto it = holders.find(camNum);
    if (it != holders.end() && it->second == token) {
      release(camNum, std::move(done));
      return;
    }
    scheduler_.post([done] {
      if (done) done(CamhiveResult<void>::of());
    });
  }

 private:
  engine::Scheduler& scheduler_;
};

/// A plain frame of `width` × `height` in one grey, with `bytes` bytes (the right count unless
/// given).
inline CamhiveFrame greyFrame(int width, int height, std::size_t bytes = 0) {
  CamhiveFrame f;
  f.width = width;
  f.height = height;
  f.rgbData.assign(bytes ? bytes : std::size_t(width) * height * 3, 90);
  return f;
}

}  // namespace cam_testing
