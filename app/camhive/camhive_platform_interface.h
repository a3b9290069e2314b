#pragma once

#include <QStringList>
#include <memory>
#include <optional>

#include "app/camhive/camhive_frame.h"
#include "app/camhive/camhive_result.h"

/// The camera plug-in's operations as the application sees them. Callbacks run on the UI thread.
class CamhivePlatform {
 public:
  virtual ~CamhivePlatform() = default;

  /// The application context's implementation: the one set with `setInstance`, otherwise
  /// (created on first use) a MethodChannelCamhive on the context's messenger. UI thread only.
  static CamhivePlatform& instance();
  /// Replaces the implementation (nullptr returns to the default one).
  static void setInstance(std::shared_ptr<CamhivePlatform> platform);

  /// Names of the capture devices.
  virtual void getDeviceList(CamhiveCallback<QStringList> done) = 0;
  /// Opens device `deviceIndex` as camera `camNum`; true once it runs.
  virtual void open(int camNum, int deviceIndex, CamhiveCallback<bool> done) = 0;
  /// A copy of the newest frame of `camNum`, or nothing.
  virtual void captureFrame(int camNum, CamhiveCallback<std::optional<CamhiveFrame>> done) = 0;
  /// Releases camera `camNum`.
  virtual void release(int camNum, CamhiveCallback<void> done) = 0;
};
