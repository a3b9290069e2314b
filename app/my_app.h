#pragma once

#include <QGraphicsScene>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "app/state/app_context.h"

namespace engine {
namespace channel {
class Messenger;
}
}  // namespace engine

/// The application root: theme, toast host, dialog host and the navigator over the route table,
/// laid out on a scene in design units. It owns the application context, which is current while
/// the root lives.
class MyApp {
 public:
  static inline const QString initialRoute = "/userLogin";
  static inline const QString themeFontFamily = "HarmonyOS Sans SC";

  /// `messenger` carries the plug-in channels (none in most tests); `routes` defaults to the
  /// application's route table (tests pass their own).
  MyApp(QGraphicsScene& scene, engine::Scheduler& scheduler,
        engine::channel::Messenger* messenger = nullptr,
        std::optional<std::vector<engine::RouteEntry>> routes = std::nullopt);
  ~MyApp();
  MyApp(const MyApp&) = delete;
  MyApp& operator=(const MyApp&) = delete;

  /// Reads the version (getInfo) and opens the initial route.
  void start();
  /// Reads the running application's version into AppForcedUpgradeData::appVersion().
  static void getInfo();
  /// The visible canvas changed (window resized): every layer lays out again.
  void setViewSize(QSizeF size);

  app::AppContext& context() { return *context_; }
  engine::Navigator& navigator() { return context_->navigator(); }
  engine::ToastHost& toasts() { return context_->toasts(); }
  engine::DialogHost& dialogs() { return context_->dialogs(); }
  QGraphicsScene& scene() { return *scene_; }

 private:
  QGraphicsScene* scene_;
  std::unique_ptr<app::AppContext> context_;
};
