#include "app/vision/vision_worker.h"

#include <QtGlobal>
#include <opencv2/imgproc.hpp>

#include "engine/core/pool_task.h"
#include "engine/core/steady_time.h"

// Frames become Format_RGB32 pictures by writing B, G, R, 255 in memory, which is that format
// (0xFFRRGGBB) only on a little-endian machine.
static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN,
              "Format_RGB32 pixels are written as bytes B, G, R, A");

VisionWorker::VisionWorker(engine::Scheduler& scheduler, ResultHandler onResult,
                           QThreadPool* sharedPool, DetectorSetup setup)
    : scheduler_(&scheduler), state_(std::make_shared<State>(setup)) {
  state_->onResult = std::move(onResult);
  if (!sharedPool) {
    ownPool_ = std::make_unique<QThreadPool>();
    ownPool_->setMaxThreadCount(1);
    // Keep the thread between frames: a new thread every 33 ms costs more than it saves.
    ownPool_->setExpiryTimeout(-1);
  }
  pool_ = sharedPool ? sharedPool : ownPool_.get();
}

VisionWorker::~VisionWorker() {
  close();
  if (ownPool_) {
    // The worker's own thread: once its pool is done, so is the frame in flight, captures and all.
    engine::destroyPool(ownPool_);
    return;
  }
  // A shared pool runs other workers' frames too: only this worker's frame is waited for.
  std::unique_lock lock(state_->mutex);
  state_->idle.wait(lock, [this] { return !state_->running; });
}

bool VisionWorker::submit(std::vector<std::uint8_t> bytes, int width, int height, bool detect,
                          engine::SteadyTime captureTime, std::int64_t frameNumber) {
  if (closed() || state_->busy.exchange(true)) return false;
  const std::uint64_t sequence = ++state_->taken;
  {
    std::lock_guard lock(state_->mutex);
    state_->running = true;
  }
  std::shared_ptr<State> state = state_;
  engine::Scheduler* scheduler = scheduler_;
  engine::startOnPool(*pool_, [state, scheduler, sequence, bytes = std::move(bytes), width, height,
                               detect, captureTime, frameNumber] {
    // Worker thread: convert and detect, then hand the result to the UI thread. Nothing here
    // touches the view; the busy flag stays set until the result arrives there.
    const engine::SteadyTime started = engine::steadyClockNow();
    VisionResult result = process(*state, bytes, width, height, detect);
    result.workStarted = started;
    result.workEnded = engine::steadyClockNow();
    result.sequence = sequence;
    result.captureTime = captureTime;
    result.frameNumber = frameNumber;
    std::lock_guard lock(state->mutex);
    if (state->alive.active()) {
      scheduler->postFromAnyThread([state, result = std::move(result)]() mutable {
        state->busy = false;
        if (state->alive.active() && state->onResult) state->onResult(std::move(result));
      });
    }
    state->running = false;
    state->idle.notify_all();
  });
  return true;
}

bool VisionWorker::busy() const {
  return state_->busy.load();
}

void VisionWorker::close() {
  state_->alive.cancel();
}

bool VisionWorker::closed() const {
  return !state_->alive.active();
}

VisionResult VisionWorker::process(State& state, const std::vector<std::uint8_t>& bytes, int width,
                                   int height, bool detect) {
  VisionResult result;
  const BgrFrameRef frame{bytes.data(), bytes.size(), width, height};
  if (std::string error = bgrFrameError(frame); !error.empty()) {
    result.error = VisionError::badFrame;
    result.errorText = std::move(error);
    return result;
  }
  try {
    // Format_RGB32 is the raster painter's own format: painting it needs no conversion.
    QImage picture(width, height, QImage::Format_RGB32);
    if (picture.isNull()) {
      result.error = VisionError::convert;
      result.errorText =
          "no memory for a " + std::to_string(width) + " x " + std::to_string(height) + " picture";
      return result;
    }
    const cv::Mat bgr(height, width, CV_8UC3, const_cast<std::uint8_t*>(bytes.data()));
    cv::Mat bgra(height, width, CV_8UC4, picture.bits(), std::size_t(picture.bytesPerLine()));
    cv::cvtColor(bgr, bgra, cv::COLOR_BGR2BGRA);
    result.picture = std::move(picture);
  } catch (const std::exception& e) {
    result.error = VisionError::convert;
    result.errorText = e.what();
    return result;
  }
  if (detect) {
    result.detected = true;
    MarkerDetection detection = state.detector.detect(frame);
    if (detection.ok()) {
      result.ids = std::move(detection.ids);
      result.markers = std::move(detection.markers);
    } else {
      result.error = VisionError::detect;
      result.errorText = std::move(detection.error);
    }
  }
  return result;
}
