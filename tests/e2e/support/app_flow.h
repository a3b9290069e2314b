#pragma once

#include <QGraphicsRectItem>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "app/untils/qr_scanner.h"
#include "camhive/plugin/camhive_plugin.h"
#include "camhive/plugin/virtual/synthetic_backend.h"
#include "engine/channel/messenger.h"
#include "in_process_service.h"
#include "support/app_harness.h"

namespace e2e {

/// The scan page's scanner in these flows: a camera that runs at once and reads what the test
/// holds up to it.
class HeldCardScanner : public QrScanner {
 public:
  void start() override { setState(State::running); }
  void stop() override { setState(State::stopped); }
  void switchCamera() override {}
  QGraphicsItem* preview() override { return &picture_; }
  void setPreviewSize(QSizeF size) override { picture_.setRect(QRectF(QPointF(0, 0), size)); }
  /// One picture showing a code with `text`.
  void show(const QString& text) { reportDetection({text}); }

 private:
  QGraphicsRectItem picture_;
};

/// The whole application as the operator meets it, under virtual time: the real route table
/// (only the scan page's camera is replaced), the stand-in service's answers and pictures
/// in-process, three synthetic cameras of the real plug-in on a real messenger stepped by the
/// virtual clock, silent sounds and clips that open at once. Every navigation is noted.
class AppFlow {
 public:
  struct Options {
    standin::Options service;
    int syntheticCameras = 3;
    std::uint64_t cameraSeed = 29;
    /// Chance that a synthetic camera's link drops to static for a whole gate approach.
    double noSignalChance = 0;
    /// Devices listed before the synthetic cameras (a scripted V4L2 driver, say); the synthetic
    /// cameras then take the device numbers after them.
    std::shared_ptr<camhive::CaptureBackend> firstDevices;
    /// Talk to a real service through the application's own network transport instead of the
    /// in-process one (pictures then come from a loader that answers at once).
    bool realNetwork = false;
  };
  explicit AppFlow(const Options& options);
  AppFlow() : AppFlow(Options{}) {}
  ~AppFlow();

  testing_support::AppHarness& harness() { return *h_; }
  app::AppContext& context() { return h_->context(); }
  /// The in-process service; only without `realNetwork`.
  InProcessService& service() { return *service_; }
  camhive::SyntheticBackend& cameras() { return *backend_; }
  /// The scanner of the scan page on top; null when none is open.
  HeldCardScanner* scanner() const { return *scanner_; }

  /// Routes entered, in order (pops included: the route shown again).
  const std::vector<QString>& routeLog() const { return routeLog_; }
  /// Sound effects played, by file name ("start.mp3"), in order.
  const std::vector<QString>& soundsPlayed() const { return *soundsPlayed_; }
  QString route() const;
  template <class P>
  P* page() const {
    return dynamic_cast<P*>(h_->navigator().currentPage());
  }

  /// Lets `ms` of virtual time pass in small steps. Work on other threads (picture decoding,
  /// camera calls, frame conversion) finishes before time moves on, as on an idle machine; while
  /// the camera page shows, each camera delivers one frame per 33 ms.
  void run(int ms, int stepMs = kStepMs);
  /// Runs until `route` is on top; false when it did not come within `limitMs`.
  bool runUntil(const QString& route, int limitMs);
  /// Runs what is due now and waits for work on other threads, without moving time.
  void settle();
  /// Waits, without moving virtual time, until every camera view of the camera page that has a
  /// pilot has its camera open (opens run on the plug-in's thread, late on a busy machine);
  /// false when that did not happen within `realLimitMs`.
  bool waitForCameras(int realLimitMs = 10000);
  /// Types `text` into the entry page's empty code field and presses Enter.
  void typeAndEnter(const QString& text);
  void key(Qt::Key key) { h_->key(key); }
  /// Synthetic camera `index` delivers no frame until resumed (a stalled stream).
  void stall(int index, bool stalled);

 private:
  static constexpr int kStepMs = 10;
  bool workPending() const;

  std::shared_ptr<HeldCardScanner*> scanner_ = std::make_shared<HeldCardScanner*>(nullptr);
  std::unique_ptr<testing_support::AppHarness> h_;
  std::unique_ptr<engine::channel::Messenger> messenger_;
  std::shared_ptr<InProcessService> service_;
  std::shared_ptr<camhive::SyntheticBackend> backend_;
  int firstDeviceCount_ = 0;
  std::vector<int> stalled_;
  std::shared_ptr<camhive::CamhivePlugin> plugin_;
  std::vector<QString> routeLog_;
  std::shared_ptr<std::vector<QString>> soundsPlayed_ = std::make_shared<std::vector<QString>>();
  engine::Millis nextFrame_{0};
};

}  // namespace e2e
