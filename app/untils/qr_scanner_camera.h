#pragma once

#include <QByteArray>
#include <QCameraDevice>
#include <QList>
#include <QMediaCaptureSession>
#include <QObject>
#include <functional>
#include <memory>

#include "app/untils/qr_scanner.h"
#include "engine/core/handle.h"
#include "engine/core/scheduler.h"

class QCamera;
class QGraphicsVideoItem;
class QVideoFrame;
class QrScannerWorker;

/// The QR scanner on a real camera: Qt Multimedia's camera shows its picture in a video item and
/// feeds the same frames to a QrScannerWorker, which decodes them off the UI thread and drops
/// frames while it is busy. "running" is reported with the first picture; no camera, or a camera
/// that fails, is reported as an error and leaves the picture empty.
class QrScannerCamera : public QrScanner {
 public:
  /// Lists the cameras present (Qt's own list in production).
  using DeviceList = std::function<QList<QCameraDevice>()>;

  explicit QrScannerCamera(engine::Scheduler& scheduler, DeviceList devices = {});
  ~QrScannerCamera() override;

  void start() override;
  void stop() override;
  void switchCamera() override;
  QGraphicsItem* preview() override;
  void setPreviewSize(QSizeF size) override;

  /// Id of the camera opened last; empty before the first one.
  QByteArray cameraId() const { return cameraId_; }

 private:
  struct Shared;
  void open(const QCameraDevice& device);
  void failLater(Error error);
  void onDecoded(const QStringList& texts);

  engine::Scheduler* scheduler_;
  DeviceList devices_;
  engine::Handle alive_;
  std::shared_ptr<Shared> shared_;  // also reached from the thread that delivers frames
  std::shared_ptr<QrScannerWorker> worker_;
  QMediaCaptureSession session_;
  std::unique_ptr<QCamera> camera_;
  std::unique_ptr<QGraphicsVideoItem> preview_;
  QObject context_;  // owns the signal connections
  QByteArray cameraId_;
};
