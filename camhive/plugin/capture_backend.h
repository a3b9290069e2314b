#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/steady_time.h"

namespace camhive {

/// One format a capture device offers: pixel size and the device's pixel format code (fourcc).
struct PixelFormat {
  int width = 0;
  int height = 0;
  std::uint32_t fourcc = 0;
  bool operator==(const PixelFormat&) const = default;
};

/// A BGRA picture (bytes blue, green, red, alpha) lent to a frame callback for its duration only.
struct BgraImage {
  const std::uint8_t* data = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;  // bytes per row
  /// When the picture was captured, on the monotonic clock; zero when the device does not say
  /// (the camera manager then stamps it on arrival).
  engine::SteadyTime captureTime{0};
  /// The device's own frame counter (gaps mean frames it dropped); -1 when it keeps none.
  std::int64_t sequence = -1;
};

/// Receives every picture of a streaming device, on the device's own capture thread.
using FrameCallback = std::function<void(const BgraImage& image)>;

/// One opened capture device. Control calls may come from any thread; a device serialises them.
class CaptureDevice {
 public:
  virtual ~CaptureDevice() = default;

  /// The device's human-readable name, as listed.
  virtual std::string name() const = 0;
  /// The formats the device can deliver, in the device's own order.
  virtual std::vector<PixelFormat> formats() const = 0;
  /// Makes `format` the active one (also while streaming); false with `error` set if refused.
  virtual bool setFormat(const PixelFormat& format, std::string& error) = 0;
  /// Starts streaming; `onFrame` runs on the capture thread for every picture, never two at once.
  virtual bool start(FrameCallback onFrame, std::string& error) = 0;
  /// Stops streaming; once it returns, `onFrame` is not running and will not run again.
  virtual void stop() = 0;
};

/// A source of capture devices: one seam for V4L2, synthetic cameras and test doubles.
class CaptureBackend {
 public:
  virtual ~CaptureBackend() = default;

  /// Names of the devices present now; a device index is a position in this list.
  virtual std::vector<std::string> listDevices() = 0;
  /// Opens device `index` of the current list; nullptr with `error` set on failure.
  virtual std::unique_ptr<CaptureDevice> open(int index, std::string& error) = 0;
};

}  // namespace camhive
