#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "camhive/plugin/capture_backend.h"

namespace camhive::testing {

/// A test camera that paints a picture at its active size whenever the test calls `emit`, on the
/// calling thread.
class FakeCamera {
 public:
  using Paint = std::function<void(int x, int y, int width, int height, std::uint8_t* bgra)>;

  FakeCamera(std::string name, std::vector<PixelFormat> formats, PixelFormat current, Paint paint)
      : name_(std::move(name)),
        formats_(std::move(formats)),
        current_(current),
        paint_(std::move(paint)) {}

  const std::string& name() const { return name_; }
  const std::vector<PixelFormat>& formats() const { return formats_; }
  PixelFormat current() const {
    std::lock_guard lock(mutex_);
    return current_;
  }
  bool held() const {
    std::lock_guard lock(mutex_);
    return held_;
  }
  bool streaming() const {
    std::lock_guard lock(mutex_);
    return bool(onFrame_);
  }
  int stops() const {
    std::lock_guard lock(mutex_);
    return stops_;
  }
  int setFormatCalls() const {
    std::lock_guard lock(mutex_);
    return setFormatCalls_;
  }

  /// Delivers one picture to the running session; false when none is streaming.
  bool emit() {
    FrameCallback onFrame;
    PixelFormat format;
    {
      std::lock_guard lock(mutex_);
      onFrame = onFrame_;
      format = current_;
    }
    if (!onFrame) return false;
    onFrame(picture(format));
    return true;
  }
  /// Delivers a picture through the callback of the last session even after it stopped, as a
  /// frame already in flight would arrive.
  void emitStale() {
    FrameCallback onFrame;
    PixelFormat format;
    {
      std::lock_guard lock(mutex_);
      onFrame = lastFrameCallback_;
      format = current_;
    }
    if (onFrame) onFrame(picture(format));
  }

  /// Runs inside every stop and setFormat, on the caller's thread.
  std::function<void()> onControl;
  /// Runs inside every start, before it succeeds or fails, on the caller's thread.
  std::function<void()> onStart;
  bool failStart = false;
  int failNextStarts = 0;  // so many starts fail, then they succeed again
  bool failSetFormat = false;

  bool acquire() {
    std::lock_guard lock(mutex_);
    if (held_) return false;
    held_ = true;
    return true;
  }
  void relinquish() {
    std::lock_guard lock(mutex_);
    held_ = false;
  }
  bool setFormat(const PixelFormat& format, std::string& error) {
    if (onControl) onControl();
    std::lock_guard lock(mutex_);
    ++setFormatCalls_;
    if (failSetFormat) {
      error = "configuration locked";
      return false;
    }
    current_ = format;
    return true;
  }
  bool start(FrameCallback onFrame, std::string& error) {
    if (onStart) onStart();
    std::lock_guard lock(mutex_);
    if (failStart || failNextStarts > 0) {
      if (failNextStarts > 0) --failNextStarts;
      error = "cannot stream";
      return false;
    }
    onFrame_ = onFrame;
    lastFrameCallback_ = std::move(onFrame);
    return true;
  }
  void stop() {
    if (onControl) onControl();
    std::lock_guard lock(mutex_);
    if (onFrame_) ++stops_;
    onFrame_ = nullptr;
  }

 private:
  BgraImage picture(const PixelFormat& format) {
    pixels_.assign(std::size_t(format.width) * format.height * 4, 0);
    for (int y = 0; y < format.height; ++y)
      for (int x = 0; x < format.width; ++x)
        paint_(x, y, format.width, format.height,
               &pixels_[(std::size_t(y) * format.width + x) * 4]);
    return {pixels_.data(), format.width, format.height, format.width * 4};
  }

  const std::string name_;
  const std::vector<PixelFormat> formats_;
  mutable std::mutex mutex_;
  PixelFormat current_;
  const Paint paint_;
  bool held_ = false;
  int stops_ = 0;
  int setFormatCalls_ = 0;
  FrameCallback onFrame_;
  FrameCallback lastFrameCallback_;
  std::vector<std::uint8_t> pixels_;  // only the emitting thread touches it
};

/// A backend over FakeCameras; each can be held by one session at a time, like real devices.
class FakeBackend : public CaptureBackend {
 public:
  std::shared_ptr<FakeCamera> add(std::shared_ptr<FakeCamera> camera) {
    cameras_.push_back(camera);
    return camera;
  }
  std::vector<std::string> listDevices() override {
    std::vector<std::string> names;
    for (const auto& c : cameras_) names.push_back(c->name());
    return names;
  }
  std::unique_ptr<CaptureDevice> open(int index, std::string& error) override {
    if (index < 0 || index >= int(cameras_.size())) {
      error = "no such device";
      return nullptr;
    }
    auto camera = cameras_[std::size_t(index)];
    if (!camera->acquire()) {
      error = "Device or resource busy";
      return nullptr;
    }
    return std::make_unique<Device>(camera);
  }

 private:
  class Device : public CaptureDevice {
   public:
    explicit Device(std::shared_ptr<FakeCamera> camera) : camera_(std::move(camera)) {}
    ~Device() override {
      camera_->stop();
      camera_->relinquish();
    }
    std::string name() const override { return camera_->name(); }
    std::vector<PixelFormat> formats() const override { return camera_->formats(); }
    bool setFormat(const PixelFormat& f, std::string& e) override {
      return camera_->setFormat(f, e);
    }
    bool start(FrameCallback cb, std::string& e) override { return camera_->start(cb, e); }
    void stop() override { camera_->stop(); }

   private:
    std::shared_ptr<FakeCamera> camera_;
  };

  std::vector<std::shared_ptr<FakeCamera>> cameras_;
};

/// Paints every pixel in one colour (blue, green, red).
inline FakeCamera::Paint solid(std::uint8_t b, std::uint8_t g, std::uint8_t r) {
  return [=](int, int, int, int, std::uint8_t* p) {
    p[0] = b;
    p[1] = g;
    p[2] = r;
    p[3] = 255;
  };
}

/// The colour (blue, green, red) of each quadrant of `quadrants()`: top left, top right, bottom
/// left, bottom right.
constexpr std::uint8_t kQuadrant[4][3] = {
    {10, 20, 30}, {40, 50, 60}, {70, 80, 90}, {100, 110, 120}};

/// Four coloured quadrants, so a fitted frame shows whether the picture was flipped or swapped.
inline FakeCamera::Paint quadrants() {
  return [](int x, int y, int width, int height, std::uint8_t* p) {
    const auto& c = kQuadrant[(y >= height / 2) * 2 + (x >= width / 2)];
    p[0] = c[0];
    p[1] = c[1];
    p[2] = c[2];
    p[3] = 255;
  };
}

}  // namespace camhive::testing
