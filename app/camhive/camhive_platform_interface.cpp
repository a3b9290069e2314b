#include "app/camhive/camhive_platform_interface.h"

#include "app/camhive/camhive_exceptions.h"
#include "app/camhive/camhive_method_channel.h"
#include "app/managers/app_services.h"

namespace {

// Stands in while no messenger is installed: every call fails as a missing plug-in would.
class UnconnectedCamhive : public CamhivePlatform {
 public:
  void getDeviceList(CamhiveCallback<QStringList> done) override { fail(done); }
  void open(int, int, CamhiveCallback<bool> done) override { fail(done); }
  void captureFrame(int, CamhiveCallback<std::optional<CamhiveFrame>> done) override { fail(done); }
  void release(int, CamhiveCallback<void> done) override { fail(done); }

 private:
  // Fails on a later turn of the UI loop, like a reply would, never inside the call.
  template <class T>
  static void fail(CamhiveCallback<T> done) {
    if (!done) return;
    auto failure = [done = std::move(done)] {
      done(CamhiveResult<T>::failed(std::make_exception_ptr(
          MissingPluginException("No messenger is installed for channel camhive"))));
    };
    try {
      app::AppServices::scheduler().post(std::move(failure));
    } catch (const std::logic_error&) {
      failure();  // no UI loop to defer to
    }
  }
};

struct Instances {
  std::shared_ptr<CamhivePlatform> chosen;
  std::shared_ptr<MethodChannelCamhive> channel;
};

Instances& instances() {
  static Instances s;
  return s;
}

}  // namespace

CamhivePlatform& CamhivePlatform::instance() {
  Instances& s = instances();
  if (s.chosen) return *s.chosen;
  engine::channel::Messenger* messenger = app::AppServices::messenger();
  if (!messenger) {
    static UnconnectedCamhive unconnected;
    return unconnected;
  }
  // A test may install a new messenger; the channel follows it.
  if (!s.channel || &s.channel->messenger() != messenger)
    s.channel = std::make_shared<MethodChannelCamhive>(*messenger);
  return *s.channel;
}

void CamhivePlatform::setInstance(std::shared_ptr<CamhivePlatform> platform) {
  instances().chosen = std::move(platform);
}
