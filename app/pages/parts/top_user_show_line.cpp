/*
 * Shows one place of the ranking as a fixed badge and a two-faced card turned by an animation
 * controller. Each tick runs applyAngle, which hands the curved value to the Line3D card as an
 * angle. takeParticipant reads the ranking list, updates the texts and avatar and marks the front
 * picture stale. The row stays unfilled until open is called, which also subscribes it to updates;
 * from then on onUpdate schedules the turns on the row's scope.
 */
#include "app/pages/parts/top_user_show_line.h"

#include <QPainter>
#include <cmath>

#include "app/managers/event_manager.h"
#include "app/models/data_model.h"
#include "app/pages/parts/card_turn.h"
#include "app/pages/parts/line_3d.h"
#include "app/pages/parts/row_avatar.h"
#include "app/state/app_context.h"
#include "app/ui/face_picture.h"
#include "app/ui/fonts.h"
#include "app/ui/rounded_clip.h"
#include "app/untils/my_consts.h"
#include "app/untils/network_img.h"
#include "engine/core/log.h"

namespace {
constexpr double kTopRowBadge = 34;
constexpr double kTopRowCardLeft = kTopRowBadge + 9;
constexpr double kTopRowRadius = 10;
constexpr double kTopRowAvatar = 45;
constexpr double kTopRowNameBox = 195;
constexpr QRgb kTopRowPurple = 0xFF7100FF;
constexpr QRgb kTopRowAvatarGrey = 0xFFE0E0E0;
const QString kTopRowFamily = QStringLiteral("HarmonyOS Sans SC");

/// The card's panel with the coloured name box and the empty avatar square: the back face, and
/// the ground of the front face.
void paintTopRowPanel(QPainter* p, double panelWidth, QColor nameColour) {
  // The order matters: the name box covers the panel's left end, and the avatar square covers the
  // left end of the name box.
  p->setRenderHint(QPainter::Antialiasing);
  p->setPen(Qt::NoPen);
  p->setBrush(Qt::black);
  p->drawRoundedRect(QRectF(0, 0, panelWidth, TopUserShowLine::kRowHeight), kTopRowRadius,
                     kTopRowRadius);
  p->setBrush(nameColour);
  p->drawRoundedRect(QRectF(0, 0, kTopRowNameBox, TopUserShowLine::kRowHeight), kTopRowRadius,
                     kTopRowRadius);
  p->setBrush(QColor::fromRgba(kTopRowAvatarGrey));
  p->drawRoundedRect(QRectF(0, 0, kTopRowAvatar, kTopRowAvatar), kTopRowRadius, kTopRowRadius);
}
}  // namespace

/// The front face (500 × 45): the panel with name, id and time. Painted once per participant
/// into its picture, so turning only maps that picture.
class TopUserShowLine::Front : public QGraphicsItem {
 public:
  explicit Front(TopUserShowLine* row)
      : row_(row),
        bold_(appFont(kTopRowFamily, 22, 700)),
        plain_(appFont(kTopRowFamily, 22, 400)) {}
  /// What the face shows changed: paint it again.
  void changed() {
    // Drops the cached picture too, since update() alone would draw the old one again.
    picture_.invalidate();
    update();
  }
  const FacePicture& picture() const { return picture_; }
  QRectF boundingRect() const override { return QRectF(0, 0, kCardWidth, kRowHeight); }
  void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override {
    picture_.draw(*p, boundingRect().size(), [this](QPainter& q) { paintFace(q); });
  }

 private:
  void paintFace(QPainter& p) const {
    paintTopRowPanel(&p, 490, _getColor(row_->index()));
    // Draws nothing while the avatar image is null, which leaves the panel's grey square.
    row_->avatarPicture().paint(p, QRectF(0, 0, kTopRowAvatar, kTopRowAvatar), kTopRowRadius);
    p.setPen(Qt::white);
    p.setFont(bold_);
    // The name is centred in 45 to 195, the part of the name box right of the avatar.
    text(p, kTopRowNameBox - 150, 150, row_->nicknameText());
    text(p, 350, 106, row_->timeText());
    p.setPen(QColor::fromRgba(kTopRowPurple));
    p.setFont(plain_);
    text(p, 170, 200, row_->uidsText());
  }
  static void text(QPainter& p, double x, double width, const QString& s) {
    const QString shown = p.fontMetrics().elidedText(s, Qt::ElideRight, int(width));
    p.drawText(QRectF(x, 0, width, kRowHeight), Qt::AlignCenter | Qt::TextSingleLine, shown);
  }
  TopUserShowLine* row_;
  QFont bold_, plain_;
  FacePicture picture_;
};

/// The back face: the same panel with every text empty.
class TopUserShowLine::Back : public QGraphicsItem {
 public:
  explicit Back(int index) : index_(index) {}
  QRectF boundingRect() const override { return QRectF(0, 0, kCardWidth, kRowHeight); }
  void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override {
    picture_.draw(*p, boundingRect().size(),
                  [this](QPainter& q) { paintTopRowPanel(&q, kCardWidth, _getColor(index_)); });
  }

 private:
  int index_;
  FacePicture picture_;
};

