/*
 * Keeps the application's shared services in one object and makes the newest such object reachable
 * through a global pointer. Constructing a context puts it in front of the previous one, and
 * destroying it brings that one back. Screens exist only after attachScreens(), and the accessors
 * for them throw before that. The picture loader and the transport are created on first request
 * unless one was set beforehand.
 */
#include "app/state/app_context.h"

#include <stdexcept>

#include "engine/net/qt_http_transport.h"
#include "engine/ui/dialog_host.h"
#include "engine/ui/image_loader.h"
#include "engine/ui/toast_host.h"

namespace app {

namespace {
AppContext* g_current = nullptr;
// Dialog and toast layers lie above every page.
constexpr double kDialogZ = 1000;
// Higher than the dialog layer, so a toast raised while a dialog is open shows over it.
constexpr double kToastZ = 2000;
}  // namespace

struct AppContext::Screens {
  // Members are built in declaration order, so both hosts exist before the navigator does.
  Screens(QGraphicsScene& scene, engine::Scheduler& scheduler,
          std::vector<engine::RouteEntry> routes, engine::NavigatorOptions options)
      : toasts(scene, scheduler, kToastZ),
        dialogs(scene, scheduler, kDialogZ),
        navigator(scene, scheduler, std::move(routes), std::move(options)) {}
  engine::ToastHost toasts;
  engine::DialogHost dialogs;
  // Last member: its pages go first, while the hosts they may call into still exist.
  engine::Navigator navigator;
};

AppContext::AppContext(engine::Scheduler& scheduler, engine::channel::Messenger* messenger)
    : scheduler_(&scheduler), messenger_(messenger), previous_(g_current), bus_(scheduler) {
  // The initialiser list has already saved the old pointer in previous_; from here on current()
  // returns this context.
  g_current = this;
}

AppContext::~AppContext() {
  // Screens, pictures and the download may still reach the context while they go.
  screens_.reset();
  sounds_.reset();
  // The running download is cancelled before the downloader is released.
  upgrade_.download.cancel();
  upgrade_.downloader.reset();
  imageLoader_.reset();
  camhive_.reset();
  http_.resetInstance();
  mainPageController_.reset();
  videoMedia_.reset();
  // Done last, so current() still answers while the members above are torn down.
  if (g_current == this) g_current = previous_;
}

AppContext& AppContext::current() {
  if (!g_current) throw std::logic_error("no application context");
  return *g_current;
}

bool AppContext::exists() {
  return g_current != nullptr;
}

void AppContext::attachScreens(QGraphicsScene& scene, std::vector<engine::RouteEntry> routes,
                               engine::NavigatorOptions options) {
  // On a second call the new screens are built before the old ones are destroyed.
  screens_ = std::make_unique<Screens>(scene, *scheduler_, std::move(routes), std::move(options));
}

engine::Navigator& AppContext::navigator() {
  if (!screens_) throw std::logic_error("application context without screens");
  return screens_->navigator;
}

engine::ToastHost& AppContext::toasts() {
  if (!screens_) throw std::logic_error("application context without screens");
  return screens_->toasts;
}

engine::DialogHost& AppContext::dialogs() {
  if (!screens_) throw std::logic_error("application context without screens");
  return screens_->dialogs;
}

std::shared_ptr<engine::ImageLoader> AppContext::imageLoader() {
  if (!imageLoader_) {
    // Pictures go over the service transport: a test that scripts the service scripts pictures.
    engine::ImageLoader::Fetch fetch = [this](const QUrl& url,
                                              engine::ImageLoader::FetchDone done) {
      // Transport and settings are read on each fetch, so a transport set later also serves a
      // loader that already exists.
      engine::ImageLoader::transportFetch(httpTransport(), settings().maxPictureBytes,
                                          settings().deadline)(url, std::move(done));
    };
    engine::ImageLoader::Options options;
    options.diskDir = engine::ImageLoader::defaultDiskDir();
    imageLoader_ = std::make_shared<engine::ImageLoader>(*scheduler_, std::move(fetch), options);
  }
  return imageLoader_;
}

// Setting null makes the next imageLoader() call build the default one again.
void AppContext::setImageLoader(std::shared_ptr<engine::ImageLoader> loader) {
  imageLoader_ = std::move(loader);
}

std::shared_ptr<engine::HttpTransport> AppContext::httpTransport() {
  if (!transport_) transport_ = std::make_shared<engine::QtHttpTransport>();
  return transport_;
}

void AppContext::setHttpTransport(std::shared_ptr<engine::HttpTransport> transport) {
  transport_ = std::move(transport);
}

}  // namespace app
