#pragma once

#include <QGraphicsScene>
#include <memory>
#include <vector>

#include "app/state/asset_cache.h"
#include "app/state/competition_data.h"
#include "app/state/http_client_state.h"
#include "app/state/service_settings.h"
#include "app/state/shared_values.h"
#include "app/state/upgrade_state.h"
#include "engine/core/scheduler.h"
#include "engine/events/event_bus.h"
#include "engine/navigation/navigator.h"

class CamhivePlatform;
class MainPageController;
class SoundManager;
struct VideoMedia;
namespace engine {
class DialogHost;
class HttpTransport;
class ImageLoader;
class ToastHost;
namespace channel {
class Messenger;
}
}  // namespace engine

namespace app {

/// Everything the application shares across screens, in one object: the engine services it runs
/// on, the screen hosts, the service client's transport and settings, and the
/// process-wide values of the screens. `MyApp` owns the one of the running application; a test
/// builds a fresh one per test, so a fresh context is a fresh application.
///
/// The newest living context is the current one; `current()` is the only way to it, and the
/// class-level names the screens use (`MyConsts`, `DataModel`, `HttpManager`, `RouterManager`,
/// `EventManager`, `AppForcedUpgradeData`) forward to it. UI thread only.
class AppContext {
 public:
  /// A context without screens (a model-only test); MyApp adds them with attachScreens.
  explicit AppContext(engine::Scheduler& scheduler,
                      engine::channel::Messenger* messenger = nullptr);
  ~AppContext();
  AppContext(const AppContext&) = delete;
  AppContext& operator=(const AppContext&) = delete;

  /// The current context; throws std::logic_error when none exists.
  static AppContext& current();
  /// True while a context exists.
  static bool exists();

  engine::Scheduler& scheduler() const { return *scheduler_; }
  engine::EventBus& eventBus() { return bus_; }
  /// The messenger of the plug-in channels; nullptr when the application runs without plug-ins.
  engine::channel::Messenger* messenger() const { return messenger_; }

  /// Builds the navigator over `routes` and the toast and dialog hosts on `scene`.
  void attachScreens(QGraphicsScene& scene, std::vector<engine::RouteEntry> routes,
                     engine::NavigatorOptions options);
  bool hasScreens() const { return screens_ != nullptr; }
  /// The screen hosts; each throws std::logic_error in a context without screens.
  engine::Navigator& navigator();
  engine::ToastHost& toasts();
  engine::DialogHost& dialogs();

  /// The loader every network picture goes through: made on first use (disk cache under the
  /// cache location, fetches over `httpTransport()`) unless one was set.
  std::shared_ptr<engine::ImageLoader> imageLoader();
  void setImageLoader(std::shared_ptr<engine::ImageLoader> loader);
  /// The service client's transport: a Qt Network one, made on first use, unless one was set.
  std::shared_ptr<engine::HttpTransport> httpTransport();
  void setHttpTransport(std::shared_ptr<engine::HttpTransport> transport);

  /// The camera plug-in client's implementation slot (see CamhivePlatform::instance).
  std::shared_ptr<CamhivePlatform>& camhivePlatform() { return camhive_; }

  ServiceSettings& settings() { return settings_; }
  /// MyConsts's shared values and flags.
  SharedValues& values() { return values_; }
  /// DataModel's lists and the competition now open.
  CompetitionData& data() { return data_; }
  /// HttpManager's instance and its failure count.
  HttpClientState& http() { return http_; }
  /// AppForcedUpgradeData's check results and the running download.
  UpgradeState& upgrade() { return upgrade_; }
  /// The asset pictures read and scaled so far (assetImage, scaledAsset).
  AssetCache& assets() { return assets_; }

  // Slots of objects whose classes live above this folder: each is made on first use by its own
  // class (MainPageController::of, MyConsts::sounds, VideoMedia::of) and goes with the
  // context.
  /// The board selection of the bottom bar.
  std::shared_ptr<MainPageController>& mainPageControllerSlot() { return mainPageController_; }
  /// The sound effects: one manager per context.
  std::shared_ptr<SoundManager>& soundsSlot() { return sounds_; }
  /// Where the transition videos get their players; empty means the real ones (tests set it).
  std::shared_ptr<VideoMedia>& videoMediaSlot() { return videoMedia_; }

 private:
  struct Screens;

  engine::Scheduler* scheduler_;
  engine::channel::Messenger* messenger_;
  AppContext* previous_;
  engine::EventBus bus_;
  ServiceSettings settings_;
  SharedValues values_;
  CompetitionData data_;
  HttpClientState http_;
  UpgradeState upgrade_;
  AssetCache assets_;
  std::shared_ptr<engine::HttpTransport> transport_;
  std::shared_ptr<engine::ImageLoader> imageLoader_;
  std::shared_ptr<CamhivePlatform> camhive_;
  std::shared_ptr<MainPageController> mainPageController_;
  std::shared_ptr<SoundManager> sounds_;
  std::shared_ptr<VideoMedia> videoMedia_;
  std::unique_ptr<Screens> screens_;
};

}  // namespace app
