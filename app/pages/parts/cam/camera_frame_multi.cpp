#include "app/pages/parts/cam/camera_frame_multi.h"

#include <QPainter>
#include <QPainterPath>

#include "app/models/data_model.h"
#include "app/models/vos/user_vo.h"
#include "app/pages/parts/cam/cam_user_header.h"
#include "app/pages/parts/cam/frame_painter.h"
#include "app/pages/parts/cam/lap_counted_event.h"
#include "app/pages/parts/cam/race_clock.h"
#include "app/pages/parts/cam/timing_overlay_item.h"
#include "app/state/app_context.h"
#include "app/ui/asset_image.h"
#include "app/ui/fonts.h"
#include "app/ui/scaled_asset.h"
#include "app/untils/card_sacle_factory.h"
#include "app/untils/my_consts.h"
#include "app/vision/bgr_frame.h"
#include "app/vision/vision_worker.h"
#include "engine/core/log.h"

namespace {

constexpr QSizeF kBackdrop{569, 424};
constexpr QRgb kBackdropColor = 0xFF1D1D1D;
constexpr double kLogoWidth = 277;
constexpr double kPictureRadius = 12;
constexpr QSizeF kLight{610, 120};
constexpr double kLightScale = 1.035;
constexpr QSizeF kBadge{79, 34};
constexpr QRgb kNoPilotBadge = 0xFF808080;

QString describe(const std::shared_ptr<UserVo>& user) {
  return user ? QStringLiteral("UserVo(%1)").arg(user->nickname) : QStringLiteral("null");
}

// Releases camera `cam` for a view that no longer exists (or closed before it opened); only the
// open that request `token` made, never a newer view's.
void releaseOrphan(int cam, std::uint64_t token) {
  try {
    if (app::AppContext::exists()) Camhive().releaseTagged(cam, token);
  } catch (const std::exception& e) {
    engine::logText(QStringLiteral("Error: ") + e.what());
  }
}

QRectF centred(QSizeF size, QSizeF in) {
  return QRectF(QPointF((in.width() - size.width()) / 2, (in.height() - size.height()) / 2), size);
}

}  // namespace

/// Everything the view draws, from back to front, inside the press-scale wrapper.
class CameraFrameMulti::Face : public QGraphicsItem {
 public:
  explicit Face(const CameraFrameMulti& view) : view_(view) {
    header_ = new CamUserHeader(view.kit_, view.user(), this);
    header_->setPos((kWidth - CamUserHeader::kWidth) / 2, -15);
  }
  // The light frame is wider than the view and the frame picture may be taller: the bounds take
  // in all that is painted, so a repaint around the view leaves none of it behind.
  QRectF boundingRect() const override {
    QRectF bounds(0, 0, kWidth, kHeight);
    bounds |= lightRect();
    const QImage frame = assetImage(QStringLiteral("assets/images/cam_frame.png"));
    if (!frame.isNull()) bounds |= frameRect(frame);
    return bounds;
  }
  static QRectF lightRect() {
    QRectF light = centred(kLight * kLightScale, QSizeF(kWidth, kHeight));
    light.translate(0, -10);
    return light;
  }
  static QRectF frameRect(const QImage& frame) {
    return centred(QSizeF(kWidth, kWidth * frame.height() / frame.width()),
                   QSizeF(kWidth, kHeight));
  }
  void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override {
    p->setRenderHint(QPainter::Antialiasing);
    p->setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF area(kWidth, kHeight);
    p->setPen(Qt::NoPen);
    QColor backdrop = QColor::fromRgba(kBackdropColor);
    backdrop.setAlphaF(0.9);
    p->fillRect(centred(kBackdrop, area), backdrop);

    const QImage& picture = view_.picture();
    if (picture.isNull()) {
      const QImage logo = assetImage(QStringLiteral("assets/images/cam_logo.png"));
      if (!logo.isNull())
        drawScaledAsset(
            *p, QStringLiteral("assets/images/cam_logo.png"),
            centred(QSizeF(kLogoWidth, kLogoWidth * logo.height() / logo.width()), area));
    } else {
      const QRectF box = centred(kPictureSize, area);
      p->save();
      QPainterPath clip;
      clip.addRoundedRect(box, kPictureRadius, kPictureRadius);
      p->setClipPath(clip, Qt::IntersectClip);
      p->translate(box.topLeft());
      FramePainter(picture).paint(*p, box.size());
      p->restore();
    }

    drawScaledAsset(*p, lightFrame(view_.camIndex()), lightRect());
    const QImage frame = assetImage(QStringLiteral("assets/images/cam_frame.png"));
    if (!frame.isNull())
      drawScaledAsset(*p, QStringLiteral("assets/images/cam_frame.png"), frameRect(frame));

    const auto& user = view_.user();
    const QRectF badge(QPointF((kWidth - kBadge.width()) / 2, kHeight - 10 - kBadge.height()),
                       kBadge);
    p->setBrush(user && user->channelColor ? *user->channelColor : QColor::fromRgba(kNoPilotBadge));
    p->drawRoundedRect(badge, 4, 4);
    p->setPen(Qt::white);
    p->setFont(appFont("HarmonyOS Sans SC", 26, 700));
    p->drawText(badge, Qt::AlignCenter, QStringLiteral("CH%1").arg(user ? user->channelNum : 0));
  }

