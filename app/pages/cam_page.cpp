/*
 * Runs the race screen: camera views on top, competition panels, track and race controls below.
 * onOpen picks the pilots, hands them to `rules_`, subscribes to the event bus, then builds and
 * lays out the items. Control events and gate passages go from the bus to `rules_`, which calls
 * back to show or hide the countdown. Covering or closing the page runs retire, which ends the
 * race; onUncovered then builds a new one for the same pilots. The camera views and the control
 * panel share one `clock_`.
 */
#include "app/pages/cam_page.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStandardPaths>
#include <algorithm>

#include "app/models/channel_type.h"
#include "app/models/data_model.h"
#include "app/models/vos/user_vo.h"
#include "app/pages/parts/cam/cam_content_factory.h"
#include "app/pages/parts/cam/cam_control.h"
#include "app/pages/parts/cam/cam_start_show.h"
#include "app/pages/parts/cam/cam_track_new.h"
#include "app/pages/parts/cam/camera_frame_multi.h"
#include "app/pages/parts/cam/competition_info.h"
#include "app/pages/parts/cam/lap_counted_event.h"
#include "app/pages/parts/cam/race_clock.h"
#include "app/pages/parts/cam/race_control.h"
#include "app/state/app_context.h"
#include "app/ui/asset_image.h"
#include "app/ui/fitted_background.h"
#include "app/ui/view_kit.h"
#include "app/untils/my_consts.h"
#include "app/untils/network_img.h"
#include "engine/core/log.h"
#include "engine/ui/design_canvas.h"
#include "engine/ui/dialog_host.h"

namespace {

constexpr double kRowGap = 10;
// How far the whole column sits above the vertical centre of the view.
constexpr double kLift = 20;
constexpr double kEdge = 8;
constexpr double kLowerGap = 20;
constexpr QSizeF kLogoPanel{402, 125};
constexpr QSizeF kPicturePanel{402, 180};
constexpr QSizeF kTextPanel{402, 180};
// The tallest left-hand neighbour of the control panel, so its height also sets the height of the
// lower row in onLayout.
constexpr QSizeF kTrackPanel{868, 528};
constexpr QSizeF kControlPanel{562, 528};
// The map fills the panel's width less 20 on each side unless that makes it taller than the panel,
// whose clip would then cut the track (and the avatars on it) at the top and bottom.
constexpr double kTrackScale =
    std::min(828.0 / CamTrackNew::kWidth, kTrackPanel.height() / CamTrackNew::kHeight);

// The logo picture, fitted inside `box`.
class FittedPicture : public QGraphicsItem {
 public:
  FittedPicture(QString asset, QSizeF box) : asset_(std::move(asset)), box_(box) {}
  QRectF boundingRect() const override { return QRectF(QPointF(0, 0), box_); }
  void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override {
    const QImage image = assetImage(asset_);
    if (image.isNull()) return;
    p->setRenderHint(QPainter::SmoothPixmapTransform);
    // Small pictures are enlarged too: one of 100 x 50 in a box of 200 x 200 becomes 200 x 100 and
    // is drawn 50 from the top.
    QSizeF size = image.size().toSizeF().scaled(box_, Qt::KeepAspectRatio);
    p->drawImage(
        QRectF(QPointF((box_.width() - size.width()) / 2, (box_.height() - size.height()) / 2),
               size),
        image);
  }

 private:
  QString asset_;
  QSizeF box_;
};

}  // namespace

// Only wires the parts together: pilots, subscriptions and items wait for onOpen. The callback
// passed to `rules_` is how the race logic shows and hides the countdown on this page.
CamPage::CamPage(app::AppContext& context, int competitionId, std::vector<int> participants,
                 QThreadPool* visionPool)
    : Page(context.scheduler()),
      context_(context),
      competitionId_(competitionId),
      participants_(std::move(participants)),
      visionPool_(visionPool),
      clock_(std::make_shared<RaceClock>()),
      book_(scope(), context.values(), competitionId, recordFolder()),
      rules_(context.values(), book_, [this](bool shown) { setCountdown(shown); }) {
  // An item without this flag cannot take focus, and the race keys would not reach keyPressEvent.
  setFlag(ItemIsFocusable);
  book_.files().setOnJournalError([](const QString& error) {
    engine::logLine("raceJournal error", error);
    MyConsts::showOkToast(QStringLiteral("Race journal not written: ") + error);
  });
  book_.setOnSaveFailed([this](const QString& error) {
    MyConsts::showOkToast(saveFailedText(error, book_.files().folder()), std::chrono::seconds(15));
  });
}

CamPage::~CamPage() = default;

// The lane follows the place on this page, not the ranking. It is written into the record that
// DataModel's lists share.
void CamPage::_getColor(UserVo& user, int index) {
  assignLane(user, channelTypeForIndex(index));
}

