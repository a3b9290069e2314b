/*
 * Draws a participant's card as a column of fixed-height rows: advance badge, flight figures,
 * portrait block, name and id. paint draws the badge, figures and texts, while the avatar and the
 * entry picture are child items that setParticipant feeds. The constants below fix each row's
 * place, so paint and the child items agree on the layout without measuring each other. Without a
 * participant the card still draws, with zero figures, kNobody as name and id, and no entry
 * picture.
 */
#include "app/pages/parts/big_user_rect.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include "app/models/vos/user_vo.h"
#include "app/pages/parts/rounded_avatar.h"
#include "app/ui/asset_image.h"
#include "app/ui/cover_image.h"
#include "app/ui/fonts.h"
#include "app/untils/network_img.h"
#include "engine/core/log.h"

namespace {
constexpr double kCardGap = 25;
constexpr double kCardBadgeWidth = 248, kCardBadgeHeight = 60;
constexpr double kCardIcon = 50;
constexpr double kCardBlockWidth = 306, kCardBlockHeight = 388;
constexpr double kCardSquareHeight = 298;
constexpr double kCardEntryWidth = 125;
constexpr double kCardNameHeight = 65 * 1.2;
constexpr double kCardIdHeight = 42 * 1.2;
// The rows add up to 60 + 25 + 50 + 25 + 388 + 25 + 78 + 50.4 = 701.4, and kCardTop splits the
// height left over equally above and below. kCardBlockTop repeats the first five terms, so a row
// added above the block must go into both sums.
constexpr double kCardContentHeight = kCardBadgeHeight + kCardGap + kCardIcon + kCardGap +
                                      kCardBlockHeight + kCardGap + kCardNameHeight + kCardIdHeight;
constexpr double kCardTop = (BigUserRect::kHeight - kCardContentHeight) / 2;
constexpr double kCardBlockTop = kCardTop + kCardBadgeHeight + kCardGap + kCardIcon + kCardGap;
constexpr QRgb kCardLavender = 0xFFCEA7FF;
const QString kCardFigureFont = QStringLiteral("AlibabaPuHuiTi Black");
}  // namespace

BigUserRect::BigUserRect(const app::ViewKit& kit, int placeIndex, int stageCode,
                         std::shared_ptr<UserVo> participant, QGraphicsItem* parent)
    : StaggeredFadeCard(kit.scheduler, placeIndex, QPointF(kWidth / 2, kHeight / 2), parent),
      kit_(kit),
      stageCode_(stageCode),
      avatar_(new RoundedAvatar(kit, QSizeF(kCardBlockWidth, kCardSquareHeight), 20, this)) {
  avatar_->setPos((kWidth - kCardBlockWidth) / 2, kCardBlockTop);
  setParticipant(std::move(participant));
  engine::logLine("BigUserRect", participant_
                                     ? participant_->nickname + QStringLiteral(" ") +
                                           QString::number(participant_->ranking.value_or(-1))
                                     : kNobody);
  listenTo<UpdateGroupMatchEvent>();
}

// Stage 0 counts a participant as advancing once the first contest has a value; other stages read
// isJin, where unset counts as no.
bool BigUserRect::advances(int stageCode, const UserVo* user) {
  if (!user) return false;
  if (stageCode == 0) return user->contests[0].has_value();
  return user->isJin.value_or(false);
}

std::array<BigUserRect::FlightFigure, 3> BigUserRect::flightFigures(const UserVo* user) {
  return {{{QStringLiteral("assets/images/fly_time_icon.png"),
            QString::number(user ? user->flightTime : 0), kMinutes},
           {QStringLiteral("assets/images/fly_good_icon.png"),
            QString::number(user ? user->flightCount : 0), QString()},
           {QStringLiteral("assets/images/fly_bad_icon.png"),
            QString::number(user ? user->blowCount : 0), QString()}}};
}

// Creates the entry picture with the first participant, reuses it for the next and deletes it when
// there is none. Deleting a child item also takes it out of this card, and clearing the pointer
// lets a later call create a new one.
void BigUserRect::setParticipant(std::shared_ptr<UserVo> participant) {
  participant_ = std::move(participant);
  avatar_->setUrl(participant_ ? participant_->headerUrl : QString());
  if (!participant_) {
    delete entryPicture_;
    entryPicture_ = nullptr;
  } else if (!entryPicture_) {
    entryPicture_ =
        new NetwordImg(kit_, participant_->pic, QSizeF(kCardEntryWidth, kCardEntryWidth), this);
    entryPicture_->setFit(NetwordImg::Fit::Contain);
    // The picture starts 388 − 125 = 263 below the top of the block and so overlaps the last 35
    // units of the 298 high avatar. Created after the avatar, it is stacked above it.
    entryPicture_->setPos((kWidth - kCardEntryWidth) / 2,
                          kCardBlockTop + kCardBlockHeight - kCardEntryWidth);
  } else {
    entryPicture_->setUrl(participant_->pic);
  }
  update();
}

