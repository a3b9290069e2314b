/*
 * Draws a podium card that takes its participant once, in the constructor, and keeps it. The
 * constructor also assigns the lane and sets up the child avatar, while paint() draws only the tab
 * and the two texts. The parity of the place settles both lane and tab colour, but in separate
 * functions, so a change to one must be matched in the other.
 */
#include "app/pages/parts/matchParts/small_top_one.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include "app/models/data_model.h"
#include "app/pages/parts/matchParts/match_lookup.h"
#include "app/pages/parts/rounded_avatar.h"
#include "app/ui/fonts.h"
#include "engine/core/log.h"

namespace {
constexpr double kSmallTab = 35;
constexpr double kSmallSquare = 100;
// This gives 35 + 10 + 100 + 10 = 155; with a width of 190 the texts end at 345, inside the card's
// 350.
constexpr double kSmallTextLeft = kSmallTab + 10 + kSmallSquare + 10;
constexpr double kSmallTextWidth = 190;
constexpr QRgb kSmallLavender = 0xFFCEA7FF;
const QString kSmallNobody = QStringLiteral("-");
}  // namespace

SmallTopOne::SmallTopOne(const app::ViewKit& kit, int placeIndex, QGraphicsItem* parent)
    : StaggeredFadeCard(kit.scheduler, placeIndex, QPointF(kWidth / 2, kHeight / 2), parent),
      user_(MatchLookup::atPosition(DataModel::finalTopUserslistSS(), placeIndex)),
      avatar_(new RoundedAvatar(kit, QSizeF(kSmallSquare, kSmallSquare), 15, this)) {
  engine::logLine("SmallTopOne", QString::number(placeIndex));
  // A place beyond the end of the list has no record: no lane is assigned, the avatar gets an
  // empty address and the texts become a dash.
  if (user_) assignLane(*user_, laneForPlace(placeIndex));
  avatar_->setPos(kSmallTab + 10, (kHeight - kSmallSquare) / 2);
  avatar_->setUrl(user_ ? user_->headerUrl : QString());
  listenTo<UpdateTop3Event>();
}

ChannelType SmallTopOne::laneForPlace(int placeIndex) {
  return placeIndex % 2 != 0 ? ChannelType::yellowChannel : ChannelType::blueChannel;
}

QColor SmallTopOne::tabColorFor(int placeIndex) {
  return QColor::fromRgba(placeIndex % 2 != 0 ? kYellowTab : kBlueTab);
}

QString SmallTopOne::nicknameText() const {
  // Read from the shared record on each call, so a nickname changed there reaches the next
  // paint().
  return user_ ? user_->nickname : kSmallNobody;
}

QString SmallTopOne::idText() const {
  return user_ ? user_->uids : kSmallNobody;
}

void SmallTopOne::paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) {
  p->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
  // The tab: its left corners rounded by 20.
  QPainterPath tab;
  // The shape is made 20 wider than the tab and the strip from x = 35 to 55 is cut off again,
  // which removes the rounded right corners and leaves a straight edge.
  tab.addRoundedRect(QRectF(0, 0, kSmallTab + 20, kHeight), 20, 20);
  QPainterPath cut;
  cut.addRect(QRectF(kSmallTab, 0, 20, kHeight));
  p->fillPath(tab.subtracted(cut), tabColorFor(placeIndex()));

  const QFont nameFont = appFont(QStringLiteral("HarmonyOS Sans SC"), 32);
  const QFont idFont = appFont(QStringLiteral("HarmonyOS Sans SC"), 24);
  const double nameHeight = 32, idHeight = 24 * 1.3;
  // The two lines are centred as one block: 120 - 32 - 31.2 = 56.8 is left over, so it starts at
  // 28.4.
  const double top = (kHeight - nameHeight - idHeight) / 2;
  p->setFont(nameFont);
  p->setPen(Qt::white);
  // The text is shortened with the metrics of the font set on the painter; measured with another,
  // it would be cut too early or too late.
  p->drawText(QRectF(kSmallTextLeft, top, kSmallTextWidth, nameHeight),
              Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
              QFontMetricsF(nameFont).elidedText(nicknameText(), Qt::ElideRight, kSmallTextWidth));
  p->setFont(idFont);
  p->setPen(QColor::fromRgba(kSmallLavender));
  p->drawText(QRectF(kSmallTextLeft, top + nameHeight, kSmallTextWidth, idHeight),
              Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
              QFontMetricsF(idFont).elidedText(idText(), Qt::ElideRight, kSmallTextWidth));
}
