/*
 * Builds the map once, in the constructor: the title's SVG track string is parsed, shifted and
 * handed with the track points to the pilots' marks. The item paints nothing itself and leaves
 * drawing to its children. Without a title there is no picture, and path and points stay empty.
 */
#include "app/pages/parts/cam/cam_track_new.h"

#include <QTransform>

#include "app/models/data_model.h"
#include "app/pages/parts/cam/path_animation.h"
#include "app/untils/network_img.h"
#include "engine/core/log.h"
#include "engine/geometry/svg_path.h"

namespace {

QString rectText(const QRectF& r) {
  return QStringLiteral("Rect.fromLTRB(%1, %2, %3, %4)")
      .arg(r.left())
      .arg(r.top())
      .arg(r.right())
      .arg(r.bottom());
}

}  // namespace

CamTrackNew::CamTrackNew(const app::ViewKit& kit,
                         const std::vector<std::shared_ptr<UserVo>>& pilots, QGraphicsItem* parent)
    : QGraphicsItem(parent) {
  const auto& title = DataModel::titleVo();
  std::vector<double> points;
  if (title) {
    const engine::SvgPath parsed = engine::SvgPath::parse(title->trackPath);
    // A parse error is only logged; whatever path the parser returned is still used.
    if (!parsed.ok())
      engine::logLine("trackPath error",
                      QStringLiteral("%1 at %2").arg(parsed.error).arg(parsed.errorPosition));
    path_ = parsed.path;
    points = title->trackPoints;
    picture_ = new NetwordImg(kit, title->trackImage, QSizeF(kWidth, kHeight), this);
  }
  engine::logText(QStringLiteral("bounds: ") + rectText(path_.boundingRect()));
  // A shifted copy, so path_ stays as parsed: (10, 20) there becomes (12, 20) here.
  scaledPath_ = QTransform::fromTranslate(kShiftX, 0).map(path_);
  for (const auto& pilot : pilots) {
    if (!pilot) continue;
    animations_.push_back(new PathAnimation(kit, pilot, scaledPath_, points, this));
  }
}
