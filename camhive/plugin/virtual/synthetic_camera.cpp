/*
 * Produces frames either from a timer thread or from calls to step; both paths pick a frame index
 * under mutex_, then render and hand on the picture under deliveryMutex_. Locks are taken in the
 * order controlMutex_, deliveryMutex_, mutex_, and mutex_ is released before rendering so that
 * state queries need not wait for a picture. The frame index drives the flight plan, the noise and
 * the timestamp alike.
 */
#include "camhive/plugin/virtual/synthetic_camera.h"

#include <algorithm>
#include <chrono>

#include "camhive/plugin/virtual/seeded_random.h"

namespace camhive {

namespace {
std::uint64_t cameraSeed(const SyntheticOptions& options, int number) {
  return SeededRandom::derive(options.seed, 0xCA3E0000ull + std::uint64_t(number)).next();
}
}  // namespace

// An empty format list still yields a 1280 × 720 default, though setFormat then refuses every
// request.
SyntheticCamera::SyntheticCamera(int number, const SyntheticOptions& options,
                                 std::shared_ptr<const MarkerAtlas> atlas)
    : number_(number),
      name_("Synthetic Camera " + std::to_string(number)),
      options_(options),
      plan_(cameraSeed(options, number), options),
      format_(options.formats.empty() ? PixelFormat{1280, 720, kSyntheticFourcc}
                                      : options.formats.front()),
      renderer_(cameraSeed(options, number), std::move(atlas), options),
      drops_(name_, options_.log) {}

SyntheticCamera::~SyntheticCamera() {
  stop();
}

bool SyntheticCamera::acquire() {
  std::lock_guard lock(mutex_);
  if (held_) return false;
  held_ = true;
  return true;
}

void SyntheticCamera::relinquish() {
  std::lock_guard lock(mutex_);
  held_ = false;
}

bool SyntheticCamera::setFormat(const PixelFormat& format, std::string& error) {
  if (std::find(options_.formats.begin(), options_.formats.end(), format) ==
      options_.formats.end()) {
    error = "format not offered by the device";
    return false;
  }
  // A running stream picks the new format up at its next frame, because deliver reads it each
  // time.
  std::lock_guard lock(mutex_);
  format_ = format;
  return true;
}

PixelFormat SyntheticCamera::activeFormat() const {
  std::lock_guard lock(mutex_);
  return format_;
}

bool SyntheticCamera::start(FrameCallback onFrame, std::string& error) {
  std::lock_guard control(controlMutex_);
  {
    std::lock_guard lock(mutex_);
    if (streaming_) {
      error = "already streaming";
      return false;
    }
    streaming_ = true;
    onFrame_ = std::move(onFrame);
    nextFrame_ = 0;
    // A manual clock's stream begins at its first frame (frames come only when stepped).
    streamStart_ = options_.manualClock ? engine::SteadyTime(0) : engine::steadyClockNow();
  }
  if (!options_.manualClock) thread_ = std::thread([this] { run(); });
  return true;
}

// Must not be called from the frame callback, which runs inside the delivery this waits for.
// Repeated calls are harmless.
void SyntheticCamera::stop() {
  std::lock_guard control(controlMutex_);
  {
    std::lock_guard lock(mutex_);
    streaming_ = false;
  }
  wake_.notify_all();
  // Joined before deliveryMutex_ is taken: the thread may need that mutex to finish its last
  // frame.
  if (thread_.joinable()) thread_.join();
  // A step on another thread may be delivering right now; wait for it to finish.
  std::lock_guard delivery(deliveryMutex_);
  std::lock_guard lock(mutex_);
  onFrame_ = nullptr;
}

bool SyntheticCamera::step() {
  std::lock_guard delivery(deliveryMutex_);
  FrameCallback onFrame;
  std::int64_t frame;
  {
    std::lock_guard lock(mutex_);
    if (!streaming_ || !onFrame_) return false;
    onFrame = onFrame_;
    frame = nextFrame_++;
    // Frame 0 replaces the placeholder set by start, so time between start and the first step does
    // not count.
    if (frame == 0) streamStart_ = options_.clock ? options_.clock() : engine::steadyClockNow();
  }
  deliver(frame, onFrame);
  return true;
}

std::int64_t SyntheticCamera::frameIndex() const {
  std::lock_guard lock(mutex_);
  return nextFrame_;
}

void SyntheticCamera::run() {
  using Clock = std::chrono::steady_clock;
  const auto period = std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double>(1.0 / std::max(1.0, options_.framesPerSecond)));
  std::unique_lock lock(mutex_);
  // The steady clock is the monotonic one the frames are stamped on.
  const Clock::time_point begin{std::chrono::duration_cast<Clock::duration>(streamStart_)};
  while (streaming_) {
    const std::int64_t frame = nextFrame_;
    if (wake_.wait_until(lock, begin + period * frame, [this] { return !streaming_; })) break;
    // A frame that could not be rendered in time is skipped, as a camera drops late frames; the
    // flight keeps real-time pace.
    const std::int64_t due = (Clock::now() - begin) / period;
    // At 30 frames per second, if frame 3 finishes 210 ms after the start, frame 4 is overdue and
    // due is 6: frame 6 is delivered, 4 and 5 are skipped, and 7 comes next.
    nextFrame_ = std::max(frame, due) + 1;
    const FrameCallback onFrame = onFrame_;
    // Holding mutex_ here would deadlock, since deliver locks it again through activeFormat.
    lock.unlock();
    {
      std::lock_guard delivery(deliveryMutex_);
      deliver(std::max(frame, due), onFrame);
    }
    lock.lock();
  }
}

void SyntheticCamera::deliver(std::int64_t frame, const FrameCallback& onFrame) {
  drops_.guard([&] {
    const PixelFormat format = activeFormat();
    BgraImage image = renderer_.render(plan_.view(frame), frame, format.width, format.height);
    image.captureTime = frameInstant(frame);
    image.sequence = frame;
    if (onFrame) onFrame(image);
    if (options_.onFrameDelivered) {
      // Still describes this picture, as deliveryMutex_ keeps another render from starting. If the
      // callback throws, no stamp is sent.
      const MarkerTruth& truth = renderer_.truth();
      options_.onFrameDelivered(FrameStamp{number_, frame, truth.markerId, truth.sidePixels,
                                           truth.visibleShare, std::chrono::steady_clock::now(),
                                           image.captureTime});
    }
  });
}

engine::SteadyTime SyntheticCamera::frameInstant(std::int64_t frame) const {
  const double fps = std::max(1.0, options_.framesPerSecond);
  // Computed from the index rather than summed up, so rounding does not accumulate: frame 45 at 30
  // frames per second lies 1.5 s after the start.
  return streamStart_ + engine::fromSeconds(double(frame) / fps);
}

SyntheticDevice::SyntheticDevice(std::shared_ptr<SyntheticCamera> camera)
    : camera_(std::move(camera)) {}

SyntheticDevice::~SyntheticDevice() {
  // Stop first: once relinquished, the camera could be claimed by another session, whose stream
  // this call would then end.
  camera_->stop();
  camera_->relinquish();
}

}  // namespace camhive