// The meaning of `participants` depends on the id: for -1 they are indices into the
// all-participants list, for 0 to 6 rankings in the list chosen by the id. The result has as many
// entries as `participants`, with null for each miss. For -1 a miss keeps its place: {99, 2} with
// ten pilots gives null, then pilot 2. For the others the found pilots close up: {99, 2} gives
// ranking 2, then null.
CamPage::Pilots CamPage::getUserVos(int competitionId, const std::vector<int>& participants) {
  Pilots pilots;
  if (competitionId == -1) {
    const auto& all = DataModel::allUserslist();
    for (std::size_t i = 0; i < participants.size(); ++i) {
      const int p = participants[i];
      if (p >= 0 && std::size_t(p) < all.size() && all[std::size_t(p)]) {
        pilots.push_back(all[std::size_t(p)]);
        _getColor(*pilots.back(), int(i));
      } else {
        pilots.push_back(nullptr);
      }
    }
    for (std::size_t i = 0; i < pilots.size(); ++i)
      if (pilots[i]) pilots[i]->camIndex = int(i);
    return pilots;
  }
  // The id is the position in this table, so the order must not change: 0 picks finalTopUserslist,
  // 6 finalTopUserslistSSS. Storing functions means that the list is fetched at each call, not
  // when the table is first built.
  static const std::vector<DataModel::UserList& (*)()> lists = {
      &DataModel::finalTopUserslist,   &DataModel::finalTopUserslistC,
      &DataModel::finalTopUserslistB,  &DataModel::finalTopUserslistA,
      &DataModel::finalTopUserslistS,  &DataModel::finalTopUserslistSS,
      &DataModel::finalTopUserslistSSS};
  if (competitionId >= 0 && competitionId < int(lists.size())) {
    const auto& list = lists[std::size_t(competitionId)]();
    for (int r : participants) {
      // A pilot with an empty `ranking` equals no number and is passed over; the first match wins.
      const auto it = std::find_if(list.begin(), list.end(),
                                   [r](const auto& u) { return u && u->ranking == r; });
      if (it != list.end()) pilots.push_back(*it);
    }
  }
  // Runs before the nulls are appended below, since it dereferences each entry without a test.
  for (std::size_t i = 0; i < pilots.size(); ++i) {
    pilots[i]->camIndex = int(i);
    _getColor(*pilots[i], int(i));
  }
  engine::logText(QStringLiteral("userVos==userVos==userVos===userVos=======%1====%2")
                      .arg(pilots.size())
                      .arg(participants.size()));
  while (pilots.size() < participants.size()) {
    engine::logText(QStringLiteral("userVos==userVos==userVos===userVos====hhh===%1====%2")
                        .arg(pilots.size())
                        .arg(participants.size()));
    pilots.push_back(nullptr);
  }
  return pilots;
}

// MyApp::start searches this same folder for leftover journals, so the writer and the search must
// both take it from here.
QString CamPage::recordFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

// Called on opening and again on uncovering, because retire cancels both subscriptions.
void CamPage::listen() {
  auto& bus = context_.eventBus();
  controlSub_ = bus.on<CamControlEvent>([this](const CamControlEvent& e) { onCamControl(e.type); });
  passageSub_ = bus.on<GatePassageEvent>([this](const GatePassageEvent& e) { onGatePassage(e); });
}

// The pilots come first, as the rules, cameras, track and controls all take them. build must run
// before onLayout, which returns at once while there is no backdrop.
void CamPage::onOpen() {
  userVos_ = getUserVos(competitionId_, participants_);
  rules_.setPilots(userVos_);
  MyConsts::currentCompetitionId() = competitionId_;
  listen();
  engine::logText(QStringLiteral(" MyConsts.isAruco=isFristStart===%1====%2")
                      .arg(MyConsts::isAruco() ? "true" : "false")
                      .arg(rules_.started() ? "true" : "false"));
  build();
  onLayout(viewSize());
  setFocus();
  setPartialRepaint(true);
}

// Affects the DesignCanvas views of the scene and passes over other views. It is switched on when
// the page opens or returns, and off when it is covered or closed.
void CamPage::setPartialRepaint(bool on) {
  if (!scene()) return;
  for (QGraphicsView* view : scene()->views())
    if (auto* canvas = qobject_cast<engine::DesignCanvas*>(view)) canvas->setPartialRepaint(on);
}

// The choice is remembered so that views built later by onUncovered start with it.
void CamPage::setOverlayShown(bool shown) {
  overlayShown_ = shown;
  for (CameraFrameMulti* view : cameras_) view->setOverlayShown(shown);
}

