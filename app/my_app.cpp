#include "app/my_app.h"

#include <QGuiApplication>

#include "app/managers/router_manager.h"
#include "app/models/race_files.h"
#include "app/pages/cam_page.h"
#include "app/ui/fonts.h"
#include "app/untils/app_forced_upgrade_data.h"
#include "app/untils/my_consts.h"
#include "engine/core/log.h"
#include "engine/platform/package_info.h"
#include "engine/ui/dialog_host.h"
#include "engine/ui/toast_host.h"

MyApp::MyApp(QGraphicsScene& scene, engine::Scheduler& scheduler,
             engine::channel::Messenger* messenger,
             std::optional<std::vector<engine::RouteEntry>> routes)
    : scene_(&scene), context_(std::make_unique<app::AppContext>(scheduler, messenger)) {
  installFontAliases();
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    QGuiApplication::setFont(QFont(themeFontFamily));
  engine::NavigatorOptions options;
  // Screens above the competition entry page are trimmed once history passes the limit.
  options.anchorRoute = "/login";
  options.historyLimit = 10;
  options.defaultDuration = engine::Millis(300);
  context_->attachScreens(scene, routes ? std::move(*routes) : RouterManager::routes(),
                          std::move(options));
  // Every screen change in the log ("route=======/main"), so an event can be followed afterwards.
  navigator().setRouteListener([](const QString& route) { engine::logLine("route", route); });
}

MyApp::~MyApp() = default;

void MyApp::getInfo() {
  AppForcedUpgradeData::appVersion() = engine::packageVersion();
  engine::logText(" AppForcedUpgradeData.appVersion====" + AppForcedUpgradeData::appVersion());
}

void MyApp::start() {
  getInfo();
  navigator().pushNamed(initialRoute);
  // A journal left behind is a race whose CSV was never written (a crash, a power cut): the
  // operator learns where it is.
  const QStringList journals = RaceFiles::unfinishedJournals(CamPage::recordFolder());
  if (!journals.isEmpty()) {
    engine::logLine("raceJournal unfinished", journals.join(QStringLiteral(", ")));
    MyConsts::showOkToast(CamPage::unfinishedJournalText(journals));
  }
}

void MyApp::setViewSize(QSizeF size) {
  context_->navigator().setViewSize(size);
  context_->toasts().setViewSize(size);
  context_->dialogs().setViewSize(size);
}
