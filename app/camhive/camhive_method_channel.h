#pragma once

#include "app/camhive/camhive_platform_interface.h"
#include "engine/channel/messenger.h"
#include "engine/channel/method_channel.h"

/// CamhivePlatform over the method channel "camhive". An error reply becomes the operation's
/// default (an empty list, false, no frame, nothing); a missing plug-in or a reply of the wrong
/// shape is raised to the caller.
class MethodChannelCamhive : public CamhivePlatform {
 public:
  explicit MethodChannelCamhive(engine::channel::Messenger& messenger);

  engine::channel::Messenger& messenger() const { return *messenger_; }

  void getDeviceList(CamhiveCallback<QStringList> done) override;
  void open(int camNum, int deviceIndex, CamhiveCallback<bool> done) override;
  void captureFrame(int camNum, CamhiveCallback<std::optional<CamhiveFrame>> done) override;
  void release(int camNum, CamhiveCallback<void> done) override;
  void openTagged(int camNum, int deviceIndex, std::uint64_t token,
                  CamhiveCallback<bool> done) override;
  void releaseTagged(int camNum, std::uint64_t token, CamhiveCallback<void> done) override;

 private:
  void invokeOpen(engine::channel::EncodableMap arguments, CamhiveCallback<bool> done);
  void invokeRelease(engine::channel::EncodableMap arguments, CamhiveCallback<void> done);

  engine::channel::Messenger* messenger_;
  engine::channel::MethodChannel methodChannel_;
};
