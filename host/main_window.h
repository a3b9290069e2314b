#pragma once

#include <QMainWindow>
#include <memory>

#include "host/host_options.h"

namespace engine {
class DesignCanvas;
class QtScheduler;
namespace channel {
class Messenger;
class PluginRegistry;
}  // namespace channel
}  // namespace engine
class MyApp;
class ServiceSettings;

/// The one window: installs the engine view (the design canvas), registers the plug-ins and starts
/// the application. F11 toggles fullscreen, Esc leaves it.
class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  explicit MainWindow(const HostOptions& options);
  ~MainWindow() override;

  /// Registers the plug-ins and opens the first screen.
  void start();
  engine::DesignCanvas& canvas() const { return *canvas_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void fitToScreen();
  /// The service settings given at start (options and environment) over the defaults.
  void applySettings(ServiceSettings& settings) const;

  HostOptions options_;
  std::unique_ptr<engine::QtScheduler> scheduler_;
  std::unique_ptr<engine::channel::Messenger> messenger_;
  std::unique_ptr<engine::channel::PluginRegistry> plugins_;
  engine::DesignCanvas* canvas_ = nullptr;  // owned by the window
  std::unique_ptr<MyApp> app_;
};
