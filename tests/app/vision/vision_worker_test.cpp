#include "app/vision/vision_worker.h"

#include <gtest/gtest.h>

#include <QThreadPool>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "engine/testing/manual_scheduler.h"
#include "marker_frames.h"

using namespace vision_test;

namespace {

// Collects what the worker hands over, and on which thread.
struct Received {
  std::vector<VisionResult> results;
  bool offTestThread = false;
  VisionWorker::ResultHandler handler() {
    const std::thread::id testThread = std::this_thread::get_id();
    return [this, testThread](VisionResult r) {
      offTestThread |= std::this_thread::get_id() != testThread;
      results.push_back(std::move(r));
    };
  }
};

// A scheduler that holds what worker threads post until the test releases it, so a test can
// act between "the result was posted" and "the UI thread ran it".
class HoldingScheduler : public engine::ManualScheduler {
 public:
  void postFromAnyThread(engine::Task fn) override {
    std::lock_guard lock(mutex_);
    held_.push_back(std::move(fn));
    posted_.notify_all();
  }
  // Waits (bounded, as waitForPosted) until something was posted.
  bool waitForHeld() {
    std::unique_lock lock(mutex_);
    return posted_.wait_for(lock, std::chrono::seconds(10), [this] { return !held_.empty(); });
  }
  void releaseHeld() {
    std::deque<engine::Task> tasks;
    {
      std::lock_guard lock(mutex_);
      tasks.swap(held_);
    }
    for (engine::Task& task : tasks) post(std::move(task));
    runPending();
  }

 private:
  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<engine::Task> held_;
};

}  // namespace

// Catches a picture with red and blue swapped or of the wrong size, ids lost on the way, a
// detection run when the view did not ask for one, results delivered on the worker thread, and
// sequence numbers that do not follow the frames.
TEST(VisionWorker, DeliversPicturesAndIdsInFrameOrder) {
  engine::ManualScheduler scheduler;
  Received got;
  VisionWorker worker(scheduler, got.handler());

  auto first = frameWith({{.id = 67, .side = 100}}, {10, 20, 30});
  ASSERT_TRUE(worker.submit(first, kWidth, kHeight, true));
  ASSERT_TRUE(scheduler.waitForPosted());
  ASSERT_TRUE(worker.submit(frameWith({{.id = 21, .side = 100}}), kWidth, kHeight, false));
  ASSERT_TRUE(scheduler.waitForPosted());

  ASSERT_EQ(got.results.size(), 2u);
  const VisionResult& a = got.results[0];
  EXPECT_EQ(a.sequence, 1u);
  EXPECT_EQ(a.error, VisionError::none);
  EXPECT_TRUE(a.detected);
  EXPECT_EQ(a.ids, std::vector<int>{67});
  ASSERT_EQ(a.picture.size(), QSize(kWidth, kHeight));
  EXPECT_EQ(a.picture.pixel(5, 5), qRgb(30, 20, 10));  // backdrop B 10, G 20, R 30
  const VisionResult& b = got.results[1];
  EXPECT_EQ(b.sequence, 2u);
  EXPECT_FALSE(b.detected);
  EXPECT_TRUE(b.ids.empty());
  EXPECT_FALSE(b.picture.isNull());
  EXPECT_FALSE(got.offTestThread);
}

// Catches frames queued behind a slow one (latency grows without bound): while a frame is in
// flight, and until its result has reached the UI thread, every other frame is refused.
TEST(VisionWorker, DropsFramesWhileOneIsInFlight) {
  HoldingScheduler scheduler;
  Received got;
  VisionWorker worker(scheduler, got.handler());
  const auto frame = frameWith({{.id = 51, .side = 80}});

  ASSERT_TRUE(worker.submit(frame, kWidth, kHeight, true));
  EXPECT_FALSE(worker.submit(frame, kWidth, kHeight, true));
  ASSERT_TRUE(scheduler.waitForHeld());
  // Finished on the worker thread but not yet handed over: still busy.
  EXPECT_TRUE(worker.busy());
  EXPECT_FALSE(worker.submit(frame, kWidth, kHeight, true));
  scheduler.releaseHeld();
  ASSERT_EQ(got.results.size(), 1u);
  EXPECT_FALSE(worker.busy());

  ASSERT_TRUE(worker.submit(frame, kWidth, kHeight, true));
  ASSERT_TRUE(scheduler.waitForHeld());
  scheduler.releaseHeld();
  ASSERT_EQ(got.results.size(), 2u);
  EXPECT_EQ(got.results[1].sequence, 2u);  // refused frames take no number
}

// Catches a closed view called back: a result posted before close() reaches nobody, a frame
// still being processed when the worker is destroyed reaches nobody, and a closed worker takes
// no frame.
TEST(VisionWorker, NothingRunsAfterClose) {
  const auto frame = frameWith({{.id = 20, .side = 80}});
  {
    HoldingScheduler scheduler;
    Received got;
    VisionWorker worker(scheduler, got.handler());
    ASSERT_TRUE(worker.submit(frame, kWidth, kHeight, true));
    ASSERT_TRUE(scheduler.waitForHeld());
    worker.close();
    scheduler.releaseHeld();
    EXPECT_TRUE(got.results.empty());
    EXPECT_FALSE(worker.submit(frame, kWidth, kHeight, true));
  }
  {
    engine::ManualScheduler scheduler;
    Received got;
    {
      VisionWorker worker(scheduler, got.handler());
      ASSERT_TRUE(worker.submit(frame, kWidth, kHeight, true));
    }  // the destructor waits for the frame in flight
    scheduler.runPending();
    EXPECT_TRUE(got.results.empty());
  }
}

// Catches a wrong-size buffer read or dropped silently: it comes back in order as a badFrame
// error (for the view's "Error: " line) with no picture and no ids.
TEST(VisionWorker, ReportsAWrongSizeFrame) {
  engine::ManualScheduler scheduler;
  Received got;
  VisionWorker worker(scheduler, got.handler());
  ASSERT_TRUE(worker.submit(std::vector<std::uint8_t>(1000, 0), kWidth, kHeight, true));
  ASSERT_TRUE(scheduler.waitForPosted());
  ASSERT_EQ(got.results.size(), 1u);
  EXPECT_EQ(got.results[0].error, VisionError::badFrame);
  EXPECT_FALSE(got.results[0].errorText.empty());
  EXPECT_TRUE(got.results[0].picture.isNull());
  EXPECT_TRUE(got.results[0].ids.empty());
}

// Catches workers on a shared pool mixing up their frames or results.
TEST(VisionWorker, WorkersShareAPool) {
  QThreadPool pool;
  pool.setMaxThreadCount(1);
  engine::ManualScheduler scheduler;
  Received a, b;
  VisionWorker first(scheduler, a.handler(), &pool);
  VisionWorker second(scheduler, b.handler(), &pool);
  ASSERT_TRUE(first.submit(frameWith({{.id = 57, .side = 90}}), kWidth, kHeight, true));
  ASSERT_TRUE(second.submit(frameWith({{.id = 73, .side = 90}}), kWidth, kHeight, true));
  while ((a.results.empty() || b.results.empty()) && scheduler.waitForPosted()) {
  }
  ASSERT_EQ(a.results.size(), 1u);
  ASSERT_EQ(b.results.size(), 1u);
  EXPECT_EQ(a.results[0].ids, std::vector<int>{57});
  EXPECT_EQ(b.results[0].ids, std::vector<int>{73});
}
