#pragma once

#include <QGraphicsScene>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "engine/navigation/navigator.h"
#include "engine/ui/dialog_host.h"
#include "engine/ui/toast_host.h"

/// The application root: theme, toast host, dialog host and the navigator over the route table,
/// laid out on a scene in design units. One instance at a time is current (the host's, or a
/// test's).
class MyApp {
 public:
  static inline const QString initialRoute = "/userLogin";
  static inline const QString themeFontFamily = "HarmonyOS Sans SC";

  /// `routes` defaults to the application's route table (tests pass their own).
  MyApp(QGraphicsScene& scene, engine::Scheduler& scheduler,
        std::optional<std::vector<engine::RouteEntry>> routes = std::nullopt);
  ~MyApp();
  MyApp(const MyApp&) = delete;
  MyApp& operator=(const MyApp&) = delete;

  /// The current root, or nullptr when none exists.
  static MyApp* instance();

  /// Reads the version (getInfo) and opens the initial route.
  void start();
  /// Reads the running application's version into AppForcedUpgradeData::appVersion.
  static void getInfo();
  /// The visible canvas changed (window resized): every layer lays out again.
  void setViewSize(QSizeF size);

  engine::Navigator& navigator() { return *navigator_; }
  engine::ToastHost& toasts() { return toasts_; }
  engine::DialogHost& dialogs() { return dialogs_; }
  QGraphicsScene& scene() { return *scene_; }

 private:
  QGraphicsScene* scene_;
  engine::ToastHost toasts_;
  engine::DialogHost dialogs_;
  std::unique_ptr<engine::Navigator> navigator_;
};