// Cameras and panels hang below `column_`, so one move places them together. The two vectors are
// appended to and must be empty on entry.
void CamPage::build() {
  backdrop_ = new FittedBackground(QStringLiteral("assets/images/cam_bg.jpg"), this,
                                   FittedBackground::Align::Centre);
  column_ = new QGraphicsRectItem(this);
  static_cast<QGraphicsRectItem*>(column_)->setPen(Qt::NoPen);
  const app::ViewKit kit = app::ViewKit::of(context_);
  // A null pilot gets a view as well, which keeps the views in step with the order of
  // `participants`.
  for (std::size_t i = 0; i < userVos_.size(); ++i)
    cameras_.push_back(
        new CameraFrameMulti(kit, int(i), userVos_[i], visionPool_, column_, clock_));
  for (CameraFrameMulti* view : cameras_) view->setOverlayShown(overlayShown_);

  // There may be no title: the picture then gets an empty address, and CompetitionInfo receives
  // the null pointer itself.
  const auto& title = DataModel::titleVo();
  leftPanels_.push_back(
      new CamContentFactory(kLogoPanel, std::nullopt,
                            new FittedPicture(QStringLiteral("assets/images/big_logo@1.5x.png"),
                                              QSizeF(kLogoPanel.width() - 40, kLogoPanel.height())),
                            true, column_));
  leftPanels_.push_back(new CamContentFactory(
      kPicturePanel, std::nullopt,
      new NetwordImg(kit, title ? title->image : QString(),
                     QSizeF(kPicturePanel.width() - 40, kPicturePanel.height())),
      true, column_));
  leftPanels_.push_back(new CamContentFactory(
      kTextPanel, std::nullopt,
      new CompetitionInfo(title, QSizeF(kTextPanel.width() - 40, kTextPanel.height())), true,
      column_));

  // `track_` and `control_` are plain pointers into the panels made around them and are valid only
  // until retire deletes those panels.
  track_ = new CamTrackNew(kit, userVos_);
  track_->setScale(kTrackScale);
  trackPanel_ = new CamContentFactory(kTrackPanel, 0.0, track_, false, column_);
  control_ = new CamControl(context_, userVos_, clock_);
  controlPanel_ = new CamContentFactory(kControlPanel, std::nullopt, control_, true, column_);
}

// Places the items in the coordinates of `column_` first and moves the column as a whole at the
// end.
void CamPage::onLayout(QSizeF viewSize) {
  if (!backdrop_) return;
  backdrop_->setViewSize(viewSize);
  const double width = viewSize.width();

  // Camera row: 8 in from every edge; three views spread the free space between them, other
  // counts share it around each view.
  const int n = int(cameras_.size());
  const double free = width - 2 * kEdge - n * CameraFrameMulti::kWidth;
  // With 100 free, three views stand at the edges with gaps of 50, while two have 25 before, 50
  // between and 25 after them. The last test avoids a division by zero without cameras.
  const double between = n == 3 ? free / 2 : (n > 0 ? free / n : 0);
  double x = kEdge + (n == 3 ? 0 : between / 2);
  for (CameraFrameMulti* view : cameras_) {
    view->setPos(x, kEdge);
    x += CameraFrameMulti::kWidth + between;
  }
  const double rowHeight = CameraFrameMulti::kHeight + 2 * kEdge;

  // Lower row: the left column, the track and the control panel, 20 apart, centred.
  const double lowerWidth =
      kLogoPanel.width() + kLowerGap + kTrackPanel.width() + kLowerGap + kControlPanel.width();
  // The row is 402 + 20 + 868 + 20 + 562 = 1872 wide, which leaves 24 on each side of a view 1920
  // wide.
  const double lowerLeft = (width - lowerWidth) / 2;
  const double lowerTop = rowHeight + kRowGap;
  const double leftHeight =
      kLogoPanel.height() + kPicturePanel.height() + kTextPanel.height() + 2 * kLowerGap;
  // The left column is 125 + 180 + 180 + 40 = 525 high against 528 for the track, so it starts 1.5
  // lower.
  const double lowerHeight = std::max(leftHeight, kTrackPanel.height());
  double y = lowerTop + (lowerHeight - leftHeight) / 2;
  for (CamContentFactory* panel : leftPanels_) {
    panel->setPos(lowerLeft, y);
    y += panel->boundingRect().height() + kLowerGap;
  }
  trackPanel_->setPos(lowerLeft + kLogoPanel.width() + kLowerGap,
                      lowerTop + (lowerHeight - kTrackPanel.height()) / 2);
  controlPanel_->setPos(trackPanel_->x() + kTrackPanel.width() + kLowerGap,
                        lowerTop + (lowerHeight - kControlPanel.height()) / 2);

  const double columnHeight = lowerTop + lowerHeight;
  // Both rows are centred as one block and then lifted: a column 1000 high in a view of 1080
  // starts at 40 - 20 = 20.
  column_->setPos(0, (viewSize.height() - columnHeight) / 2 - kLift);
  if (startShow_) startShow_->setPos(0, 0);
}