 private:
  const CameraFrameMulti& view_;
  CamUserHeader* header_;
};

namespace {

std::shared_ptr<const RaceClock> ownClock(engine::Scheduler& scheduler) {
  auto clock = std::make_shared<RaceClock>();
  clock->start(scheduler.steadyNow());
  return clock;
}

}  // namespace

CameraFrameMulti::CameraFrameMulti(const app::ViewKit& kit, int camIndex,
                                   std::shared_ptr<UserVo> user, QThreadPool* pool,
                                   QGraphicsItem* parent, std::shared_ptr<const RaceClock> clock)
    : QGraphicsObject(parent),
      camIndex_(camIndex),
      user_(std::move(user)),
      kit_(kit),
      scope_(kit.scheduler),
      clock_(clock ? std::move(clock) : ownClock(scope_.scheduler())),
      gates_(user_, scope_, clock_),
      // Each view starts on the device of its own position, so three cameras show three pictures
      // without a tap (a device serves one view at a time); a tap still cycles through them all.
      deviceIndex_(std::max(0, camIndex)) {
  wrapper_ = new CardScaleFactory(
      kit.scheduler, QSizeF(kWidth, kHeight), [this] { onTap(); }, this);
  face_ = new Face(*this);
  wrapper_->setChild(face_);

  engine::logLine("initState", describe(user_));
  if (!user_) return;
  worker_ = std::make_unique<VisionWorker>(
      scope_.scheduler(), [this](VisionResult r) { onVisionResult(std::move(r)); }, pool);
  _startCamera();
  scope_.adopt(EventManager::eventBus().on<CamControlEvent>(
      [this](const CamControlEvent& e) { onCamControl(e.type); }));
  scope_.adopt(EventManager::eventBus().on<GatePassageEvent>([this](const GatePassageEvent& e) {
    if (e.user != user_) return;
    overlay_.onPassage(e.passage.gate, e.outcome);
    repaintOverlay();
  }));
  // A passage whose marker was last seen just before the camera stalled still ends.
  scope_.every(kFlushEvery, [this] { gates_.flush(scope_.scheduler().steadyNow() - kFlushLag); });
}

CameraFrameMulti::~CameraFrameMulti() {
  close();
  alive_->cancelled = true;
}

QRectF CameraFrameMulti::pictureBox() {
  return centred(kPictureSize, QSizeF(kWidth, kHeight));
}

void CameraFrameMulti::setOverlayShown(bool shown) {
  if (shown == overlayShown_) return;
  overlayShown_ = shown;
  if (!shown) {
    overlayTick_.cancel();
    overlayExpiry_.cancel();
    if (overlayItem_) overlayItem_->setVisible(false);
    return;
  }
  // A view without a pilot has no camera: nothing to show.
  if (!user_ || closed_) return;
  if (!overlayItem_)
    overlayItem_ = new TimingOverlayItem(overlay_, scope_.scheduler(), pictureBox(), face_);
  overlayItem_->setVisible(true);
  // The rates fall when frames stop coming: the text is brought up to date twice a second.
  overlayTick_ = scope_.every(engine::Millis(500), [this] { repaintOverlay(); });
}

