#pragma once

#include <QGraphicsObject>
#include <QString>
#include <memory>

#include "app/ui/face_picture.h"
#include "app/ui/view_kit.h"
#include "engine/animation/animation_controller.h"
#include "engine/core/scope.h"

namespace engine {
class Scheduler;
}  // namespace engine

class TittleImage;
class UserTitleVo;

/// The title carousel at the top of the boards: the title picture, and once a competition is
/// open also the competition card, turning every 10 s with an elastic 1 s move and looping. The
/// carousel reads the open competition when it turns, so a detail that arrives later adds the
/// card from the next turn on.
class TitleCardSwiper : public QGraphicsObject {
  Q_OBJECT
 public:
  static constexpr double kWidth = 1143;
  static constexpr double kHeight = 270;
  static constexpr double kPictureGap = 30;
  static constexpr engine::Millis kTurnPeriod{10000};
  static constexpr engine::Millis kMove{1000};
  static constexpr double kElasticPeriod = 3.5;

  explicit TitleCardSwiper(const app::ViewKit& kit, QGraphicsItem* parent = nullptr);
  ~TitleCardSwiper() override;

  /// Pages of the carousel: 1 while no competition is open, 2 once one is.
  static int pageCount();
  /// The picture of page `index` in the title picture list; std::out_of_range outside it.
  static QString titleImagePath(int index);

  /// The page at rest or being left.
  int currentPage() const { return currentPage_; }
  /// Position in pages, fractional while moving (may overshoot with the elastic curve).
  double offset() const;
  bool moving() const { return move_->isAnimating(); }
  /// Horizontal place of page `index` relative to the view, in pages (0 is the visible one).
  double pagePosition(int index) const;
  /// What the 10 s timer does: takes up a newly opened (or closed) competition and moves to the
  /// next page when there is more than one.
  void onTurn();
  /// The competition card, while the carousel holds one.
  TittleImage* card() const { return card_; }

  QRectF boundingRect() const override { return QRectF(0, 0, kWidth, kHeight); }
  void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override;

 private:
  void syncRecord();
  void placePages();

  app::ViewKit kit_;
  engine::Scope scope_;
  std::unique_ptr<engine::AnimationController> move_;
  std::shared_ptr<const UserTitleVo> shownRecord_;
  TittleImage* card_ = nullptr;
  int currentPage_ = 0;
  FacePicture titlePicture_;
};