// `startShow_` itself is the state: asking for what already holds does nothing, so a second show
// does not restart a running countdown.
void CamPage::setCountdown(bool shown) {
  if (shown == (startShow_ != nullptr)) return;
  if (shown) {
    startShow_ = new CamStartShow(scope().scheduler(), viewSize(), this);
    // Puts the countdown in front of the column, which stays at the default 0.
    startShow_->setZValue(10);
  } else {
    delete startShow_;
    startShow_ = nullptr;
  }
}

void CamPage::onCamControl(ControlType type) {
  rules_.onCamControl(type);
}

void CamPage::onGatePassage(const GatePassageEvent& event) {
  rules_.onGatePassage(event);
}

QString CamPage::saveFailedText(const QString& error, const QString& folder) {
  // Both texts go into one arg call, so a "%2" inside the error text is not mistaken for a place
  // to fill.
  return QStringLiteral(
             "Race record NOT saved (%1). Folder: %2. It is kept and tried again at "
             "the next RESTART or FINISH.")
      .arg(error, folder);
}

QString CamPage::unfinishedJournalText(const QStringList& paths) {
  return QStringLiteral("An unfinished race's journal was found: %1").arg(paths.join(", "));
}

// Ends the race once, even when a covered page is closed later. The subscriptions go first, so
// that no event from the bus reaches the rules after their end.
void CamPage::retire() {
  if (retired_) return;
  retired_ = true;
  controlSub_.cancel();
  passageSub_.cancel();
  // The race so far is closed and saved: a later race is another page's.
  rules_.end();
  for (CameraFrameMulti* view : cameras_) view->close();
  // The panels follow the race controls on their own: they go with the race. The camera views
  // stay, closed, until the page is shown again or goes.
  delete trackPanel_;
  delete controlPanel_;
  // Cleared together with the deletion, because onKey and itemChange test `control_` to learn
  // whether the page has a live race.
  trackPanel_ = controlPanel_ = nullptr;
  track_ = nullptr;
  control_ = nullptr;
}

// Covering the page ends its race; it is not a pause that onUncovered could resume.
void CamPage::onCovered() {
  setPartialRepaint(false);
  retire();
}

void CamPage::onUncovered() {
  if (!retired_) return;
  // Shown again after it was left: a new race on a fresh page.
  retired_ = false;
  // Takes the closed camera views and the left panels with it. The vectors then hold pointers to
  // deleted items and must be emptied before build fills them again.
  delete column_;
  column_ = nullptr;
  cameras_.clear();
  leftPanels_.clear();
  // Must be replaced before build, which hands the clock to the new views and controls.
  clock_ = std::make_shared<RaceClock>();
  listen();
  build();
  onLayout(viewSize());
  setFocus();
  setPartialRepaint(true);
}

void CamPage::onClose() {
  // The laps of a race left without RESTART or FINISH (the window closing) are saved too: the
  // writer finishes its jobs before the page is gone.
  setPartialRepaint(false);
  // Returns at once if the page was covered before, its race having ended then.
  retire();
}

// Tells whether the key was used, so that keyPressEvent can pass on the others. A retired page has
// no `control_` and uses none.
bool CamPage::onKey(int key) {
  if (!control_ || MyConsts::isDialogOpen()) return false;
  // Only the page on top takes race keys, and not while a dialog covers it.
  if (context_.hasScreens() &&
      (context_.dialogs().count() > 0 || context_.navigator().currentPage() != this))
    return false;
  switch (key) {
    case Qt::Key_Space:
      control_->race().startOrStop();
      return true;
    case Qt::Key_R:
      control_->race().restart();
      return true;
    case Qt::Key_F:
      control_->race().finish();
      return true;
    case Qt::Key_D:
      setOverlayShown(!overlayShown_);
      return true;
    default:
      return false;
  }
}

void CamPage::keyPressEvent(QKeyEvent* event) {
  // A held key repeats, and a held space bar would otherwise call startOrStop again and again.
  if (!event->isAutoRepeat() && onKey(event->key())) {
    event->accept();
    return;
  }
  Page::keyPressEvent(event);
}

// Focus returns only while the controls exist; after a retire it is onUncovered that sets it, once
// the page is rebuilt.
QVariant CamPage::itemChange(GraphicsItemChange change, const QVariant& value) {
  // Back on top (the page above it went): the race keys work again.
  if (change == ItemVisibleHasChanged && value.toBool() && control_) setFocus();
  return Page::itemChange(change, value);
}