TopUserShowLine::TopUserShowLine(const app::ViewKit& kit, int index, QSizeF cellSize,
                                 QGraphicsItem* parent)
    : QGraphicsObject(parent),
      index_(index),
      cellSize_(cellSize),
      badgeFont_(appFont(kTopRowFamily, 22, 900)),
      scope_(kit.scheduler),
      controller_(std::make_unique<engine::AnimationController>(scope_.scheduler(), kDuration)) {
  badgeFont_.setItalic(true);
  controller_->setCurve(engine::curves::easeInOutCubic());
  controller_->setReverseCurve(engine::curves::easeInOutCubic());
  front_ = new Front(this);
  // The avatar's picture item (spinner, error picture) clipped to the rounded square.
  auto* clip = new RoundedClip(QSizeF(kTopRowAvatar, kTopRowAvatar), kTopRowRadius, front_);
  avatar_ = new NetwordImg(kit, QString(), QSizeF(kTopRowAvatar, kTopRowAvatar), clip);
  avatar_->setVisible(false);
  // The callback uses front_, so the front face is built before this.
  avatarPicture_ = std::make_unique<RowAvatar>(avatar_, [this] { front_->changed(); });
  card_ = new Line3D(kCardWidth, kRowHeight, kCardDepth, 0, 0, front_, new Back(index_), this);
  // Card and badge share the cell's middle line: in a cell 61 high the card sits at y = 8 and the
  // badge at 13.5.
  card_->setPos(kTopRowCardLeft, (cellSize_.height() - kRowHeight) / 2);
  tick_ = controller_->addListener([this] { applyAngle(); });
}

TopUserShowLine::~TopUserShowLine() {
  // The scope's steps and the tick listener use the controller, so they end before it is released.
  scope_.close();
  tick_.cancel();
  controller_.reset();
}

// Call it once per row: each further call adds another subscription, and one event would then
// start several turns.
void TopUserShowLine::open() {
  takeParticipant();
  engine::logLine("lineIndex", QString::number(index_));
  scope_.adopt(EventManager::eventBus().on<UpdateTopUsersDataEvent>(
      [this](const UpdateTopUsersDataEvent&) { onUpdate(); }));
}

void TopUserShowLine::onUpdate() {
  // Index 12 is row 12 % 9 = 3 of its column and starts after 180 ms. It reaches its back at 680
  // ms and starts to return at 780 ms.
  staggeredTurn(
      scope_, kStagger * (index_ % kRowsPerColumn), kTurnBack, [this] { controller_->forward(); },
      [this] {
        // In an undisturbed turn the blank back faces the viewer now, so the texts change out of
        // sight before reverse() brings the front round.
        takeParticipant();
        controller_->reverse();
      });
}

void TopUserShowLine::takeParticipant() {
  const auto& list = DataModel::topUserslist();
  // A list too short for this place gives a null participant: dashes for the texts and no avatar.
  userVo_ = index_ < int(list.size()) ? list[std::size_t(index_)] : nullptr;
  time_ = userVo_ ? MyConsts::timeToStr(userVo_->score1.value_or(0)) : QStringLiteral("-");
  avatarPicture_->setUrl(userVo_ ? userVo_->headerUrl : QString());
  // Needed besides the avatar's own callback, which setUrl does not run for a cached or empty
  // address.
  front_->changed();
}

QString TopUserShowLine::nicknameText() const {
  return userVo_ ? userVo_->nickname : QStringLiteral("-");
}

QString TopUserShowLine::uidsText() const {
  return userVo_ ? userVo_->uids : QStringLiteral("-");
}

double TopUserShowLine::xAngle() const {
  // Value 0 is the front, 0.5 gives π / 2 with the card edge-on, and 1 gives π, the back.
  return std::fmod(controller_->curvedValue() * M_PI, 2 * M_PI);
}

void TopUserShowLine::applyAngle() {
  card_->setAngles(xAngle(), 0);
}

QColor TopUserShowLine::_getUserIndexBgColor(int index) {
  switch (index) {
    case 0:
      return QColor::fromRgba(0xFFFFD400);
    case 1:
      return QColor::fromRgba(0xFFC4C4C4);
    case 2:
      return QColor::fromRgba(0xFFB58D4E);
    default:
      return Qt::white;
  }
}

QColor TopUserShowLine::_getColor(int index) {
  // Indexes 0 to 2 reuse their badge colour; from 3 on the name box is purple while the badge is
  // white.
  return index <= 2 ? _getUserIndexBgColor(index) : QColor::fromRgba(kTopRowPurple);
}

void TopUserShowLine::paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) {
  const QRectF badge = badgeRect();
  p->save();
  p->translate(badge.topLeft());
  // The badge never changes: it is painted once.
  badge_.draw(*p, badge.size(), [this, size = badge.size()](QPainter& q) {
    const QRectF box(QPointF(0, 0), size);
    q.setPen(Qt::NoPen);
    q.setBrush(_getUserIndexBgColor(index_));
    q.drawRoundedRect(box, 5, 5);
    q.setPen(Qt::black);
    q.setFont(badgeFont_);
    q.drawText(box.translated(-2, 0), Qt::AlignCenter, QString::number(index_ + 1));
  });
  p->restore();
}

QRectF TopUserShowLine::badgeRect() const {
  return QRectF(0, (cellSize_.height() - kTopRowBadge) / 2, kTopRowBadge, kTopRowBadge);
}