void CameraFrameMulti::repaintOverlay() {
  if (!overlayShown_ || !overlayItem_) return;
  overlayItem_->update();
  // An outline goes 150 ms after its marker was last read, frames or not.
  overlayExpiry_.cancel();
  const engine::SteadyTime now = scope_.scheduler().steadyNow();
  if (const auto expiry = overlay_.nextExpiry(now)) {
    const auto wait = std::chrono::ceil<engine::Millis>(*expiry - now);
    overlayExpiry_ = scope_.after(std::max(engine::Millis(1), wait), [this] { repaintOverlay(); });
  }
}

bool CameraFrameMulti::convertBusy() const {
  return worker_ && worker_->busy();
}

QString CameraFrameMulti::lightFrame(int camIndex) {
  switch (camIndex) {
    case 1:
      return QStringLiteral("assets/images/cam_frame_light2.png");
    case 2:
      return QStringLiteral("assets/images/cam_frame_light3.png");
    default:
      return QStringLiteral("assets/images/cam_frame_light1.png");
  }
}

void CameraFrameMulti::_startCamera() {
  if (closed_) return;
  camhive_.getDeviceList(scope_.guard([this](CamhiveResult<QStringList> result) {
    try {
      const QStringList devices = result.value();
      deviceCount_ = int(devices.size());
      if (devices.isEmpty()) return;
      if (deviceIndex_ >= deviceCount_) deviceIndex_ = 0;
      engine::logText(QStringLiteral("Available Devices: [%1]=====%2")
                          .arg(devices.join(QStringLiteral(", ")))
                          .arg(camIndex_));
      auto alive = alive_;
      const int cam = camIndex_;
      const std::uint64_t token = CamhivePlatform::newOpenToken();
      camhive_.openTagged(
          camIndex_, deviceIndex_, token, [this, alive, cam, token](CamhiveResult<bool> opened) {
            // A camera that opens after its view closed or went is given back at once; the token
            // makes sure it is this open that is given back, not a newer page's.
            if (alive->cancelled || closed_) {
              if (opened.ok() && opened.value()) releaseOrphan(cam, token);
              return;
            }
            try {
              if (!opened.value()) {
                engine::logText(QStringLiteral("Failed to open the camera."));
                return;
              }
              // A failed re-open leaves the earlier open (and its token) in place.
              openToken_ = token;
              cameraOpen_ = true;
              capturing_ = true;
              // One loop per view: a re-open while the loop runs keeps that loop.
              if (!loop_.active()) _captureFrames();
            } catch (const std::exception& e) {
              engine::logText(QStringLiteral("Error initializing camera: ") + e.what());
            }
          });
    } catch (const std::exception& e) {
      engine::logText(QStringLiteral("Error initializing camera: ") + e.what());
    }
  }));
}

void CameraFrameMulti::_captureFrames() {
  loop_ = engine::Handle();
  if (!capturing_) return;
  ++pollCycles_;
  if (fetchBusy_) {
    loop_ = scope_.after(kRetry, [this] { _captureFrames(); });
    return;
  }
  // The next cycle is due one period after this one was due, so a late timer on a busy UI thread
  // does not stretch the period (a loop more than a period behind starts afresh from now). It is
  // planned before the fetch: a fetch answered at once may move it to the camera's pace.
  const engine::Millis now = scope_.scheduler().now();
  if (nextCycle_ + kPoll < now) nextCycle_ = now;
  nextCycle_ += kPoll;
  loop_ = scope_.after(std::max(engine::Millis(1), nextCycle_ - now), [this] { _captureFrames(); });
  fetchBusy_ = true;
  _processCurrentFrame();
}

