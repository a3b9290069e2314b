#pragma once

#include <QGraphicsObject>
#include <QImage>
#include <QStringList>
#include <functional>
#include <memory>

#include "app/camhive/camhive.h"
#include "app/managers/event_manager.h"
#include "app/pages/parts/cam/gate_rules.h"
#include "app/pages/parts/cam/timing_overlay_state.h"
#include "app/ui/view_kit.h"
#include "engine/core/scope.h"

class CardScaleFactory;
class RaceClock;
class TimingOverlayItem;
class QThreadPool;
class UserVo;
class VisionWorker;
struct CamhiveFrame;
struct VisionResult;

/// When a frame whose markers were read passed each stage on its way to the UI thread, on the
/// steady clock (for measurements).
struct FrameReadTimes {
  engine::SteadyTime captured{0};     // the camera's capture instant
  engine::SteadyTime fetched{0};      // its fetch came back to the view
  engine::SteadyTime workStarted{0};  // the vision worker took it up
  engine::SteadyTime workEnded{0};    // the vision worker was done with it
  engine::SteadyTime handled{0};      // the UI thread holds its markers
  std::size_t markers = 0;
};

/// One pilot's camera view on the camera page. It opens its camera (camera number = its index)
/// through the plug-in client, fetches the newest frame every 33 ms (15 ms retry while a fetch is
/// under way) or, once the camera's frames carry capture instants on this clock, at the camera's
/// own pace: each frame shortly after it is due (a fixed 33 ms drifts against a 30 fps camera and
/// fetched frames up to a period after their capture). It hands each frame to its vision worker,
/// which converts it and — while timing is on and the pilot has not finished — detects markers off
/// the UI thread. The finished picture is shown and the gate rules run on its markers and capture
/// instant here, in frame order. A frame that arrives while the previous one is still being
/// converted is dropped and counted; frames the camera captured between two fetches (their numbers
/// skipped) are counted as missed, and a frame fetched twice is read once.
///
/// The timing overlay (off at first) shows over the picture the markers read lately with their
/// gate, the frames read and dropped, the last gate and the pilot's last laps; while it is shown,
/// markers are detected on every frame, so the operator sees them before the start too (they are
/// timed only while timing is on).
///
/// One polling loop per view: re-opening after a tap reuses the running loop. Closing (the page
/// closing, or the finish control) ends the loop, stops the worker and releases the camera; nothing
/// of the view runs afterwards. A view without a pilot shows its decoration only.
class CameraFrameMulti : public QGraphicsObject {
  Q_OBJECT
 public:
  static constexpr engine::Millis kPoll{33};
  static constexpr engine::Millis kRetry{15};
  /// Pacing: a frame is fetched this long after its expected capture instant, and a fetch that
  /// still brought the previous frame is tried again after kFetchAgain, kFetchRetries times at
  /// most. Frames are expected one camera period (measured from their instants) apart; without
  /// such a frame for kPaceLost the fixed 33 ms cycle takes over again.
  static constexpr engine::Millis kFetchLead{3};
  static constexpr engine::Millis kFetchAgain{3};
  static constexpr int kFetchRetries = 4;
  static constexpr engine::Millis kPaceLost{1000};
  static constexpr double kWidth = 617;
  static constexpr double kHeight = 472;
  static constexpr QSizeF kPictureSize{560, 420};

  /// `pool`, when given, runs the vision work (it must outlive the view); otherwise the view's
  /// worker has a thread of its own.
  /// `clock` is the race clock crossings are timed on (the page's); without one the view keeps
  /// its own, running from its creation.
  CameraFrameMulti(const app::ViewKit& kit, int camIndex, std::shared_ptr<UserVo> user,
                   QThreadPool* pool = nullptr, QGraphicsItem* parent = nullptr,
                   std::shared_ptr<const RaceClock> clock = nullptr);
  /// How often open passages are checked for a gap that ran out while no frame came, and how far
  /// behind now they are checked (frames still being read may yet extend them).
  static constexpr engine::Millis kFlushEvery{100};
  static constexpr engine::Millis kFlushLag{150};
  ~CameraFrameMulti() override;

  /// The light frame picture of camera index `camIndex`.
  static QString lightFrame(int camIndex);

  // Rules.
  /// Opens the camera on the next device (only with a pilot).
  void onTap();
  void onCamControl(ControlType type);
  /// Ends the loop, stops the worker and releases the camera; once only.
  void close();
  void _startCamera();
  void _captureFrames();
  void _processCurrentFrame();
  /// A frame fetched from the plug-in.
  void onFrame(CamhiveFrame frame);
  /// A frame back from the vision worker.
  void onVisionResult(VisionResult result);

