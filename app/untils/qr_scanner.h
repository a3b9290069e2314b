#pragma once

#include <QSizeF>
#include <QString>
#include <QStringList>
#include <functional>

class QGraphicsItem;

/// A camera QR-code scanner as the scan page sees it: start, stop, switch to the next camera, a
/// picture item, and reports (state, detections, errors) delivered on the UI thread. The camera
/// implementation is QrScannerCamera; tests feed the page through their own implementation.
class QrScanner {
 public:
  /// Where the scanner stands; the page shows a spinner while `starting`.
  enum class State { stopped, starting, running, failed };
  /// Why the scanner cannot show a picture; the page shows the error's name.
  enum class Error { noCamera, cameraError };

  /// What the scanner reports. Each callback may be empty.
  struct Listener {
    std::function<void(State)> onState;
    /// The texts of the QR codes found in one picture, in the order found; a code that carries no
    /// text is an empty string.
    std::function<void(const QStringList&)> onDetect;
    std::function<void(Error)> onError;
  };

  virtual ~QrScanner() = default;

  /// The name of `error` as the operator sees it ("noCamera", "cameraError").
  static QString errorName(Error error);

  void setListener(Listener listener) { listener_ = std::move(listener); }
  State state() const { return state_; }

  /// Opens the current camera and starts reading codes.
  virtual void start() = 0;
  /// Stops the camera; no report follows.
  virtual void stop() = 0;
  /// Moves to the next camera, wrapping round; reads the camera list afresh.
  virtual void switchCamera() = 0;
  /// The item that shows the camera picture, owned by the scanner (callers may parent it).
  virtual QGraphicsItem* preview() = 0;
  /// The picture fills `size` (scaled to cover, cropped at the edges).
  virtual void setPreviewSize(QSizeF size) = 0;

 protected:
  void setState(State state);
  void reportDetection(const QStringList& texts);
  void reportError(Error error);

 private:
  Listener listener_;
  State state_ = State::stopped;
};
