/*
 * Shows one participant per grid cell as a kept picture that an animation fades and scales. open
 * and onPageChange work out a list position and pass it to takeParticipant, which copies the
 * texts, assigns the lane and has Content renew its picture. The controller's value reaches
 * Content through applyAnimation, separately from what the row shows. scope_ holds the delayed
 * starts and the page-change subscription. A tap on a visible row sends the three positions of its
 * group to the next route.
 */
#include "app/pages/parts/all_user_show_line.h"

#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "app/managers/event_manager.h"
#include "app/managers/router_manager.h"
#include "app/models/channel_type.h"
#include "app/models/data_model.h"
#include "app/pages/parts/card_turn.h"
#include "app/pages/parts/row_avatar.h"
#include "app/state/app_context.h"
#include "app/ui/face_picture.h"
#include "app/ui/fonts.h"
#include "app/ui/rounded_clip.h"
#include "app/untils/my_consts.h"
#include "app/untils/network_img.h"
#include "engine/core/log.h"

namespace {
constexpr double kAllRowBadge = 34;
constexpr double kAllRowStripLeft = kAllRowBadge + 9;
constexpr double kAllRowPanelWidth = 520;
constexpr double kAllRowRadius = 10;
constexpr double kAllRowAvatar = 45;
constexpr QRgb kAllRowPurple = 0xFF7100FF;
constexpr QRgb kAllRowAvatarGrey = 0xFFE0E0E0;
const QString kAllRowFamily = QStringLiteral("HarmonyOS Sans SC");

// An absent time and a time of 0 both read as "-".
QString allRowTimeText(const std::optional<double>& t) {
  if (!t || *t == 0) return QStringLiteral("-");
  return MyConsts::timeToStr(*t);
}
}  // namespace

/// The drawn row (550 × 45 design units): the badge, the strip and its texts, the avatar. Its
/// look changes only when the participant or the avatar does, so it is painted into a picture in
/// device pixels at the row's full size (sharp on any screen) and the entrance only scales and
/// fades that picture.
class AllUserShowLine::Content : public QGraphicsItem {
 public:
  explicit Content(AllUserShowLine* row)
      : QGraphicsItem(row),
        row_(row),
        badgeFont_(appFont(kAllRowFamily, 22, 900)),
        boldFont_(appFont(kAllRowFamily, 22, 700)),
        plainFont_(appFont(kAllRowFamily, 22, 400)) {
    badgeFont_.setItalic(true);
  }
  /// What the row shows changed: paint its picture again.
  void changed() {
    // update() alone would draw the kept picture again, with the old texts.
    picture_.invalidate();
    update();
  }
  const FacePicture& picture() const { return picture_; }
  QRectF boundingRect() const override {
    // The width includes the lane tab, which sticks out 8 past the panel: 43 + 520 + 8 = 571. A
    // narrower box would cut the tab off the picture.
    return QRectF(0, 0, kAllRowStripLeft + kAllRowPanelWidth + 8, kRowHeight);
  }
  void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override {
    if (!row_->userVo()) return;
    // The picture is kept at the scale of the row at rest (the entrance zooms it from 0.8).
    const QRectF box = boundingRect();
    const double landing = FacePicture::deviceScale(p->worldTransform(), box.center());
    // The world transform already contains this item's own scale, so it is divided out: 1.6
    // measured at scale 0.8 gives 2, the same picture scale through the whole entrance. The
    // fallback to 1 avoids a division by zero.
    const double zoom = scale() > 0 ? scale() : 1.0;
    picture_.draw(
        *p, box.size(), [this](QPainter& q) { paintRow(&q); }, landing / zoom);
  }

