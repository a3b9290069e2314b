#pragma once

#include <QFont>
#include <QGraphicsObject>
#include <QStringList>
#include <memory>

#include "app/ui/face_picture.h"
#include "app/ui/view_kit.h"

class NetwordImg;
class UserTitleVo;

/// The competition card of the title carousel: the title tile, the competition's picture, and
/// its name (up to two lines), time and address, white on the board.
class TittleImage : public QGraphicsObject {
  Q_OBJECT
 public:
  static constexpr double kWidth = 843;
  static constexpr double kHeight = 230;
  static inline const QString tilePicture = QStringLiteral("assets/images/title_image@2x.png");

  /// A card for `record`, which must not be null (the carousel shows this card only while a
  /// competition is open); a null record throws std::invalid_argument.
  TittleImage(const app::ViewKit& kit, std::shared_ptr<const UserTitleVo> record,
              QGraphicsItem* parent = nullptr);

  const UserTitleVo& record() const { return *record_; }
  /// The name as drawn: at most two lines, the second cut with an ellipsis.
  const QStringList& nameLines() const { return nameLines_; }
  NetwordImg& picture() const { return *picture_; }

  QRectF boundingRect() const override { return QRectF(0, 0, kWidth, kHeight); }
  void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override;

 private:
  void paintCard(QPainter* p) const;

  std::shared_ptr<const UserTitleVo> record_;
  NetwordImg* picture_;
  QFont nameFont_, timeFont_, addressFont_;
  QStringList nameLines_;
  QRectF tileRect_, textRect_;
  FacePicture cardPicture_;
};
