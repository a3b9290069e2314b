#pragma once

#include <QGraphicsItem>
#include <QPainter>
#include <memory>

#include "app/untils/qr_scanner.h"
#include "qr_pictures.h"

namespace scan_test {

/// What a FakeQrScanner was asked to do; outlives the scanner so tests can check its release.
struct ScannerLog {
  int starts = 0;
  int stops = 0;
  int switches = 0;
  bool released = false;
};

/// A stand-in camera picture: nothing until the camera is live, then a dim room with a
/// competition card held up in the middle.
class FakeCameraPicture : public QGraphicsItem {
 public:
  FakeCameraPicture() { card_ = qrPicture("comp-2024-0001-42", 10); }
  void setLive(bool live) {
    live_ = live;
    update();
  }
  void setSize(QSizeF size) {
    prepareGeometryChange();
    size_ = size;
  }
  QRectF boundingRect() const override { return QRectF(QPointF(0, 0), size_); }
  void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override {
    if (!live_) return;
    QLinearGradient room(0, 0, 0, size_.height());
    room.setColorAt(0, QColor(0x3A, 0x40, 0x48));
    room.setColorAt(1, QColor(0x1C, 0x1F, 0x24));
    p->fillRect(boundingRect(), room);
    const QRectF card(size_.width() / 2 - 260, size_.height() / 2 - 230, 520, 560);
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(Qt::NoPen);
    p->setBrush(QColor(0xF2, 0xF2, 0xEE));
    p->drawRoundedRect(card, 24, 24);
    p->drawImage(QRectF(card.center().x() - 200, card.top() + 40, 400, 400), card_);
  }

 private:
  QSizeF size_{1920, 1080};
  QImage card_;
  bool live_ = false;
};

/// The scanner seam for page tests: records calls and reports what the test tells it to.
class FakeQrScanner : public QrScanner {
 public:
  explicit FakeQrScanner(std::shared_ptr<ScannerLog> log) : log_(std::move(log)) {}
  ~FakeQrScanner() override { log_->released = true; }

  void start() override {
    ++log_->starts;
    setState(State::starting);
  }
  void stop() override {
    ++log_->stops;
    setState(State::stopped);
  }
  void switchCamera() override {
    ++log_->switches;
    setState(State::starting);
  }
  QGraphicsItem* preview() override { return picture_.get(); }
  void setPreviewSize(QSizeF size) override { picture_->setSize(size); }

  /// The camera delivers pictures.
  void run() {
    picture_->setLive(true);
    setState(State::running);
  }
  /// One picture with these codes.
  void detect(const QStringList& texts) { reportDetection(texts); }
  void fail(Error error) { reportError(error); }

 private:
  std::shared_ptr<ScannerLog> log_;
  std::unique_ptr<FakeCameraPicture> picture_ = std::make_unique<FakeCameraPicture>();
};

}  // namespace scan_test
