/*
 * Shows one card per member and keeps the cards current while the page is open. The constructor
 * resolves the members and creates the cards once; later refreshes only hand each card a new
 * participant by index, so member list, participant list and cards must stay in the same order. A
 * repeating timer, started on opening and restarted by a tap, announces an update on the event bus
 * and requests match data, whose answer leads to `rebuild()`. Closing the page or going back
 * cancels the timer.
 */
#include "app/pages/competition_detail_page.h"

#include "app/state/app_context.h"

#include "app/managers/event_manager.h"
#include "app/managers/router_manager.h"
#include "app/models/data_model.h"
#include "app/pages/parts/big_user_rect.h"
#include "app/pages/parts/title_card_swiper.h"
#include "app/pages/parts/video_channel.h"
#include "app/ui/asset_image.h"
#include "app/ui/fitted_background.h"
#include "app/ui/tap_area.h"
#include "app/ui/view_kit.h"
#include "app/untils/my_consts.h"
#include "engine/core/log.h"

namespace {
constexpr double kDetailBackSize = 70;
}  // namespace

CompetitionDetailPage::CompetitionDetailPage(app::AppContext& context, int groupCode,
                                             std::vector<int> members)
    : Page(context.scheduler()), groupCode_(groupCode), members_(std::move(members)) {
  background_ = new FittedBackground(kBackground, this);
  const QRectF picture = background_->pictureRect();
  backgroundTap_ = new TapArea(
      picture.size(), [this] { onTap(); }, this);
  backgroundTap_->setFlag(ItemHasNoContents);

  const app::ViewKit kit = app::ViewKit::of(context);
  swiper_ = new TitleCardSwiper(kit, this);
  videoChannel_ = new VideoChannel(this);

  // The cards become children of this area, so `placeCards()` works in row coordinates starting at
  // 0,0.
  rowTap_ = new TapArea(
      QSizeF(kRowWidth, kRowHeight), [this] { onTap(); }, this);
  rowTap_->setFlag(ItemHasNoContents);
  rowTap_->setPos((background_->viewSize().width() - kRowWidth) / 2,
                  picture.height() - 40 - kRowHeight);

  backButton_ = new TapArea(
      QSizeF(kDetailBackSize, kDetailBackSize), [this] { onBack(); }, this);
  backButton_->setPos(60, 315);
  const QImage back = assetImage(kBackPicture);
  auto* icon = new QGraphicsPixmapItem(QPixmap::fromImage(back), backButton_);
  icon->setTransformationMode(Qt::SmoothTransformation);
  // Scales the longer side to 70 units and keeps the proportions: a 140 x 100 picture gets factor
  // 0.5 and shows as 70 x 50. A picture that failed to load has size 0 and must not reach the
  // division.
  if (!back.isNull()) icon->setScale(kDetailBackSize / std::max(back.width(), back.height()));

  // Must run before the cards are made, since their constructor reads `participants_[i]`; with no
  // cards yet it only fills the list.
  rebuild();
  for (std::size_t i = 0; i < members_.size(); ++i)
    cards_.push_back(new BigUserRect(kit, int(i), groupCode_, participants_[i], rowTap_));
  placeCards();
}

CompetitionDetailPage::~CompetitionDetailPage() = default;

std::unique_ptr<CompetitionDetailPage> CompetitionDetailPage::fromArguments(
    app::AppContext& context, const QVariantList& arguments) {
  bool ok = false;
  int code = arguments.isEmpty() ? -1 : arguments[0].toInt(&ok);
  // A failed `toInt` returns 0, which would pass for a real stage code, so failure is mapped to -1
  // explicitly.
  if (!ok) code = -1;
  std::vector<int> members;
  if (arguments.size() > 1)
    for (const QVariant& v : arguments[1].toList()) members.push_back(v.toInt());
  return std::make_unique<CompetitionDetailPage>(context, code, std::move(members));
}