 private:
  void paintRow(QPainter* p) {
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(Qt::NoPen);
    // Rank badge, its number nudged 2 to the left.
    const QRectF badge(0, (kRowHeight - kAllRowBadge) / 2, kAllRowBadge, kAllRowBadge);
    p->setBrush(Qt::white);
    p->drawRoundedRect(badge, 5, 5);
    // Information strip: black panel, lane tab, purple name box.
    const QRectF panel(kAllRowStripLeft, 0, kAllRowPanelWidth, kRowHeight);
    p->setBrush(Qt::black);
    p->drawRoundedRect(panel, kAllRowRadius, kAllRowRadius);
    drawLaneTab(p, QRectF(panel.right(), (kRowHeight - 26) / 2, 8, 26));
    p->setBrush(QColor::fromRgba(kAllRowPurple));
    p->drawRoundedRect(QRectF(kAllRowStripLeft, 0, 157, kRowHeight), kAllRowRadius, kAllRowRadius);
    const QRectF avatar(kAllRowStripLeft, 0, kAllRowAvatar, kAllRowAvatar);
    p->setBrush(QColor::fromRgba(kAllRowAvatarGrey));
    p->drawRoundedRect(avatar, kAllRowRadius, kAllRowRadius);
    row_->avatarPicture().paint(*p, avatar, kAllRowRadius);

    p->setPen(Qt::black);
    p->setFont(badgeFont_);
    p->drawText(badge.translated(-2, 0), Qt::AlignCenter, row_->badgeText());
    p->setPen(Qt::white);
    p->setFont(boldFont_);
    // The name takes the last 106 units of the purple box, from 43 + 157 − 106 = 94 to 200, which
    // leaves 6 between it and the avatar ending at 88.
    text(p, kAllRowStripLeft + 157 - 106, 106, row_->nicknameText());
    text(p, kAllRowStripLeft + 275, 106, row_->score1Text());
    text(p, kAllRowStripLeft + 398, 106, row_->score2Text());
    p->setPen(QColor::fromRgba(kAllRowPurple));
    p->setFont(plainFont_);
    text(p, kAllRowStripLeft + 112, 200, row_->uidsText());
  }
  // Rounds only the two right corners, by 5; the straight left edge meets the panel.
  void drawLaneTab(QPainter* p, const QRectF& r) {
    QPainterPath path;
    path.moveTo(r.topLeft());
    path.lineTo(r.right() - 5, r.top());
    path.quadTo(r.topRight(), QPointF(r.right(), r.top() + 5));
    path.lineTo(r.right(), r.bottom() - 5);
    path.quadTo(r.bottomRight(), QPointF(r.right() - 5, r.bottom()));
    path.lineTo(r.bottomLeft());
    path.closeSubpath();
    p->setBrush(row_->laneColor());
    p->drawPath(path);
  }
  void text(QPainter* p, double x, double width, const QString& s) {
    const QString shown = p->fontMetrics().elidedText(s, Qt::ElideRight, int(width));
    p->drawText(QRectF(x, 0, width, kRowHeight), Qt::AlignCenter | Qt::TextSingleLine, shown);
  }

  AllUserShowLine* row_;
  QFont badgeFont_, boldFont_, plainFont_;
  FacePicture picture_;
};

// scope_ must be declared before controller_, which takes its scheduler from it. content_ is
// created before the avatar parts, because they are its children and the RowAvatar callback uses
// it.
AllUserShowLine::AllUserShowLine(const app::ViewKit& kit, int cell, QSizeF cellSize,
                                 QGraphicsItem* parent)
    : QGraphicsObject(parent),
      cell_(cell),
      cellSize_(cellSize),
      position_(cell),
      scope_(kit.scheduler),
      controller_(std::make_unique<engine::AnimationController>(scope_.scheduler(), kDuration)) {
  setAcceptedMouseButtons(Qt::LeftButton);
  controller_->setCurve(engine::curves::easeOutCubic());
  controller_->setReverseCurve(engine::curves::easeOutCubic().flipped());
  content_ = new Content(this);
  content_->setPos(0, (cellSize_.height() - kRowHeight) / 2);
  // Scaling from the middle of the left edge keeps that edge in place while the row grows.
  content_->setTransformOriginPoint(0, kRowHeight / 2);
  // The avatar's picture item (spinner, error picture) clipped to the rounded square.
  auto* box = new RoundedClip(QSizeF(kAllRowAvatar, kAllRowAvatar), kAllRowRadius, content_);
  box->setPos(kAllRowStripLeft, 0);
  avatar_ = new NetwordImg(kit, QString(), QSizeF(kAllRowAvatar, kAllRowAvatar), box);
  avatar_->setVisible(false);
  avatarPicture_ = std::make_unique<RowAvatar>(avatar_, [this] { content_->changed(); });
  tick_ = controller_->addListener([this] { applyAnimation(); });
  applyAnimation();
}

AllUserShowLine::~AllUserShowLine() {
  // Closed first, because the delayed callbacks and the subscription it holds use controller_,
  // which is destroyed last here.
  scope_.close();
  tick_.cancel();
  controller_.reset();
}

