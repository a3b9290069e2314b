#pragma once

#include "app/camhive/camhive_platform_interface.h"

/// The camera views' way to the camera plug-in: a stateless facade over CamhivePlatform::instance.
/// Every operation completes later, on the UI thread.
class Camhive {
 public:
  /// Names of the capture devices; an empty list when the plug-in reports an error.
  void getDeviceList(CamhiveCallback<QStringList> done) const;
  /// Opens device `deviceIndex` as camera `camNum`; false when it could not.
  void open(int camNum, int deviceIndex, CamhiveCallback<bool> done) const;
  /// A copy of the newest frame of camera `camNum`; nothing before its first frame.
  void captureFrame(int camNum, CamhiveCallback<std::optional<CamhiveFrame>> done) const;
  /// Releases camera `camNum`; completes once the plug-in answered.
  void release(int camNum, CamhiveCallback<void> done = {}) const;
  /// `open` and `release` matched by a token (see CamhivePlatform::openTagged).
  void openTagged(int camNum, int deviceIndex, std::uint64_t token,
                  CamhiveCallback<bool> done) const;
  void releaseTagged(int camNum, std::uint64_t token, CamhiveCallback<void> done = {}) const;
};