CompetitionDetailPage::Participants CompetitionDetailPage::buildParticipants(
    int groupCode, const std::vector<int>& members) {
  Participants out;
  const DataModel::UserList* list = DataModel::listForGroupCode(groupCode);
  if (groupCode == -1 && list) {
    // A position outside the list gives a null entry instead of being skipped, so later members
    // keep their places.
    for (int n : members)
      out.push_back(n >= 0 && std::size_t(n) < list->size() ? (*list)[std::size_t(n)] : nullptr);
    return out;
  }
  if (list) {
    for (int n : members) {
      for (const auto& user : *list) {
        if (user && user->ranking == n) {
          engine::logLine("detail member",
                          QString::number(n) + QStringLiteral(" ") + user->nickname);
          out.push_back(user);
          break;
        }
      }
    }
  }
  // Each member adds at most one entry, so this only pads with nulls. For rankings 1, 2, 3 with
  // nobody at 2, the result is the pilots ranked 1 and 3, then null.
  out.resize(members.size());
  engine::logLine("detail participants",
                  QStringLiteral("%1 of %2 members")
                      .arg(std::count_if(out.begin(), out.end(), [](auto& u) { return bool(u); }))
                      .arg(members.size()));
  return out;
}

void CompetitionDetailPage::rebuild() {
  participants_ = buildParticipants(groupCode_, members_);
  for (std::size_t i = 0; i < cards_.size() && i < participants_.size(); ++i)
    cards_[i]->setParticipant(participants_[i]);
}

void CompetitionDetailPage::onOpen() {
  startTimer();
  MyConsts::currentCompetitionId() = groupCode_;
}

void CompetitionDetailPage::onClose() {
  timerData_.cancel();
  for (BigUserRect* card : cards_) card->close();
}

void CompetitionDetailPage::startTimer() {
  timerData_.cancel();
  timerData_ = scope().every(kRefreshPeriod, [this] { onTimerTick(); });
}

void CompetitionDetailPage::onTimerTick() {
  EventManager::eventBus().fire(UpdateGroupMatchEvent{});
  // The guard ties the answer to the page's scope, because the callback uses `this` and may arrive
  // late.
  DataModel::getCompetitionGetMatch(MyConsts::competitionId(),
                                    scope().guard([this] { rebuild(); }));
}

void CompetitionDetailPage::onTap() {
  EventManager::eventBus().fire(UpdateGroupMatchEvent{});
  startTimer();
}

void CompetitionDetailPage::onBack() {
  timerData_.cancel();
  // The all-participants board ignores its page timer while this flag is false, so it is set
  // before navigating back.
  MyConsts::isOnBoards() = true;
  RouterManager::toNamed(QStringLiteral("/video03"),
                         {MyConsts::currentCompetitionId(), QVariant()});
}

QRectF CompetitionDetailPage::rowRect() const {
  return QRectF(rowTap_->pos(), QSizeF(kRowWidth, kRowHeight));
}

QRectF CompetitionDetailPage::backButtonRect() const {
  return QRectF(backButton_->pos(), QSizeF(kDetailBackSize, kDetailBackSize));
}

void CompetitionDetailPage::placeCards() {
  // Fewer than three cards: equal space around each; three or more: equal space between them.
  const double n = double(cards_.size());
  if (cards_.empty()) return;
  const double free = kRowWidth - n * BigUserRect::kWidth;
  const bool between = cards_.size() >= 3;
  // With 400 units free, two cards get a gap of 200 and start at 100, leaving 100 at each end;
  // three cards get gaps of 200 and start at 0, touching both ends of the row.
  const double gap = between ? free / (n - 1) : free / n;
  double x = between ? 0 : gap / 2;
  const double y = (kRowHeight - BigUserRect::kHeight) / 2;
  for (BigUserRect* card : cards_) {
    card->setPos(x, y);
    x += BigUserRect::kWidth + gap;
  }
}

void CompetitionDetailPage::onLayout(QSizeF viewSize) {
  background_->setViewSize(viewSize);
  swiper_->setPos(0, 0);
  videoChannel_->setPos(viewSize.width() - 270 - videoChannel_->boundingRect().width(), 180);
}