void AllUserShowLine::open() {
  const auto& list = DataModel::allUserslist();
  if (position_ < int(list.size())) takeParticipant(position_);
  // Cell 11 is the third row of its column (11 % 9 = 2) and starts after 120 ms. A cell past the
  // end of the list runs its entrance too, but Content::paint draws nothing while userVo_ is null.
  scope_.after(kStagger * (cell_ % kRowsPerColumn), [this] { controller_->forward(); });
  scope_.adopt(EventManager::eventBus().on<AllUsersPageChangeEvent>(
      [this](const AllUsersPageChangeEvent& e) { onPageChange(e.page); }));
}

void AllUserShowLine::onPageChange(int page) {
  // The 500 ms fade-out fits within the 800 ms of kTurnAway. The list size is read in the second
  // callback, so the check holds for the list as it is at the change.
  staggeredTurn(
      scope_, kStagger * (cell_ % kRowsPerColumn), kTurnAway, [this] { controller_->reverse(); },
      [this, page] {
        // Page 1, cell 4 gives 27 + 4 = 31, shown as badge 32.
        const int position = page * kRowsPerPage + cell_;
        if (position >= int(DataModel::allUserslist().size())) {
          // Past the end: the row stays hidden and keeps its last participant.
          hidden_ = true;
          return;
        }
        takeParticipant(position);
        controller_->forward();
      });
}

// The caller must have checked `position` against the list, since the access has no bounds check.
// The texts are copies, so a later change to the record shows only after the next call.
void AllUserShowLine::takeParticipant(int position) {
  position_ = position;
  userVo_ = DataModel::allUserslist()[std::size_t(position)];
  hidden_ = false;
  _getColor();
  nickname_ = userVo_->nickname;
  uids_ = userVo_->uids;
  score1_ = allRowTimeText(userVo_->score1);
  score2_ = allRowTimeText(userVo_->score2);
  avatarPicture_->setUrl(userVo_->headerUrl);
  engine::logLine("userVo!.headerUrl", userVo_->headerUrl);
  content_->changed();
}

QColor AllUserShowLine::_getColor() {
  const ChannelType lane = channelTypeForIndex(cell_);
  laneColor_ = userVo_ ? assignLane(*userVo_, lane) : channelColor(lane);
  return laneColor_;
}

QString AllUserShowLine::badgeText() const {
  return QString::number(position_ + 1);
}

bool AllUserShowLine::showsParticipant() const {
  return userVo_ && !hidden_ && controller_->value() > 0;
}

// Position 31 gives g = 10 and so {30, 31, 32}.
QList<int> AllUserShowLine::getGroupIndices(int position) {
  const int g = position / 3;
  return {3 * g, 3 * g + 1, 3 * g + 2};
}

void AllUserShowLine::onTap() {
  if (!showsParticipant()) return;
  const QList<int> group = getGroupIndices(position_);
  // The group's pages read each pilot's lane from the record: give all three their lanes with
  // the channel numbers as they are now.
  const auto& list = DataModel::allUserslist();
  // The last group may be short, so positions past the end are skipped here, though the route
  // still gets all three. The lanes match those on the board because 27 rows per page is a
  // multiple of 3: position 31 is cell 4, and both leave remainder 1.
  for (int p : group)
    if (p < int(list.size())) assignLane(*list[std::size_t(p)], channelTypeForIndex(p));
  // Must be cleared before the clip's countdown ends: MainVideo03 reads it then to choose a group
  // page over a board.
  MyConsts::isOnBoards() = false;
  EventManager::eventBus().fire(BottomBarTapEvent{});
  QVariantList numbers;
  for (int p : group) numbers << p;
  RouterManager::toNamed(QStringLiteral("/video03"), {-1, numbers});
}

// At v = 0.5 the content has opacity 0.5 and scale 0.9; at 0 it is not drawn at all.
void AllUserShowLine::applyAnimation() {
  const double v = controller_->curvedValue();
  content_->setOpacity(v);
  content_->setScale(0.8 + 0.2 * v);
  content_->setVisible(v > 0);
}

void AllUserShowLine::mousePressEvent(QGraphicsSceneMouseEvent* event) {
  // A row that shows nobody leaves the press to the board beneath.
  if (!showsParticipant()) {
    event->ignore();
    return;
  }
  event->accept();
}

void AllUserShowLine::mouseReleaseEvent(QGraphicsSceneMouseEvent* event) {
  event->accept();
  // Qt sends the release to the item that accepted the press, wherever the pointer is by then, so
  // letting go outside the row cancels the tap. onTap checks the row again, since it may have
  // faded out in between.
  if (boundingRect().contains(event->pos())) onTap();
}
