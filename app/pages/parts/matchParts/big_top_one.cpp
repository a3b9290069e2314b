/*
 * Shows one of the top three users as a card: an avatar with a trophy over it, then nickname and
 * id. The place index picks both the measures and the user, who is looked up during construction.
 * Avatar and trophy are child items, while paint() writes just the two text lines, below the
 * height that boxHeight() reserves for the pictures.
 */
#include "app/pages/parts/matchParts/big_top_one.h"

#include <QFontMetricsF>
#include <QGraphicsPixmapItem>
#include <QPainter>
#include <algorithm>

#include "app/models/data_model.h"
#include "app/pages/parts/matchParts/match_lookup.h"
#include "app/pages/parts/rounded_avatar.h"
#include "app/ui/asset_image.h"
#include "app/ui/fonts.h"
#include "engine/core/log.h"

namespace {
constexpr double kBigTopNameHeight = 52;
constexpr double kBigTopIdHeight = 34 * 1.3;
constexpr QRgb kBigTopLavender = 0xFFCEA7FF;
const QString kBigTopNobody = QStringLiteral("-");
}  // namespace

BigTopOne::Measures BigTopOne::measuresFor(int placeIndex) {
  // Places out of range take the nearest measures, so 5 is laid out like 2; the user lookup in the
  // constructor still gets the raw index.
  switch (std::clamp(placeIndex, 0, 2)) {
    case 0:
      return {QSizeF(312, 306), 130, QStringLiteral("assets/images/top1_icon 2.png"), 172, 15, 60};
    case 1:
      return {QSizeF(246, 240), 108, QStringLiteral("assets/images/top2_icon 2.png"), 142, 12, 60};
    default:
      return {QSizeF(200, 196), 90, QStringLiteral("assets/images/top3_icon 2.png"), 122, 9, 50};
  }
}

// `avatar_` is built from `measures_`, so the class must declare `measures_` first: members are
// initialised in declaration order.
BigTopOne::BigTopOne(const app::ViewKit& kit, int placeIndex, QGraphicsItem* parent)
    : StaggeredFadeCard(kit.scheduler, placeIndex, QPointF(), parent),
      measures_(measuresFor(placeIndex)),
      user_(MatchLookup::atPosition(DataModel::finalTopUserslistSSS(), placeIndex)),
      avatar_(new RoundedAvatar(kit, measures_.avatar, 20, this)) {
  engine::logLine("BigTopOne", QString::number(placeIndex));
  // Scaling or rotating the card pivots on its centre line, 80% of the way down.
  setTransformOriginPoint(kWidth / 2, height() * 0.8);
  avatar_->setPos((kWidth - measures_.avatar.width()) / 2, measures_.avatarTop);
  avatar_->setUrl(user_ ? user_->headerUrl : QString());
  // The trophy lies over the top of the avatar square.
  const QImage trophy = assetImage(measures_.trophy);
  // Without a picture there is no trophy item, and the division by its width below is never
  // reached with 0.
  if (!trophy.isNull() && trophy.width() > 0) {
    // Made after the avatar, so with equal z-values it is stacked above it.
    auto* item = new QGraphicsPixmapItem(QPixmap::fromImage(trophy), this);
    item->setTransformationMode(Qt::SmoothTransformation);
    // One factor for both directions keeps the picture's proportions; the position below is in
    // card units and is not scaled.
    item->setScale(measures_.trophyWidth / trophy.width());
    item->setPos((kWidth - measures_.trophyWidth) / 2 + measures_.trophyShift, 0);
  }
  listenTo<UpdateTop3Event>();
}

QString BigTopOne::nicknameText() const {
  return user_ ? user_->nickname : kBigTopNobody;
}

QString BigTopOne::idText() const {
  return user_ ? user_->uids : kBigTopNobody;
}

double BigTopOne::boxHeight() const {
  return measures_.avatar.height() + measures_.avatarTop + measures_.spaceBelow;
}

double BigTopOne::height() const {
  // The two text lines add 52 + 34 × 1.3 = 96.2 to the box.
  return boxHeight() + kBigTopNameHeight + kBigTopIdHeight;
}

QRectF BigTopOne::boundingRect() const {
  return QRectF(0, 0, kWidth, height());
}

void BigTopOne::paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) {
  p->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform |
                    QPainter::TextAntialiasing);
  const QFont nameFont = appFont(QStringLiteral("HarmonyOS Sans SC"), 52);
  const QFont idFont = appFont(QStringLiteral("HarmonyOS Sans SC"), 34);
  const double top = boxHeight();
  p->setFont(nameFont);
  p->setPen(Qt::white);
  // A name too wide for the card ends in an ellipsis instead of running past its edges.
  p->drawText(QRectF(0, top, kWidth, kBigTopNameHeight), Qt::AlignCenter | Qt::TextSingleLine,
              QFontMetricsF(nameFont).elidedText(nicknameText(), Qt::ElideRight, kWidth));
  p->setFont(idFont);
  p->setPen(QColor::fromRgba(kBigTopLavender));
  p->drawText(QRectF(0, top + kBigTopNameHeight, kWidth, kBigTopIdHeight),
              Qt::AlignCenter | Qt::TextSingleLine,
              QFontMetricsF(idFont).elidedText(idText(), Qt::ElideRight, kWidth));
}
