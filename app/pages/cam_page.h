#pragma once

#include <QThreadPool>
#include <memory>
#include <vector>

#include "app/managers/event_manager.h"
#include "app/pages/parts/cam/race_book.h"
#include "app/pages/parts/cam/race_rules.h"
#include "engine/navigation/page.h"

namespace app {
class AppContext;
}

class CamContentFactory;
class CamControl;
class CamStartShow;
class CamTrackNew;
class CameraFrameMulti;
class FittedBackground;
class RaceClock;
class UserVo;

/// The camera page ("/competitionDetailCameraPage"): the race of one group of two or three pilots,
/// timed by cameras. One camera view per pilot across the top; below, the competition's logo,
/// picture and text, the track map with the pilots' marks, and the control panel. START shows the
/// start countdown and switches marker detection on; STOP, RESTART and FINISH switch it off.
/// Space, R and F do what START/STOP, RESTART and FINISH do (not while a dialog is open); D shows
/// or hides the timing overlay over the camera views (hidden at first).
///
/// The page keeps the layout and the wiring: the race's rules live in `RaceRules`, its record and
/// files in `RaceBook`; the controls' events and the keys are handed to them.
///
/// While it is on top, the page has the canvas paint only what changed (the camera pictures, the
/// clock), not the whole canvas at every frame.
///
/// Every gate passage and lap of the race is journalled as it happens (one synced line each) and
/// recorded; the record is saved as a CSV file in the user's data folder when the race is
/// restarted or finished, and when the page is left or covered with laps unsaved. A race whose
/// CSV could not be written stays in memory, is shown on screen with the folder, and is tried
/// again at the next RESTART or FINISH.
///
/// A page that is covered (FINISH opens the next screen over it) or closed stops listening: its
/// subscriptions, timers, countdown and cameras end, so it takes no part in a later race. Shown
/// again, it starts afresh.
class CamPage : public engine::Page {
  Q_OBJECT
 public:
  using Pilots = std::vector<std::shared_ptr<UserVo>>;

  /// `competitionId` is the group code (-1 all participants, 0–6 a stage), `participants` the
  /// positions (code -1) or rankings (0–6) of its pilots. The page and its parts reach shared
  /// state only through `context`, which must outlive the page. `visionPool`, when given, runs
  /// the camera views' vision work and must outlive the page.
  CamPage(app::AppContext& context, int competitionId, std::vector<int> participants,
          QThreadPool* visionPool = nullptr);
  ~CamPage() override;

  /// The pilots for a group code and participant list, in lane order, with their lanes and
  /// `camIndex` set; as many entries as `participants` (absent pilots are null).
  static Pilots getUserVos(int competitionId, const std::vector<int>& participants);
  /// Gives `user` the lane of position `index` (blue, yellow, green, blue, …).
  static void _getColor(UserVo& user, int index);
  /// The folder race records are saved in.
  static QString recordFolder();

  // Rules.
  void onCamControl(ControlType type);
  void onGatePassage(const struct GatePassageEvent& event);
  /// A key pressed on the page; true when it was a race key and was used.
  bool onKey(int key);

  const Pilots& userVos() const { return userVos_; }
  bool countdownShown() const { return startShow_ != nullptr; }
  bool isFristStart() const { return rules_.started(); }
  const std::vector<CameraFrameMulti*>& cameraViews() const { return cameras_; }
  CamTrackNew* track() const { return track_; }
  CamControl* control() const { return control_; }
  CamStartShow* startShow() const { return startShow_; }
  const RaceRules& rules() const { return rules_; }
  RaceBook& book() { return book_; }
  const RaceRecord& raceRecord() const { return book_.record(); }
  /// Races whose CSV is not written yet (a save under way, or failed and waiting for a retry).
  const std::vector<RaceRecord>& unsavedRaces() const { return book_.unsaved(); }
  /// Path of the last race record saved (empty until one was).
  const QString& lastRecordPath() const { return book_.lastRecordPath(); }
  /// The last save error shown (empty when the last save succeeded).
  const QString& lastSaveError() const { return book_.lastSaveError(); }
  /// The writer of this page's journal and CSV files.
  RaceFiles& raceFiles() { return book_.files(); }
  /// The page stopped listening (covered or closed).
  bool retired() const { return retired_; }
  /// The timing overlay is shown over the camera views (key D).
  bool overlayShown() const { return overlayShown_; }
  void setOverlayShown(bool shown);
  /// The toast shown when a race's CSV could not be written: the error and the folder.
  static QString saveFailedText(const QString& error, const QString& folder);
  /// The toast shown at start for journals of races that never wrote their CSV.
  static QString unfinishedJournalText(const QStringList& paths);

 protected:
  void onOpen() override;
  void onClose() override;
  void onCovered() override;
  void onUncovered() override;
  void onLayout(QSizeF viewSize) override;
  void keyPressEvent(QKeyEvent* event) override;
  QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

 private:
  void build();
  void listen();
  /// Stops listening and ends cameras, timers and countdown; keeps and saves the laps.
  void retire();
  void setCountdown(bool shown);
  void setPartialRepaint(bool on);

  app::AppContext& context_;
  int competitionId_;
  std::vector<int> participants_;
  QThreadPool* visionPool_;
  Pilots userVos_;
  std::shared_ptr<RaceClock> clock_;
  RaceBook book_;
  RaceRules rules_;
  bool retired_ = false;
  bool overlayShown_ = false;
  engine::Handle controlSub_, passageSub_;

  FittedBackground* backdrop_ = nullptr;
  QGraphicsItem* column_ = nullptr;
  std::vector<CameraFrameMulti*> cameras_;
  std::vector<CamContentFactory*> leftPanels_;
  CamContentFactory* trackPanel_ = nullptr;
  CamContentFactory* controlPanel_ = nullptr;
  CamTrackNew* track_ = nullptr;
  CamControl* control_ = nullptr;
  CamStartShow* startShow_ = nullptr;
};
