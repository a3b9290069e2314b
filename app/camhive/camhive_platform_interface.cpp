#include "app/camhive/camhive_platform_interface.h"

#include <atomic>

#include "app/camhive/camhive_exceptions.h"
#include "app/camhive/camhive_method_channel.h"
#include "app/state/app_context.h"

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
    app::AppContext::current().scheduler().post(std::move(failure));
  }
};

}  // namespace

CamhivePlatform& CamhivePlatform::instance() {
  auto& context = app::AppContext::current();
  auto& slot = context.camhivePlatform();
  if (!slot) {
    if (engine::channel::Messenger* messenger = context.messenger())
      slot = std::make_shared<MethodChannelCamhive>(*messenger);
    else
      slot = std::make_shared<UnconnectedCamhive>();
  }
  return *slot;
}

void CamhivePlatform::setInstance(std::shared_ptr<CamhivePlatform> platform) {
  app::AppContext::current().camhivePlatform() = std::move(platform);
}

std::uint64_t CamhivePlatform::newOpenToken() {
  static std::atomic<std::uint64_t> next{1};
  return next++;
}
