#include "camhive/plugin/replay/replay_camera.h"

#include <algorithm>
#include <chrono>
#include <filesystem>

namespace camhive {

namespace {

// Frame failures in a row after which a file is taken as unreadable from there on.
constexpr int kFailuresBeforeGivingUp = 100;

std::string seconds(double s) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f s", s);
  return text;
}

}  // namespace

ReplayCamera::ReplayCamera(int number, std::string path, const ReplayOptions& options)
    : number_(number),
      path_(std::move(path)),
      name_("Replay Camera " + std::to_string(number) + " (" +
            std::filesystem::path(path_).filename().string() + ")"),
      options_(options),
      drops_(name_, options_.log) {
  // Reading the first frame finds a file that opens but holds nothing playable before anyone
  // counts on it.
  engine::VideoFileReader probe;
  probe.setPixels(engine::VideoPixels::bgra);
  problem_ = probe.open(path_);
  if (!problem_.empty()) return;
  engine::DecodedVideoFrame first;
  if (!probe.next(first)) {
    problem_ = path_ + ": " +
               (probe.error().empty() ? std::string("no frame could be decoded") : probe.error());
    return;
  }
  format_ = PixelFormat{first.width, first.height, kReplayFourcc};
  const double rate = probe.frameRate();
  period_ = engine::fromSeconds(1.0 / (rate > 0 ? rate : 30.0));
  // Frames are decoded straight to the B, G, R, A pictures the plug-in takes.
  reader_.setPixels(engine::VideoPixels::bgra);
}

ReplayCamera::~ReplayCamera() {
  stop();
}

std::vector<PixelFormat> ReplayCamera::formats() const {
  if (!problem_.empty()) return {};
  return {format_};
}

bool ReplayCamera::acquire() {
  std::lock_guard lock(mutex_);
  if (held_) return false;
  held_ = true;
  return true;
}

void ReplayCamera::relinquish() {
  std::lock_guard lock(mutex_);
  held_ = false;
}

bool ReplayCamera::setFormat(const PixelFormat& format, std::string& error) {
  if (!problem_.empty() || !(format == format_)) {
    error = "format not offered by the device";
    return false;
  }
  return true;
}

bool ReplayCamera::start(FrameCallback onFrame, std::string& error) {
  std::lock_guard control(controlMutex_);
  {
    std::lock_guard lock(mutex_);
    if (streaming_) {
      error = "already streaming";
      return false;
    }
  }
  if (!problem_.empty()) {
    error = problem_;
    return false;
  }
  {
    // Not streaming: no capture thread runs and no step decodes.
    std::lock_guard delivery(deliveryMutex_);
    if (std::string why = reader_.open(path_); !why.empty()) {
      error = why;
      return false;
    }
    nextSequence_ = 0;
    loopOffset_ = passLength_ = engine::SteadyTime(0);
    damagedSeen_ = 0;
    ended_ = false;
  }
  {
    std::lock_guard lock(mutex_);
    streaming_ = true;
    onFrame_ = std::move(onFrame);
    // A manual clock's stream begins at its first frame (frames come only when stepped).
    streamStart_ = options_.manualClock ? engine::SteadyTime(0) : engine::steadyClockNow();
  }
  if (!options_.manualClock) thread_ = std::thread([this] { run(); });
  return true;
}

