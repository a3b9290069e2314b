/*
 * Draws a slanted plate with an upright label and leaves pressing, scaling and tapping to a
 * CardScaleFactory. The button itself paints nothing: it parents the wrapper, which owns the
 * plate. The drawn plate and the reported outline share one transform, so they slant alike.
 */
#include "app/untils/big_purple_btn.h"

#include <QPainter>
#include <cmath>

#include "app/ui/fonts.h"
#include "app/ui/soft_shadow.h"
#include "app/untils/card_sacle_factory.h"

namespace {

constexpr double kRadius = 18;
constexpr double kShadowBlur = 10;
const QColor kShadow = QColor(0xC8, 0xC8, 0xC8, 150);

/// The skew that slants the plate, shifted right by half the slant so it stays centred.
QTransform plateTransform(double height) {
  // x gains tan(-0.4) * y, about -0.42 * y, plus the shift. For a height of 100 the top edge moves
  // right by 20 and the bottom edge left by about 22.
  return QTransform(1, 0, std::tan(BigPurpleBtn::kSkew), 1, height * 0.4 / 2, 0);
}

/// The plate and its label, drawn inside the scaling wrapper.
class Plate : public QGraphicsItem {
 public:
  Plate(QString label, double width, double height)
      : label_(std::move(label)),
        rect_(0, 0, width, height),
        font_(appFont("AlibabaPuHuiTi Black", 32, 900)) {
    QPainterPath path;
    path.addRoundedRect(rect_, kRadius, kRadius);
    shape_ = plateTransform(height).map(path);
  }

  QRectF boundingRect() const override {
    // The 16 unit margin leaves room for the 10 unit blur and the shadow's 4 unit drop.
    const double m = kShadowBlur + 6;
    return shape_.boundingRect().united(rect_).adjusted(-m, -m, m, m);
  }

  void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override {
    p->setRenderHint(QPainter::Antialiasing);
    paintSoftShadow(*p, shape_, kShadow, kShadowBlur, QPointF(0, 4));
    p->setPen(Qt::NoPen);
    p->setBrush(QColor::fromRgba(BigPurpleBtn::kPurple));
    p->drawPath(shape_);
    p->setFont(font_);
    p->setPen(Qt::white);
    // Uses the unslanted rectangle, so the text stays upright and centred.
    p->drawText(rect_, Qt::AlignCenter, label_);
  }

 private:
  QString label_;
  QRectF rect_;
  QFont font_;
  QPainterPath shape_;
};

}  // namespace

BigPurpleBtn::BigPurpleBtn(engine::Scheduler& scheduler, QString label, double width, double height,
                           std::function<void()> onTap, QGraphicsItem* parent)
    : QGraphicsObject(parent), label_(std::move(label)), width_(width), height_(height) {
  factory_ = new CardScaleFactory(scheduler, QSizeF(width, height), std::move(onTap), this);
  factory_->setChild(new Plate(label_, width, height));
}

QPolygonF BigPurpleBtn::plateOutline() const {
  return plateTransform(height_).map(QPolygonF(QRectF(0, 0, width_, height_)));
}
