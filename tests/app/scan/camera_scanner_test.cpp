#include <gtest/gtest.h>

#include <QGraphicsItem>
#include <QMediaDevices>

#include "app/pages/scan_page.h"
#include "app/untils/ok_toast.h"
#include "app/untils/qr_scanner_camera.h"
#include "support/app_harness.h"

using testing_support::AppHarness;

namespace {
QList<QCameraDevice> noCameras() {
  return {};
}
}  // namespace

// Catches a machine without a camera crashing the scanner or leaving it spinning silently: start
// and every tap report "noCamera" on a later turn, and the state ends failed.
TEST(QrScannerCamera, WithoutACameraReportsNoCamera) {
  testing_support::ensureQtApp();
  engine::ManualScheduler scheduler;
  QrScannerCamera scanner(scheduler, &noCameras);
  std::vector<QrScanner::Error> errors;
  scanner.setListener({{}, {}, [&errors](QrScanner::Error e) { errors.push_back(e); }});
  scanner.start();
  EXPECT_TRUE(errors.empty());  // reported later, never inside start()
  scheduler.runPending();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], QrScanner::Error::noCamera);
  EXPECT_EQ(scanner.state(), QrScanner::State::failed);
  EXPECT_TRUE(scanner.cameraId().isEmpty());

  scanner.switchCamera();
  scheduler.runPending();
  EXPECT_EQ(errors.size(), 2u);
  ASSERT_NE(scanner.preview(), nullptr);
  scanner.stop();
  EXPECT_EQ(scanner.state(), QrScanner::State::stopped);
}

// Catches an error report reaching a scanner that no longer exists.
TEST(QrScannerCamera, ReportAfterDestructionIsDropped) {
  testing_support::ensureQtApp();
  engine::ManualScheduler scheduler;
  int errors = 0;
  {
    QrScannerCamera scanner(scheduler, &noCameras);
    scanner.setListener({{}, {}, [&errors](QrScanner::Error) { ++errors; }});
    scanner.start();
  }
  scheduler.runPending();
  EXPECT_EQ(errors, 0);
}

// Catches the scan page on the real camera scanner mishandling a machine without a camera: the
// error's name shows as a toast, no spinner keeps turning and the picture area stays empty.
TEST(QrScannerCamera, ScanPageWithoutACameraShowsTheError) {
  AppHarness h({{engine::RouteEntry{"/scanPage",
                                    [&h](const QVariantList&) -> std::unique_ptr<engine::Page> {
                                      return std::make_unique<ScanPage>(h.context(), [&h] {
                                        return std::make_unique<QrScannerCamera>(h.scheduler,
                                                                                 &noCameras);
                                      });
                                    },
                                    engine::Transition::Fade, std::nullopt, std::nullopt}}});
  ASSERT_TRUE(h.navigator().pushNamed("/scanPage"));
  h.advance(400);
  auto* page = dynamic_cast<ScanPage*>(h.navigator().currentPage());
  ASSERT_NE(page, nullptr);
  auto* toast = dynamic_cast<OkToast*>(h.app->toasts().current());
  ASSERT_NE(toast, nullptr);
  EXPECT_EQ(toast->text(), "noCamera");
  EXPECT_FALSE(page->showsSpinner());
  EXPECT_FALSE(page->showsPicture());
}

// Catches the production scan page (route table, Qt's own camera list) crashing or staying silent
// on a machine without a camera. Skipped where a camera is present.
TEST(QrScannerCamera, RealRouteOnAMachineWithoutACamera) {
  AppHarness h;
  if (!QMediaDevices::videoInputs().isEmpty()) GTEST_SKIP() << "a camera is present";
  ASSERT_TRUE(h.navigator().pushNamed("/scanPage"));
  h.advance(400);
  auto* page = dynamic_cast<ScanPage*>(h.navigator().currentPage());
  ASSERT_NE(page, nullptr);
  auto* toast = dynamic_cast<OkToast*>(h.app->toasts().current());
  ASSERT_NE(toast, nullptr);
  EXPECT_EQ(toast->text(), "noCamera");
  h.tap(QPointF(960, 700));  // retries: still no camera, reported again
  h.advance(0);
  EXPECT_FALSE(page->showsSpinner());
  EXPECT_FALSE(page->showsPicture());
}