void CameraFrameMulti::followCameraPace(bool newFrame, std::int64_t sequence,
                                        engine::SteadyTime captured) {
  if (captured <= engine::SteadyTime(0)) return;  // no capture instant: the fixed cycle it is
  const bool firstTry = fetchRetries_ == 0;       // the fetch was the planned one, not a retry
  if (newFrame) {
    if (pacedSequence_ >= 0 && sequence > pacedSequence_) {
      const auto step = (captured - pacedCapture_) / (sequence - pacedSequence_);
      // A camera's period, smoothed over a few frames; a jump (a new stream) is not one.
      if (step >= std::chrono::milliseconds(5) && step <= std::chrono::milliseconds(250))
        framePeriod_ = framePeriod_.count() == 0 ? step : framePeriod_ + (step - framePeriod_) / 4;
    }
    pacedCapture_ = captured;
    pacedSequence_ = sequence;
    fetchRetries_ = 0;
  }
  if (!followPace_ || !loop_.active() || framePeriod_.count() == 0) return;
  const engine::SteadyTime now = scope_.scheduler().steadyNow();
  const auto since = now - pacedCapture_;
  // Capture instants on another clock, or a camera that stopped delivering: the fixed cycle.
  if (since < std::chrono::nanoseconds(0) || since > kPaceLost) return;
  // A frame not there yet at the planned fetch makes the lead longer (a late camera, a busy
  // machine); one there at once makes it shorter again, down to kFetchLead.
  if (!newFrame && firstTry)
    fetchLead_ = std::min<std::chrono::nanoseconds>(fetchLead_ + kFetchAgain, framePeriod_ / 2);
  else if (newFrame && firstTry && fetchLead_ > kFetchLead)
    fetchLead_ -= std::chrono::milliseconds(1);
  std::chrono::nanoseconds wait;
  if (!newFrame && fetchRetries_ < kFetchRetries) {
    ++fetchRetries_;
    wait = kFetchAgain;
  } else {
    // The first instant a period multiple plus the lead after the newest frame that is still ahead.
    const auto periods = std::max<std::int64_t>(1, (since - fetchLead_) / framePeriod_ + 1);
    wait = pacedCapture_ + periods * framePeriod_ + fetchLead_ - now;
  }
  const engine::Millis delay = std::max(engine::Millis(1), std::chrono::ceil<engine::Millis>(wait));
  loop_.cancel();
  nextCycle_ = scope_.scheduler().now() + delay;
  loop_ = scope_.after(delay, [this] { _captureFrames(); });
}

void CameraFrameMulti::_processCurrentFrame() {
  if (!cameraOpen_) {
    fetchBusy_ = false;
    return;
  }
  camhive_.captureFrame(camIndex_,
                        scope_.guard([this](CamhiveResult<std::optional<CamhiveFrame>> result) {
                          fetchBusy_ = false;
                          try {
                            auto& frame = result.value();
                            if (frame) onFrame(std::move(*frame));
                          } catch (const std::exception& e) {
                            engine::logFrequent(QStringLiteral("Error: ") + e.what());
                          }
                        }));
}

void CameraFrameMulti::onFrame(CamhiveFrame frame) {
  if (closed_ || !worker_) return;
  const BgrFrameRef ref{frame.rgbData.data(), frame.rgbData.size(), frame.width, frame.height};
  if (const std::string error = bgrFrameError(ref); !error.empty()) {
    engine::logFrequent(QStringLiteral("Error: ") + QString::fromStdString(error));
    return;
  }
  if (frame.sequence >= 0) {
    // The same frame again (same number, same instant): the camera has not delivered since.
    if (frame.sequence == lastFrameNumber_ && frame.captureTimeNs == lastFrameTimeNs_) {
      ++framesRepeated_;
      followCameraPace(false, frame.sequence, engine::SteadyTime(frame.captureTimeNs));
      return;
    }
    followCameraPace(true, frame.sequence, engine::SteadyTime(frame.captureTimeNs));
    // Numbers only rise within a session; a camera opened again counts from anew.
    if (lastFrameNumber_ >= 0 && frame.sequence > lastFrameNumber_ + 1) {
      const long long missed = frame.sequence - lastFrameNumber_ - 1;
      framesMissed_ += missed;
      overlay_.onDropped(scope_.scheduler().steadyNow(), missed);
    }
    lastFrameNumber_ = frame.sequence;
    lastFrameTimeNs_ = frame.captureTimeNs;
  }
  const bool timing = gates_.detecting();
  // With the overlay shown, markers are read before the start too, only to be seen.
  const bool detect = timing || overlayShown_;
  const QSize size(frame.width, frame.height);
  // Frames without a capture instant (an older plug-in) are timed on arrival.
  const engine::SteadyTime captured = frame.captureTimeNs > 0
                                          ? engine::SteadyTime(frame.captureTimeNs)
                                          : scope_.scheduler().steadyNow();
  if (!worker_->submit(std::move(frame.rgbData), frame.width, frame.height, detect, captured,
                       frame.sequence)) {
    ++framesDropped_;
    overlay_.onDropped(scope_.scheduler().steadyNow(), 1);
    return;
  }
  timingInFlight_ = timing;
  sizeInFlight_ = size;
  fetchedInFlight_ = scope_.scheduler().steadyNow();
  engine::logFrequent(QStringLiteral("myDetectMarkers=%1===%2")
                          .arg(gates_.finished() ? "true" : "false")
                          .arg(MyConsts::isAruco() ? "true" : "false"));
}

