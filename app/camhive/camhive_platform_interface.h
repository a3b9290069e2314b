#pragma once

#include <QStringList>
#include <cstdint>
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

  /// Like `open`, naming the request with `token` so that `releaseTagged` with the same token
  /// lets go of this open only, never of a newer one of the same number. Implementations without
  /// tokens open and release by number.
  virtual void openTagged(int camNum, int deviceIndex, std::uint64_t token,
                          CamhiveCallback<bool> done) {
    (void)token;
    open(camNum, deviceIndex, std::move(done));
  }
  virtual void releaseTagged(int camNum, std::uint64_t token, CamhiveCallback<void> done) {
    (void)token;
    release(camNum, std::move(done));
  }
  /// A token no earlier request of this process used.
  static std::uint64_t newOpenToken();
};