void ReplayCamera::stop() {
  std::lock_guard control(controlMutex_);
  {
    std::lock_guard lock(mutex_);
    streaming_ = false;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
  // A step on another thread may be delivering right now; wait for it to finish.
  std::lock_guard delivery(deliveryMutex_);
  reader_.close();
  std::lock_guard lock(mutex_);
  onFrame_ = nullptr;
}

bool ReplayCamera::step() {
  if (!options_.manualClock) return false;
  std::lock_guard delivery(deliveryMutex_);
  FrameCallback onFrame;
  {
    std::lock_guard lock(mutex_);
    if (!streaming_ || !onFrame_) return false;
    onFrame = onFrame_;
  }
  Ready ready;
  if (!advance(ready)) return false;
  engine::SteadyTime start;
  {
    std::lock_guard lock(mutex_);
    if (ready.sequence == 0)
      streamStart_ = options_.clock ? options_.clock() : engine::steadyClockNow();
    start = streamStart_;
  }
  deliver(start + ready.offset, ready.sequence, onFrame);
  return true;
}

void ReplayCamera::run() {
  using Clock = std::chrono::steady_clock;
  std::unique_lock lock(mutex_);
  // The steady clock is the monotonic one the frames are stamped on.
  const engine::SteadyTime start = streamStart_;
  const Clock::time_point begin{std::chrono::duration_cast<Clock::duration>(start)};
  while (streaming_) {
    lock.unlock();
    Ready ready;
    const bool got = advance(ready);
    lock.lock();
    if (!got) {
      // The end: the last frame stays the camera's newest until the stream stops.
      wake_.wait(lock, [this] { return !streaming_; });
      break;
    }
    const Clock::time_point due = begin + std::chrono::duration_cast<Clock::duration>(ready.offset);
    if (wake_.wait_until(lock, due, [this] { return !streaming_; })) break;
    // A frame more than two periods late is dropped, as a camera drops late frames: the replay
    // keeps real-time pace and the gap in the numbers shows the drop.
    if (Clock::now() - due > 2 * period_) continue;
    const FrameCallback onFrame = onFrame_;
    lock.unlock();
    deliver(start + ready.offset, ready.sequence, onFrame);
    lock.lock();
  }
}

bool ReplayCamera::advance(Ready& ready) {
  bool got = false;
  if (drops_.guard([&] { got = readNext(ready); })) return got;
  ended_ = true;
  try {
    log("❌ " + name_ + ": " + path_ + ": stops here, the file could not be read on");
  } catch (...) {
    // Out of memory even for the log line: the drop is counted, the camera keeps its last frame.
  }
  return false;
}

bool ReplayCamera::readNext(Ready& ready) {
  int failures = 0;
  while (!ended_) {
    if (reader_.next(frame_)) {
      if (const std::int64_t damaged = reader_.damagedPackets(); damaged > damagedSeen_) {
        log("⚠️ " + name_ + ": " + path_ + ": " + std::to_string(damaged - damagedSeen_) +
            " damaged frame(s) skipped before " + seconds(frame_.seconds));
        damagedSeen_ = damaged;
      }
      const engine::SteadyTime at = engine::fromSeconds(frame_.seconds);
      passLength_ = std::max(passLength_, at + period_);
      ready = Ready{loopOffset_ + at, nextSequence_++};
      return true;
    }
    if (!reader_.error().empty()) {
      log("⚠️ " + name_ + ": " + path_ + ": frame skipped, " + reader_.error());
      if (++failures < kFailuresBeforeGivingUp) continue;
      log("❌ " + name_ + ": " + path_ + ": stops after " + std::to_string(failures) +
          " frames in a row could not be decoded");
      ended_ = true;
      break;
    }
    // A clean end. A pass that gave no frame at all would only spin when started over.
    if (!options_.loop || passLength_ == engine::SteadyTime(0)) {
      ended_ = true;
      break;
    }
    if (const std::string why = reader_.open(path_); !why.empty()) {
      log("❌ " + name_ + ": cannot start over: " + why);
      ended_ = true;
      break;
    }
    loopOffset_ += passLength_;
    passLength_ = engine::SteadyTime(0);
    damagedSeen_ = 0;
  }
  return false;
}

void ReplayCamera::deliver(engine::SteadyTime captureTime, std::int64_t sequence,
                           const FrameCallback& onFrame) {
  drops_.guard([&] {
    const int w = frame_.width, h = frame_.height;
    BgraImage image{frame_.bgra.data(), w, h, w * 4};
    image.captureTime = captureTime;
    image.sequence = sequence;
    if (onFrame) onFrame(image);
  });
}

void ReplayCamera::log(const std::string& line) const {
  if (options_.log) options_.log(line);
}

ReplayDevice::ReplayDevice(std::shared_ptr<ReplayCamera> camera) : camera_(std::move(camera)) {}

ReplayDevice::~ReplayDevice() {
  camera_->stop();
  camera_->relinquish();
}

}  // namespace camhive