void CameraFrameMulti::onVisionResult(VisionResult result) {
  if (closed_) return;
  switch (result.error) {
    case VisionError::badFrame:
      engine::logFrequent(QStringLiteral("Error: ") + QString::fromStdString(result.errorText));
      return;
    case VisionError::convert:
      engine::logFrequent(QStringLiteral("Convert Error: ") +
                          QString::fromStdString(result.errorText));
      return;
    case VisionError::detect:
      engine::logFrequent(QStringLiteral("Detector Error: ") +
                          QString::fromStdString(result.errorText));
      break;
    case VisionError::none:
      break;
  }
  picture_ = std::move(result.picture);
  ++framesShown_;
  // Only the picture changed: the rest of the view is not painted again.
  face_->update(pictureBox());
  const bool read = result.detected && result.error == VisionError::none;
  // The gate labels are looked up (and logged) only for an overlay that shows them: the gate
  // rules look up the markers they time themselves.
  std::vector<TimingOverlayState::Marker> seen;
  if (read && overlayShown_) {
    seen.reserve(result.markers.size());
    for (const DetectedMarker& marker : result.markers) {
      const auto aruco = DataModel::getArucoVoById(marker.id);
      TimingOverlayState::Marker m{marker.id, aruco ? aruco->gate : QString(), {}};
      for (std::size_t i = 0; i < 4; ++i) m.corners[i] = {marker.corners[i].x, marker.corners[i].y};
      seen.push_back(std::move(m));
    }
  }
  overlay_.onFrameRead(scope_.scheduler().steadyNow(), sizeInFlight_, seen);
  repaintOverlay();
  if (!read) return;
  ++framesDetected_;
  if (frameReadListener_)
    frameReadListener_(FrameReadTimes{result.captureTime, fetchedInFlight_, result.workStarted,
                                      result.workEnded, scope_.scheduler().steadyNow(),
                                      result.markers.size()});
  if (!timingInFlight_) return;
  std::vector<MarkerRead> reads;
  reads.reserve(result.markers.size());
  for (const DetectedMarker& marker : result.markers)
    reads.push_back(MarkerRead{marker.id, marker.side()});
  gates_.onFrame(result.captureTime, reads);
}

void CameraFrameMulti::onTap() {
  if (!user_ || closed_) return;
  deviceIndex_ = deviceIndex_ < deviceCount_ - 1 ? deviceIndex_ + 1 : 0;
  _startCamera();
}

void CameraFrameMulti::onCamControl(ControlType type) {
  if (type == ControlType::finish) {
    close();
    return;
  }
  if (type == ControlType::restart) {
    overlay_.clearRace();
    repaintOverlay();
  }
  gates_.onCamControl(type);
}

void CameraFrameMulti::close() {
  if (closed_) return;
  closed_ = true;
  if (!user_) return;
  engine::logLine("cameraFrames", QStringLiteral("camera %1: %2 shown, %3 read, %4 dropped busy, "
                                                 "%5 never fetched, %6 fetched twice")
                                      .arg(camIndex_)
                                      .arg(framesShown_)
                                      .arg(framesDetected_)
                                      .arg(framesDropped_)
                                      .arg(framesMissed_)
                                      .arg(framesRepeated_));
  if (worker_) worker_->close();
  _stopCamera();
  scope_.close();
}

void CameraFrameMulti::_stopCamera() {
  capturing_ = false;
  loop_.cancel();
  if (!cameraOpen_) return;
  auto alive = alive_;
  camhive_.releaseTagged(camIndex_, openToken_, [this, alive](CamhiveResult<void>) {
    if (alive->cancelled) return;
    cameraOpen_ = false;
    picture_ = QImage();
    face_->update();
    repaintOverlay();
  });
}
