/*
 * Lays out the operator's panel and owns the race object that its buttons command. The constructor
 * creates the race first, hands it by reference to the three buttons, then places the rows from
 * top to bottom and derives the panel height from the last one. Painting adds only the captions,
 * positioned from the child items, so both must use the same starting offset and label height.
 */
#include "app/pages/parts/cam/cam_control.h"

#include "app/pages/parts/cam/gate_rules.h"

#include <QFontMetricsF>
#include <QPainter>

#include "app/pages/parts/cam/cam_btn.h"
#include "app/pages/parts/cam/cam_button_face.h"
#include "app/pages/parts/cam/cam_number.h"
#include "app/pages/parts/cam/cam_rank_switcher.h"
#include "app/pages/parts/cam/cam_start_btn.h"
#include "app/pages/parts/cam/cam_time_line.h"
#include "app/pages/parts/cam/race_control.h"
#include "app/state/app_context.h"
#include "app/ui/fonts.h"
#include "app/ui/view_kit.h"

namespace {

QFont labelFont() {
  return appFont("HanYi", 27);
}

// Left edges of `n` items of `width` spaced evenly (equal space before, between and after) in
// `total`.
std::vector<double> spaceEvenly(double total, const std::vector<double>& widths) {
  double used = 0;
  for (double w : widths) used += w;
  // There is one gap more than there are items. Three 150 wide buttons in 522 leave 72, so the gap
  // is 18 and the left edges are 18, 186 and 354.
  const double gap = (total - used) / double(widths.size() + 1);
  std::vector<double> xs;
  double x = gap;
  for (double w : widths) {
    xs.push_back(x);
    x += w + gap;
  }
  return xs;
}

}  // namespace

CamControl::CamControl(app::AppContext& context, std::vector<std::shared_ptr<UserVo>> pilots,
                       std::shared_ptr<RaceClock> clock, QGraphicsItem* parent)
    : QGraphicsObject(parent),
      race_(
          std::make_unique<RaceControl>(context.scheduler(), context.eventBus(), context.values())),
      labelHeight_(QFontMetricsF(labelFont()).height()) {
  engine::Scheduler& scheduler = context.scheduler();
  timeLine_ = new CamTimeLine(scheduler, std::move(clock), this);
  lapTarget_ = new CamNumber(scheduler, this);
  rankSwitcher_ = new CamRankSwitcher(app::ViewKit::of(context), std::move(pilots), this);
  startButton_ = new CamStartBtn(scheduler, *race_, this);
  restartButton_ = new CamBtn(scheduler, CamBtn::kRestart, *race_, this);
  finishButton_ = new CamBtn(scheduler, CamBtn::kFinish, *race_, this);

  // The empty spacer first, then the rows, 20 apart.
  double y = kGap;
  const auto timeXs = spaceEvenly(kWidth, {CamTimeLine::kWidth, CamNumber::kWidth});
  // The label height is kept free above both figures, because `paint` writes the captions there.
  timeLine_->setPos(timeXs[0], y + labelHeight_);
  lapTarget_->setPos(timeXs[1], y + labelHeight_);
  y += labelHeight_ + CamTimeLine::kHeight + kGap;
  rankSwitcher_->setPos(0, y);
  // The switcher's bounding height includes the strip for its place pictures, so the buttons start
  // below them.
  y += rankSwitcher_->boundingRect().height() + kGap;
  const double w = CamButtonFace::kWidth;
  const auto buttonXs = spaceEvenly(kWidth, {w, w, w});
  startButton_->setPos(buttonXs[0], y);
  restartButton_->setPos(buttonXs[1], y);
  finishButton_->setPos(buttonXs[2], y);
  height_ = y + CamButtonFace::kHeight;
}

// Qt deletes child items in the base class destructor, which runs after the member `race_` is
// destroyed. `CamStartBtn` still calls the race in its own destructor, so leaving the buttons to
// Qt would reach a dead object.
CamControl::~CamControl() {
  // The buttons hold the race commands: they go first.
  delete startButton_;
  delete restartButton_;
  delete finishButton_;
}

void CamControl::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  painter->setFont(labelFont());
  painter->setPen(Qt::white);
  const double y = kGap;
  painter->drawText(QRectF(timeLine_->x(), y, CamTimeLine::kWidth, labelHeight_),
                    Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("TIME:"));
  painter->drawText(QRectF(lapTarget_->x(), y, CamNumber::kWidth, labelHeight_),
                    Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("LAP:"));
  // The shortest lap that counts: a start/finish passage sooner is recorded as short.
  QFont small = labelFont();
  // The floor of 10 also covers a font sized in points, for which Qt reports a pixel size of -1.
  small.setPixelSize(std::max(10, small.pixelSize() * 2 / 3));
  painter->setFont(small);
  const double textWidth = CamNumber::kWidth * 1.6;
  // The text area is 160 wide under a 100 wide figure, so it starts 30 to the left of the figure
  // to stay centred.
  painter->drawText(QRectF(lapTarget_->x() + (CamNumber::kWidth - textWidth) / 2,
                           lapTarget_->y() + CamNumber::kHeight + 2, textWidth, labelHeight_),
                    Qt::AlignHCenter | Qt::AlignTop, minLapText());
}

QString CamControl::minLapText() {
  // The count is divided as nanoseconds: 5,000,000,000 gives "min 5.0 s".
  return QStringLiteral("min %1 s").arg(double(GateRules::minLapTime().count()) / 1e9, 0, 'f', 1);
}
