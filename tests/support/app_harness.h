#pragma once

#include <QGraphicsItem>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <memory>
#include <vector>

#include "app/my_app.h"
#include "app/state/app_context.h"
#include "app/ui/view_kit.h"
#include "engine/testing/manual_scheduler.h"
#include "engine/ui/design_canvas.h"
#include "engine/ui/dialog_host.h"
#include "engine/ui/toast_host.h"
#include "support/qt_app.h"

namespace testing_support {

/// A fresh application context without screens, under virtual time: for tests of the data model
/// and the service client, which need no scene. Everything shared starts as in a new application.
struct ContextHarness {
  engine::ManualScheduler scheduler;
  app::AppContext context;

  explicit ContextHarness(engine::channel::Messenger* messenger = nullptr)
      : context(scheduler, messenger) {}
};

/// Drives the application the way the operator does, under virtual time: a 1920 × 1080 design
/// canvas (scale 1), the ManualScheduler, the application root with a fresh application context,
/// taps at design points, and pictures of the scene.
struct AppHarness : WithQtApp {
  engine::ManualScheduler scheduler;
  std::unique_ptr<engine::DesignCanvas> canvas;
  std::unique_ptr<MyApp> app;

  explicit AppHarness(std::optional<std::vector<engine::RouteEntry>> routes = std::nullopt,
                      engine::channel::Messenger* messenger = nullptr) {
    canvas = std::make_unique<engine::DesignCanvas>();
    canvas->resize(1920, 1080);
    canvas->show();
    app = std::make_unique<MyApp>(canvas->designScene(), scheduler, messenger, std::move(routes));
    canvas->addLayoutListener([this](QSizeF s) { app->setViewSize(s); });
  }
  ~AppHarness() {
    app.reset();
    canvas.reset();
  }

  app::AppContext& context() { return app->context(); }
  /// What views built by a test take: the context's scheduler and image loader.
  app::ViewKit kit() { return app::ViewKit::of(context()); }
  QGraphicsScene& scene() { return canvas->designScene(); }
  engine::Navigator& navigator() { return app->navigator(); }
  void advance(int ms) { scheduler.advance(engine::Millis(ms)); }

  /// A press and release at a design point, through the real view and scene.
  void tap(QPointF designPoint) {
    const QPoint p = canvas->mapFromScene(designPoint);
    QTest::mousePress(canvas->viewport(), Qt::LeftButton, {}, p);
    QTest::mouseRelease(canvas->viewport(), Qt::LeftButton, {}, p);
  }
  void press(QPointF designPoint) {
    QTest::mousePress(canvas->viewport(), Qt::LeftButton, {}, canvas->mapFromScene(designPoint));
  }
  void moveTo(QPointF designPoint) {
    QTest::mouseMove(canvas->viewport(), canvas->mapFromScene(designPoint));
  }
  void release(QPointF designPoint) {
    QTest::mouseRelease(canvas->viewport(), Qt::LeftButton, {}, canvas->mapFromScene(designPoint));
  }
  void key(Qt::Key k, const QString& text = {}) {
    QTest::keyClick(canvas->viewport(), k, {}, 1);
    Q_UNUSED(text);
  }

  /// Every item of type T in the scene.
  template <class T>
  std::vector<T*> findAll() {
    std::vector<T*> out;
    for (QGraphicsItem* item : scene().items())
      if (auto* t = dynamic_cast<T*>(item)) out.push_back(t);
    return out;
  }

  /// The scene rendered at design size.
  QImage grab() {
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    scene().render(&painter, QRectF(0, 0, 1920, 1080), QRectF(0, 0, 1920, 1080));
    return image;
  }
};

}  // namespace testing_support