QRectF BigUserRect::badgeRect() {
  return QRectF((kWidth - kCardBadgeWidth) / 2, kCardTop, kCardBadgeWidth, kCardBadgeHeight);
}

QString BigUserRect::nicknameText() const {
  return participant_ ? participant_->nickname : kNobody;
}

QString BigUserRect::idText() const {
  return participant_ ? participant_->uids : kNobody;
}

void BigUserRect::paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) {
  p->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform |
                    QPainter::TextAntialiasing);
  const QRectF badge = badgeRect();
  if (showsAdvance()) {
    QPainterPath path;
    path.addRoundedRect(badge, 30, 30);
    p->fillPath(path, QColor::fromRgba(kBadgeColor));
    p->setFont(appFont(QStringLiteral("HarmonyOS Sans SC"), 33, 700));
    p->setPen(Qt::white);
    p->drawText(badge, Qt::AlignCenter, kAdvance);
  }
  // The row hangs from the badge's box even when no badge is drawn, so the layout is the same with
  // and without it.
  paintFlightRow(*p, badge.bottom() + kCardGap);

  const double namesTop = kCardBlockTop + kCardBlockHeight + kCardGap;
  const QFont nameFont = appFont(QStringLiteral("HarmonyOS Sans SC"), 65);
  const QFont idFont = appFont(QStringLiteral("HarmonyOS Sans SC"), 42);
  p->setPen(Qt::white);
  p->setFont(nameFont);
  p->drawText(QRectF(0, namesTop, kWidth, kCardNameHeight), Qt::AlignCenter | Qt::TextSingleLine,
              QFontMetricsF(nameFont).elidedText(nicknameText(), Qt::ElideRight, kWidth));
  p->setPen(QColor::fromRgba(kCardLavender));
  p->setFont(idFont);
  p->drawText(QRectF(0, namesTop + kCardNameHeight, kWidth, kCardIdHeight),
              Qt::AlignCenter | Qt::TextSingleLine,
              QFontMetricsF(idFont).elidedText(idText(), Qt::ElideRight, kWidth));
}

void BigUserRect::paintFlightRow(QPainter& p, double top) const {
  const QFont numberFont = appFont(kCardFigureFont, 25.5, 900);
  const QFont suffixFont = appFont(kCardFigureFont, 11, 900);
  const QFontMetricsF numberMetrics(numberFont), suffixMetrics(suffixFont);
  const auto figures = flightFigures(participant_.get());
  std::array<double, 3> widths{};
  double total = 0;
  // Widths are measured with the same fonts that draw the texts below; a font changed in one place
  // only would put the spacing out.
  for (std::size_t i = 0; i < figures.size(); ++i) {
    widths[i] = kCardIcon + numberMetrics.horizontalAdvance(figures[i].number) +
                suffixMetrics.horizontalAdvance(figures[i].suffix);
    total += widths[i];
  }
  // Equal space around each item, and at least 10 between two.
  const double around = std::max((kWidth - total) / 3, 10.0);
  // Half a space goes before the first item: with 90 units free, `around` is 30, the items start
  // at 15 and 15 remain at the end. With less than 30 free the minimum of 10 applies, and wide
  // figures can then run past the right edge.
  double x = around / 2;
  for (std::size_t i = 0; i < figures.size(); ++i) {
    drawImageCover(p, assetImage(figures[i].icon), QRectF(x, top, kCardIcon, kCardIcon));
    double tx = x + kCardIcon;
    // Puts half the cap height below the icon's centre: with a cap height of 18 the baseline lies
    // 25 + 9 = 34 below `top`. The smaller suffix shares that baseline.
    const double baseline = top + kCardIcon / 2 + numberMetrics.capHeight() / 2;
    p.setPen(Qt::white);
    p.setFont(numberFont);
    p.drawText(QPointF(tx, baseline), figures[i].number);
    tx += numberMetrics.horizontalAdvance(figures[i].number);
    if (!figures[i].suffix.isEmpty()) {
      p.setFont(suffixFont);
      p.drawText(QPointF(tx, baseline), figures[i].suffix);
    }
    x += widths[i] + around;
  }
}
