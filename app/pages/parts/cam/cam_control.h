#pragma once

#include <QGraphicsObject>
#include <memory>
#include <vector>

namespace app {
class AppContext;
}

class CamBtn;
class CamNumber;
class CamRankSwitcher;
class CamStartBtn;
class CamTimeLine;
class RaceClock;
class RaceControl;
class UserVo;

/// The operator's control panel: "TIME:" over the race clock and "LAP:" over the lap target, the
/// rank switcher, and the START/STOP, RESTART and FINISH buttons, in a column 20 apart. It holds
/// the race commands the buttons (and the page's keys) give, `race()`.
class CamControl : public QGraphicsObject {
  Q_OBJECT
 public:
  static constexpr double kWidth = 522;
  static constexpr double kGap = 20;

  /// `context` must outlive the panel.
  CamControl(app::AppContext& context, std::vector<std::shared_ptr<UserVo>> pilots,
             std::shared_ptr<RaceClock> clock, QGraphicsItem* parent = nullptr);
  ~CamControl() override;

  RaceControl& race() const { return *race_; }

  CamTimeLine* timeLine() const { return timeLine_; }
  CamNumber* lapTarget() const { return lapTarget_; }
  /// The minimum lap time as the panel shows it under the lap target ("min 5.0 s").
  static QString minLapText();
  CamRankSwitcher* rankSwitcher() const { return rankSwitcher_; }
  CamStartBtn* startButton() const { return startButton_; }
  CamBtn* restartButton() const { return restartButton_; }
  CamBtn* finishButton() const { return finishButton_; }

  QRectF boundingRect() const override { return QRectF(0, 0, kWidth, height_); }
  void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override;

 private:
  std::unique_ptr<RaceControl> race_;
  CamTimeLine* timeLine_;
  CamNumber* lapTarget_;
  CamRankSwitcher* rankSwitcher_;
  CamStartBtn* startButton_;
  CamBtn* restartButton_;
  CamBtn* finishButton_;
  double labelHeight_;
  double height_ = 0;
};
