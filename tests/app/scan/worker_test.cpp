#include <gtest/gtest.h>

#include <QThread>

#include "app/untils/qr_scanner_worker.h"
#include "engine/testing/manual_scheduler.h"
#include "qr_pictures.h"
#include "support/qt_app.h"

using namespace scan_test;

namespace {

QVideoFrame cardFrame(const QByteArray& text) {
  return frameOf(onCanvas(qrPicture(text, 6), QSize(640, 480), {180, 80}),
                 QVideoFrameFormat::Format_NV12);
}

struct Received {
  std::vector<QStringList> results;
  bool offUiThread = false;
};

}  // namespace

// Catches frames queued behind a slow decode (latency grows without bound) and results delivered
// on the worker thread: while one frame decodes every other is refused, exactly one result
// arrives, on the UI thread, and only once the scheduler runs it.
TEST(QrScannerWorker, DecodesOneFrameAtATimeAndDropsTheRest) {
  testing_support::ensureQtApp();
  engine::ManualScheduler scheduler;
  Received got;
  QrScannerWorker worker(scheduler, [&got](const QStringList& texts) {
    got.offUiThread |= QThread::currentThread() != qApp->thread();
    got.results.push_back(texts);
  });
  const QVideoFrame first = cardFrame("comp-first-1");
  const QVideoFrame second = cardFrame("comp-second-2");

  EXPECT_TRUE(worker.offer(first));
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(worker.offer(second));
  EXPECT_TRUE(worker.busy());
  ASSERT_TRUE(scheduler.waitForPosted());
  scheduler.runPending();
  ASSERT_EQ(got.results.size(), 1u);
  EXPECT_EQ(got.results[0], QStringList{"comp-first-1"});
  EXPECT_FALSE(got.offUiThread);
  EXPECT_FALSE(worker.busy());

  // Free again: the next frame is taken.
  EXPECT_TRUE(worker.offer(second));
  ASSERT_TRUE(scheduler.waitForPosted());
  scheduler.runPending();
  ASSERT_EQ(got.results.size(), 2u);
  EXPECT_EQ(got.results[1], QStringList{"comp-second-2"});
}

// Catches a result of a frame that was decoding when its owner went away reaching a dead
// listener: the worker waits for the decode and its result is dropped.
TEST(QrScannerWorker, DropsTheResultOfAFrameInFlightWhenDestroyed) {
  testing_support::ensureQtApp();
  engine::ManualScheduler scheduler;
  int calls = 0;
  {
    QrScannerWorker worker(scheduler, [&calls](const QStringList&) { ++calls; });
    ASSERT_TRUE(worker.offer(cardFrame("comp-late-3")));
  }
  // The destructor waited for the decode, so anything it handed over is queued by now.
  scheduler.runPending();
  EXPECT_EQ(calls, 0);
}