  int camIndex() const { return camIndex_; }
  const std::shared_ptr<UserVo>& user() const { return user_; }
  bool cameraOpen() const { return cameraOpen_; }
  bool capturing() const { return capturing_; }
  bool loopRunning() const { return loop_.active(); }
  /// A frame fetch is under way.
  bool fetchBusy() const { return fetchBusy_; }
  /// A frame is being converted (and detected) by the vision worker.
  bool convertBusy() const;
  bool closed() const { return closed_; }
  int deviceIndex() const { return deviceIndex_; }
  int deviceCount() const { return deviceCount_; }
  const QImage& picture() const { return picture_; }
  const GateRules& gateRules() const { return gates_; }
  /// Frames shown since the view opened.
  long long framesShown() const { return framesShown_; }
  /// Shown frames on which detection ran (for timing, or for the overlay only).
  long long framesDetected() const { return framesDetected_; }
  /// Frames dropped because the previous one was still being converted.
  long long framesDropped() const { return framesDropped_; }
  /// Frames the camera captured that were never fetched (gaps in its frame numbers).
  long long framesMissed() const { return framesMissed_; }
  /// Fetches that brought the frame already fetched (polled faster than the camera delivers).
  long long framesRepeated() const { return framesRepeated_; }
  /// Polling cycles run (each fetches once, or retries while a fetch is under way).
  long long pollCycles() const { return pollCycles_; }

  /// Whether fetches follow the camera's pace when they can (on by default); off, they keep the
  /// fixed 33 ms cycle (for comparisons).
  void setFollowCameraPace(bool on) { followPace_ = on; }

  /// Shows or hides the timing overlay.
  void setOverlayShown(bool shown);
  bool overlayShown() const { return overlayShown_; }
  const TimingOverlayState& overlay() const { return overlay_; }
  /// The overlay's item (none until the overlay was first shown).
  TimingOverlayItem* overlayItem() const { return overlayItem_; }
  /// The picture's area in the view.
  static QRectF pictureBox();
  /// Called on the UI thread for each frame whose markers were read, with when it passed each stage
  /// and how many markers it showed (for measurements).
  void setFrameReadListener(std::function<void(const FrameReadTimes&)> listener) {
    frameReadListener_ = std::move(listener);
  }

  QRectF boundingRect() const override { return QRectF(0, 0, kWidth, kHeight); }
  void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}

 private:
  class Face;
  void _stopCamera();
  void repaintOverlay();
  // Learns the camera's pace from a fetched frame (new or the previous one again) and moves the
  // next fetch to when the next frame should be there.
  void followCameraPace(bool newFrame, std::int64_t sequence, engine::SteadyTime captured);

  int camIndex_;
  std::shared_ptr<UserVo> user_;
  app::ViewKit kit_;
  engine::Scope scope_;
  std::shared_ptr<const RaceClock> clock_;
  GateRules gates_;
  Camhive camhive_;
  std::unique_ptr<VisionWorker> worker_;
  CardScaleFactory* wrapper_;
  Face* face_;
  engine::Handle loop_;
  engine::Millis nextCycle_{0};  // when the polling cycle under way was due
  // Lives as long as the view: a camera release answered after the view went finds it cancelled.
  std::shared_ptr<engine::CancelState> alive_ = std::make_shared<engine::CancelState>();
  QImage picture_;
  bool cameraOpen_ = false;
  bool capturing_ = false;
  bool fetchBusy_ = false;
  bool closed_ = false;
  int deviceIndex_;
  int deviceCount_ = 0;
  long long framesShown_ = 0;
  long long framesDetected_ = 0;
  long long framesDropped_ = 0;
  long long pollCycles_ = 0;
  long long framesMissed_ = 0;
  long long framesRepeated_ = 0;
  std::int64_t lastFrameNumber_ = -1;
  std::int64_t lastFrameTimeNs_ = 0;
  // The camera's pace: the newest frame's capture instant and number, the period between frames
  // (zero until two frames showed it), and the fetches tried again for the frame expected next.
  engine::SteadyTime pacedCapture_{0};
  std::int64_t pacedSequence_ = -1;
  std::chrono::nanoseconds framePeriod_{0};
  int fetchRetries_ = 0;
  // How long after its expected capture instant the next frame is fetched: kFetchLead, longer
  // while the camera's frames come later than that.
  std::chrono::nanoseconds fetchLead_{kFetchLead};
  bool followPace_ = true;
  engine::SteadyTime fetchedInFlight_{0};  // when the frame with the worker was fetched
  std::uint64_t openToken_ = 0;  // the open request the camera under our number answers to
  // The frame with the worker was submitted for timing (not only for the overlay), and its size.
  bool timingInFlight_ = false;
  QSize sizeInFlight_;
  TimingOverlayState overlay_;
  TimingOverlayItem* overlayItem_ = nullptr;
  bool overlayShown_ = false;
  engine::Handle overlayTick_, overlayExpiry_;
  std::function<void(const FrameReadTimes&)> frameReadListener_;
};
