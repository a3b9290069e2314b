/*
 * Builds the main window with the scheduler, messenger, plug-in registry and application behind
 * it, and lays the start options over the application's settings. The constructor wires these
 * together and places the window, but runs nothing: start() registers the plug-ins before it
 * starts the application. Size changes reach the application through a layout listener on the
 * canvas.
 */
#include "host/main_window.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

#include "app/my_app.h"
#include "app/pages/parts/cam/gate_rules.h"
#include "engine/channel/messenger.h"
#include "engine/channel/plugin_registry.h"
#include "engine/core/log.h"
#include "engine/core/qt_scheduler.h"
#include "engine/ui/design_canvas.h"
#include "host/plugin_registrant.h"

// The messenger takes the scheduler and the registry takes the messenger, so these members must
// stay declared in that order in the class, whatever the order written here.
MainWindow::MainWindow(const HostOptions& options)
    : options_(options),
      scheduler_(std::make_unique<engine::QtScheduler>()),
      messenger_(std::make_unique<engine::channel::Messenger>(*scheduler_)),
      plugins_(std::make_unique<engine::channel::PluginRegistry>(*messenger_)) {
  setWindowTitle("ZELVORA GRAND PRIX SYSTEM");
  canvas_ = new engine::DesignCanvas(this);
  setCentralWidget(canvas_);
  app_ = std::make_unique<MyApp>(canvas_->designScene(), *scheduler_, messenger_.get());
  if (options_.minLapSeconds)
    GateRules::setMinLapTime(engine::fromSeconds(*options_.minLapSeconds));
  if (options_.gateGapMs) {
    // Starts from the settings in force, so that only the gap allowance changes.
    GatePassages::Settings passages = GateRules::passageSettings();
    passages.gapAllowance = std::chrono::milliseconds(*options_.gateGapMs);
    GateRules::setPassageSettings(passages);
  }
  applySettings(app_->context().settings());
  canvas_->addLayoutListener([this](QSizeF size) { app_->setViewSize(size); });
  fitToScreen();
}

MainWindow::~MainWindow() {
  // The application (its context and pages) goes before the scheduler and messenger it uses.
  app_.reset();
}

void MainWindow::applySettings(ServiceSettings& settings) const {
  if (!options_.serviceUrl.isEmpty()) settings.baseUrl = options_.serviceUrl;
  if (!options_.appId.isEmpty()) settings.appId = options_.appId;
  if (options_.appSecret) settings.appSecret = *options_.appSecret;
  // Runs after the override above, so the secret actually in effect is the one hidden, whether
  // given or default.
  engine::hideInLog(settings.appSecret);
  if (!options_.language.isEmpty()) settings.language = options_.language;
  if (!options_.defaultPicture.isEmpty()) settings.defaultPicture = options_.defaultPicture;
  // A plain bool has no unset state, so this one replaces the setting even when the option was not
  // given.
  settings.allowInsecureService = options_.allowInsecureService;
  if (options_.maxJsonBytes) settings.maxJsonBytes = *options_.maxJsonBytes;
  if (options_.maxPictureBytes) settings.maxPictureBytes = *options_.maxPictureBytes;
  if (options_.maxArchiveBytes) settings.maxArchiveBytes = *options_.maxArchiveBytes;
  if (options_.requestDeadlineMs)
    settings.deadline = std::chrono::milliseconds(*options_.requestDeadlineMs);
  if (options_.archiveDeadlineMs)
    settings.archiveDeadline = std::chrono::milliseconds(*options_.archiveDeadlineMs);
}

void MainWindow::start() {
  registerPlugins(*plugins_, options_);
  app_->start();
}

void MainWindow::fitToScreen() {
  QScreen* screen = QGuiApplication::primaryScreen();
  const auto screens = QGuiApplication::screens();
  // An index at or past the number of screens leaves the primary screen chosen.
  if (options_.screen && *options_.screen < screens.size()) screen = screens[*options_.screen];
  QSize size(1920, 1080);
  if (screen) {
    const QRect avail = screen->availableGeometry();
    // Keep 16:9 while fitting a smaller screen.
    size.scale(avail.size().boundedTo(size), Qt::KeepAspectRatio);
    // Centres the window in the free area. With 1366x728 available, the size becomes 1294x728 and
    // moves right by (1366 - 1294) / 2 = 36.
    setGeometry(
        QRect(avail.topLeft(), size)
            .translated((avail.width() - size.width()) / 2, (avail.height() - size.height()) / 2));
  }
  // Needed when there is no screen: the window then still gets 1920x1080.
  resize(size);
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F11) {
    isFullScreen() ? showNormal() : showFullScreen();
    return;
  }
  // Escape is consumed only in fullscreen; otherwise it goes on to the base class.
  if (event->key() == Qt::Key_Escape && isFullScreen()) {
    showNormal();
    return;
  }
  QMainWindow::keyPressEvent(event);
}
