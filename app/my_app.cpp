#include "app/my_app.h"

#include <QGuiApplication>

#include "app/controllers/mian_page_controller.h"
#include "app/managers/router_manager.h"
#include "app/untils/app_forced_upgrade_data.h"
#include "app/untils/fonts.h"
#include "engine/core/log.h"
#include "engine/core/object_registry.h"
#include "engine/platform/package_info.h"

namespace {
MyApp* g_current = nullptr;
// Dialog and toast layers lie above every page.
constexpr double kDialogZ = 1000;
constexpr double kToastZ = 2000;
}  // namespace

MyApp::MyApp(QGraphicsScene& scene, engine::Scheduler& scheduler,
             std::optional<std::vector<engine::RouteEntry>> routes)
    : scene_(&scene), toasts_(scene, scheduler, kToastZ), dialogs_(scene, scheduler, kDialogZ) {
  // The one board controller, found by type from any screen.
  auto& registry = engine::ObjectRegistry::instance();
  if (!registry.find<MainPageController>()) registry.put(std::make_shared<MainPageController>());
  installFontAliases();
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    QGuiApplication::setFont(QFont(themeFontFamily));
  engine::NavigatorOptions options;
  // Screens above the competition entry page are trimmed once history passes the limit.
  options.anchorRoute = "/login";
  options.historyLimit = 10;
  options.defaultDuration = engine::Millis(300);
  navigator_ = std::make_unique<engine::Navigator>(
      scene, scheduler, routes ? std::move(*routes) : RouterManager::routes(), std::move(options));
  g_current = this;
}

MyApp::~MyApp() {
  if (g_current == this) g_current = nullptr;
}

MyApp* MyApp::instance() {
  return g_current;
}

void MyApp::getInfo() {
  AppForcedUpgradeData::appVersion = engine::packageVersion();
  engine::logText(" AppForcedUpgradeData.appVersion====" + AppForcedUpgradeData::appVersion);
}

void MyApp::start() {
  getInfo();
  navigator_->pushNamed(initialRoute);
}

void MyApp::setViewSize(QSizeF size) {
  navigator_->setViewSize(size);
  toasts_.setViewSize(size);
  dialogs_.setViewSize(size);
}
