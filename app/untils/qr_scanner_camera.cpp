/*
 * Drives a Qt camera whose frames go both to the preview item and to a decoding worker. start and
 * switchCamera choose a device and hand it to open, which enters the starting state; the first
 * valid frame then moves it to running. Frames may arrive on another thread, so that path uses
 * only the shared block and posts state changes to the UI thread. Decoded texts come back through
 * onDecoded, which passes them on only while running.
 */
#include "app/untils/qr_scanner_camera.h"

#include <QCamera>
#include <QGraphicsVideoItem>
#include <QMediaDevices>
#include <QVideoSink>
#include <atomic>

#include "app/untils/qr_scanner_worker.h"
#include "engine/core/log.h"

/// What the frame callback needs; it runs on whichever thread the video sink delivers on.
struct QrScannerCamera::Shared {
  std::atomic<bool> sawFrame{false};
  // Weak, so the frame callback does not keep the worker alive by itself.
  std::weak_ptr<QrScannerWorker> worker;
};

QrScannerCamera::QrScannerCamera(engine::Scheduler& scheduler, DeviceList devices)
    : scheduler_(&scheduler),
      devices_(devices ? std::move(devices) : DeviceList(&QMediaDevices::videoInputs)),
      alive_(std::make_shared<engine::CancelState>()),
      shared_(std::make_shared<Shared>()) {
  worker_ = std::make_shared<QrScannerWorker>(
      scheduler, [this](const QStringList& texts) { onDecoded(texts); });
  shared_->worker = worker_;

  preview_ = std::make_unique<QGraphicsVideoItem>();
  preview_->setAspectRatioMode(Qt::KeepAspectRatioByExpanding);
  session_.setVideoOutput(preview_.get());

  std::shared_ptr<Shared> shared = shared_;
  engine::Handle alive = alive_;
  engine::Scheduler* sched = scheduler_;
  // The direct connection runs the callback on the delivering thread; an automatic one would queue
  // frames from another thread onto the UI thread, where context_ lives.
  QObject::connect(
      preview_->videoSink(), &QVideoSink::videoFrameChanged, &context_,
      [this, shared, alive, sched](const QVideoFrame& frame) {
        // Possibly a media thread: touch only the shared state until back on the UI thread.
        if (!frame.isValid()) return;
        // exchange returns the old value, so only the first valid frame after open posts the
        // change to running.
        if (!shared->sawFrame.exchange(true)) {
          sched->postFromAnyThread([this, alive] {
            // The state may have moved on while the task waited: after a stop it is no longer
            // starting and must stay as it is.
            if (alive.active() && state() == State::starting) setState(State::running);
          });
        }
        if (auto worker = shared->worker.lock()) worker->offer(frame);
      },
      Qt::DirectConnection);
}

QrScannerCamera::~QrScannerCamera() {
  // Cancelled first, so tasks already posted with this pointer do nothing when they run. The frame
  // signal is cut next, and the camera and preview are detached from the session before they are
  // destroyed.
  alive_.cancel();
  QObject::disconnect(preview_->videoSink(), nullptr, &context_, nullptr);
  if (camera_) camera_->stop();
  session_.setCamera(nullptr);
  session_.setVideoOutput(nullptr);
  camera_.reset();
  worker_.reset();
}

QGraphicsItem* QrScannerCamera::preview() {
  return preview_.get();
}

void QrScannerCamera::setPreviewSize(QSizeF size) {
  preview_->setSize(size);
}

void QrScannerCamera::start() {
  const QList<QCameraDevice> devices = devices_();
  if (devices.isEmpty()) {
    failLater(Error::noCamera);
    return;
  }
  // The camera used last if it is still there, else the system's default, else the first.
  QCameraDevice chosen = devices.front();
  const QCameraDevice preferred = QMediaDevices::defaultVideoInput();
  for (const QCameraDevice& d : devices) {
    if (d.id() == cameraId_) {
      chosen = d;
      break;
    }
    // No break here: the default counts only while no camera has been opened yet, and the front
    // device stays chosen if the default is not in the list.
    if (cameraId_.isEmpty() && d.id() == preferred.id()) chosen = d;
  }
  open(chosen);
}

void QrScannerCamera::stop() {
  if (camera_) camera_->stop();
  setState(State::stopped);
}

void QrScannerCamera::switchCamera() {
  const QList<QCameraDevice> devices = devices_();
  if (devices.isEmpty()) {
    if (camera_) camera_->stop();
    failLater(Error::noCamera);
    return;
  }
  qsizetype current = -1;
  for (qsizetype i = 0; i < devices.size(); ++i)
    if (devices[i].id() == cameraId_) current = i;
  // Wraps round: with three cameras and the last one open, (2 + 1) % 3 = 0 picks the first. If the
  // open camera has vanished, current is -1 and the first is picked as well.
  const QCameraDevice& next = devices[(current + 1) % devices.size()];
  // The only camera, already open: nothing to switch to.
  if (next.id() == cameraId_ && (state() == State::running || state() == State::starting)) return;
  open(next);
}

void QrScannerCamera::open(const QCameraDevice& device) {
  // Reset for each opening, so the new camera's first frame is reported again.
  shared_->sawFrame = false;
  cameraId_ = device.id();
  engine::logLine("scanCamera", device.description());
  // Must precede camera_->start(), because the first frame leads to running only from the starting
  // state.
  setState(State::starting);
  if (!camera_) {
    camera_ = std::make_unique<QCamera>(device);
    // Connected once, when the camera object is created; later openings reuse that object with
    // another device.
    QObject::connect(camera_.get(), &QCamera::errorOccurred, &context_,
                     [this](QCamera::Error error, const QString& text) {
                       if (error == QCamera::NoError) return;
                       engine::logLine("scanCameraError", text);
                       camera_->stop();
                       reportError(Error::cameraError);
                     });
    session_.setCamera(camera_.get());
  } else {
    camera_->stop();
    camera_->setCameraDevice(device);
  }
  camera_->start();
}

void QrScannerCamera::failLater(Error error) {
  engine::Handle alive = alive_;
  // Posted rather than called, so the listener hears of the error after start or switchCamera has
  // returned.
  scheduler_->post([this, alive, error] {
    if (alive.active()) reportError(error);
  });
}

void QrScannerCamera::onDecoded(const QStringList& texts) {
  // A result that was decoding while the camera stopped or switched belongs to no open picture.
  if (texts.isEmpty() || state() != State::running) return;
  reportDetection(texts);
}
