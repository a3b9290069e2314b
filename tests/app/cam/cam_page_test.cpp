#include <gtest/gtest.h>

#include "app/models/race_files.h"

#include <QFile>
#include <QTemporaryDir>
#include "app/ui/tap_area.h"

#include "app/models/race_record.h"
#include "app/pages/cam_page.h"
#include "app/pages/parts/cam/cam_control.h"
#include "app/pages/parts/cam/cam_number.h"
#include "app/pages/parts/cam/cam_rank_switcher.h"
#include "app/pages/parts/cam/camera_frame_multi.h"
#include "app/pages/parts/cam/lap_counted_event.h"
#include "app/pages/parts/cam/timing_overlay_item.h"
#include "app/untils/ok_toast.h"
#include "cam_fixture.h"
#include "engine/testing/fake_http_transport.h"
#include "engine/ui/design_canvas.h"

#include <QScreen>

namespace {

using cam_testing::pilot;

// The camera page on the real route table, with a scripted camera plug-in and no network.
class CamPageTest : public ::testing::Test {
 protected:
  CamPageTest() {
    CamhivePlatform::setInstance(std::make_shared<cam_testing::FakeCamhive>(h.scheduler));
    h.context().setHttpTransport(std::make_shared<engine::FakeHttpTransport>(h.scheduler));
    DataModel::titleVo() = cam_testing::track42();
  }
  CamPage* open(int code, QVariantList participants) {
    h.navigator().pushNamed("/competitionDetailCameraPage", {code, participants});
    h.advance(0);
    return static_cast<CamPage*>(h.navigator().currentPage());
  }
  static void fill(DataModel::UserList& list, int count, bool ranked) {
    for (int i = 0; i < count; ++i) {
      list.push_back(pilot(QStringLiteral("P%1").arg(i)));
      if (ranked) list.back()->ranking = i + 1;
    }
  }

  testing_support::AppHarness h;
};

// Catches a missing participant that shifts the others out of their lanes (all participants),
// and a group whose found pilots do not close up (group codes); lanes carry colour, channel and
// camIndex; the rank switcher places the empty lane last.
TEST_F(CamPageTest, PilotsAndLanes) {
  fill(DataModel::allUserslist(), 32, false);
  MyConsts::channelNumYellow() = 6;
  CamPage* page = open(-1, {30, 31, 32});
  const auto& pilots = page->userVos();
  ASSERT_EQ(pilots.size(), 3u);
  EXPECT_EQ(pilots[0]->nickname, "P30");
  EXPECT_EQ(pilots[1]->nickname, "P31");
  EXPECT_FALSE(pilots[2]);
  EXPECT_EQ(pilots[0]->channelColor, QColor::fromRgba(0xFF0000FA));
  EXPECT_EQ(pilots[1]->channelColor, QColor::fromRgba(0xFFFEA207));
  EXPECT_EQ(pilots[1]->channelNum, 6);
  EXPECT_EQ(pilots[1]->camIndex, 1);
  EXPECT_EQ(MyConsts::currentCompetitionId(), -1);
  page->control()->rankSwitcher()->updateRanks();
  EXPECT_EQ(page->control()->rankSwitcher()->rankOrder(), (std::vector<int>{1, 2, 3}));
  pilots[1]->raceTime = 0.5;
  page->control()->rankSwitcher()->updateRanks();
  EXPECT_EQ(page->control()->rankSwitcher()->rankOrder(), (std::vector<int>{2, 1, 3}));

  fill(DataModel::finalTopUserslistB(), 8, true);
  DataModel::finalTopUserslistB().erase(DataModel::finalTopUserslistB().begin() + 5);  // no 6
  const auto group = CamPage::getUserVos(2, {5, 6, 7});
  ASSERT_EQ(group.size(), 3u);
  EXPECT_EQ(group[0]->ranking, 5);
  EXPECT_EQ(group[1]->ranking, 7);
  EXPECT_EQ(group[1]->camIndex, 1);
  EXPECT_EQ(group[1]->channelColor, QColor::fromRgba(0xFFFEA207));
  EXPECT_FALSE(group[2]);
  EXPECT_EQ(CamPage::getUserVos(9, {1, 2}), CamPage::Pilots(2));
}

// Catches a countdown shown again on a resume, detection left on after STOP, and race keys that
// act while a dialog is open.
TEST_F(CamPageTest, StartStopStartByKeys) {
  fill(DataModel::allUserslist(), 3, false);
  CamPage* page = open(-1, {0, 1, 2});
  EXPECT_EQ(page->cameraViews().size(), 3u);
  EXPECT_TRUE(page->onKey(Qt::Key_Space));
  h.advance(0);
  EXPECT_TRUE(page->countdownShown());
  EXPECT_TRUE(MyConsts::isAruco());
  h.advance(1000);
  page->onKey(Qt::Key_Space);  // STOP during the countdown removes it
  h.advance(0);
  EXPECT_FALSE(page->countdownShown());
  EXPECT_FALSE(MyConsts::isAruco());
  page->onKey(Qt::Key_Space);  // a resume: no countdown, the button switches detection on
  h.advance(0);
  EXPECT_FALSE(page->countdownShown());
  EXPECT_TRUE(MyConsts::isAruco());

  MyConsts::showDialog(new TapArea(QSizeF(100, 100), [] {}));
  h.advance(0);
  EXPECT_FALSE(page->onKey(Qt::Key_Space));
  EXPECT_FALSE(page->onKey(Qt::Key_R));
  EXPECT_TRUE(MyConsts::isAruco());
}

// Catches keys that do not reach the page through the window, and FINISH allowed during a race.
TEST_F(CamPageTest, KeysThroughTheWindow) {
  fill(DataModel::allUserslist(), 2, false);
  CamPage* page = open(-1, {0, 1});
  QTest::keyClick(h.canvas.get(), Qt::Key_Space);
  h.advance(0);
  EXPECT_TRUE(page->countdownShown());
  QTest::keyClick(h.canvas.get(), Qt::Key_F);
  h.advance(0);
  EXPECT_FALSE(page->cameraViews()[0]->closed()) << "FINISH refused while racing";
  QTest::keyClick(h.canvas.get(), Qt::Key_R);
  h.advance(0);
  EXPECT_FALSE(page->countdownShown());
  EXPECT_FALSE(MyConsts::isRaceStarted());
  QTest::keyClick(h.canvas.get(), Qt::Key_F);  // FINISH: the boards' way back opens on top
  h.advance(0);
  EXPECT_TRUE(page->cameraViews()[0]->closed());
  EXPECT_FALSE(page->onKey(Qt::Key_Space)) << "a covered page takes no race keys";
}

// A gate passage of the first pilot ends: the track map's mark moves and the overlay shows it.
void announceLapForOverlay(CamPage* page) {
  GatePassageEvent event;
  event.user = page->userVos()[0];
  event.passage.gate = "3";
  event.raceTime = engine::fromSeconds(2);
  event.outcome.kind = PassageOutcome::Kind::gate;
  EventManager::eventBus().fire(event);
  EventManager::eventBus().fire(cam_testing::gateEvent(event.user, "3"));
}

// What the window shows: the canvas's backing store, as the last repaints left it (the canvas
// painted again in full is what it should show).
QImage onScreen(engine::DesignCanvas& canvas) {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  return QGuiApplication::primaryScreen()
      ->grabWindow(canvas.winId())
      .toImage()
      .convertToFormat(QImage::Format_RGB32);
}

// Pixels of `a` and `b` that differ by more than 40 in some channel (text painted under a clip can
// come out a shade different at the glyphs' edges; what a trail leaves differs far more); `where`
// gets the rectangle around them.
int differingPixels(const QImage& a, const QImage& b, QRect* where = nullptr) {
  if (a.size() != b.size()) return a.width() * a.height();
  int count = 0;
  QRect around;
  for (int y = 0; y < a.height(); ++y) {
    const QRgb* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const QRgb* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    for (int x = 0; x < a.width(); ++x)
      if (std::abs(qRed(pa[x]) - qRed(pb[x])) > 40 ||
          std::abs(qGreen(pa[x]) - qGreen(pb[x])) > 40 ||
          std::abs(qBlue(pa[x]) - qBlue(pb[x])) > 40) {
        ++count;
        around |= QRect(x, y, 1, 1);
      }
  }
  if (where) *where = around;
  return count;
}

// What the window shows against the canvas painted again in full: the pixels left behind.
void expectNoTrails(engine::DesignCanvas& canvas, const char* after) {
  const QImage shown = onScreen(canvas);
  canvas.viewport()->repaint();
  const QImage full = onScreen(canvas);
  QRect where;
  EXPECT_EQ(differingPixels(shown, full, &where), 0)
      << "a partial repaint left a trail " << after << " at " << where.x() << "," << where.y()
      << " " << where.width() << "x" << where.height();
}

// Key D shows the timing overlay on every camera view and hides it again, leaving the page as it
// was; the page has the canvas paint only what changed while it is on top, and whatever changed
// (the countdown coming and going, the clock running, the overlay shown and hidden, a toast) leaves
// what the window shows as a full repaint paints it. Catches an overlay that changes the page while
// hidden, a key that reaches only one view, trails left by partial repaints, and partial repaints
// left on for the page that covers the camera page.
TEST_F(CamPageTest, KeyDTogglesTheOverlayAndRepaintsLeaveNoTrails) {
  fill(DataModel::allUserslist(), 3, false);
  CamPage* page = open(-1, {0, 1, 2});
  h.advance(500);  // the page has faded in
  EXPECT_TRUE(h.canvas->partialRepaint());
  const QImage hidden = h.grab();
  for (CameraFrameMulti* view : page->cameraViews()) EXPECT_EQ(view->overlayItem(), nullptr);

  QTest::keyClick(h.canvas.get(), Qt::Key_D);
  h.advance(0);
  EXPECT_TRUE(page->overlayShown());
  for (CameraFrameMulti* view : page->cameraViews()) {
    ASSERT_NE(view->overlayItem(), nullptr);
    EXPECT_TRUE(view->overlayItem()->isVisible());
  }
  EXPECT_GT(differingPixels(h.grab(), hidden), 1000) << "the overlay shows";
  EXPECT_EQ(differingPixels(onScreen(*h.canvas), onScreen(*h.canvas)), 0);

  // A race runs: countdown, clock, gate passages on the track map.
  page->onKey(Qt::Key_Space);
  for (int ms = 0; ms < 6000; ms += 100) {
    h.advance(100);
    QCoreApplication::processEvents();
  }
  expectNoTrails(*h.canvas, "in the race");
  announceLapForOverlay(page);
  for (int ms = 0; ms < 1000; ms += 50) {
    h.advance(50);
    QCoreApplication::processEvents();
  }
  expectNoTrails(*h.canvas, "after a passage");

  page->onKey(Qt::Key_D);
  h.advance(0);
  for (CameraFrameMulti* view : page->cameraViews()) EXPECT_FALSE(view->overlayItem()->isVisible());
  expectNoTrails(*h.canvas, "with the overlay hidden");

  // A toast comes over the running page and goes.
  MyConsts::showOkToast(QStringLiteral("Race journal not written: disk full"),
                        std::chrono::milliseconds(1500));
  for (int ms = 0; ms < 800; ms += 50) {
    h.advance(50);
    QCoreApplication::processEvents();
  }
  ASSERT_NE(h.context().toasts().current(), nullptr);
  expectNoTrails(*h.canvas, "with a toast shown");
  for (int ms = 0; ms < 3000; ms += 50) {
    h.advance(50);
    QCoreApplication::processEvents();
  }
  EXPECT_EQ(h.context().toasts().current(), nullptr);
  expectNoTrails(*h.canvas, "after the toast");

  page->onKey(Qt::Key_Space);  // STOP
  page->onKey(Qt::Key_R);
  h.advance(0);
  page->onKey(Qt::Key_F);  // FINISH: the boards' way back opens on top
  h.advance(0);
  EXPECT_FALSE(h.canvas->partialRepaint()) << "the page on top is painted in full";
}

// A lap of the pilot in lane `lane` of `page`, as the pilot's camera view announces it.
void announceLap(CamPage* page, int lane, int lap, double crossingSeconds) {
  GatePassageEvent event;
  event.user = page->userVos()[std::size_t(lane)];
  event.passage.gate = "1";
  event.raceTime = engine::fromSeconds(crossingSeconds);
  event.outcome.kind = lap == 0 ? PassageOutcome::Kind::holeshot : PassageOutcome::Kind::lap;
  event.outcome.laps.push_back(
      LapRecord{lap, engine::fromSeconds(lap == 0 ? crossingSeconds : 15), *event.raceTime});
  EventManager::eventBus().fire(std::move(event));
}

QString readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Catches a page left under the next screens that keeps listening (a hidden second countdown, the
// next race's laps in its record, an extra CSV), its laps lost, and a lap target shown that is not
// the one used.
TEST_F(CamPageTest, ACoveredPageTakesNoPartInTheNextRace) {
  fill(DataModel::allUserslist(), 4, false);
  QDir(CamPage::recordFolder()).removeRecursively();
  CamPage* first = open(-1, {0, 1});
  first->control()->lapTarget()->onTap();  // 4 laps for this race
  EXPECT_EQ(MyConsts::lapCount(), 4);
  first->onKey(Qt::Key_Space);
  h.advance(0);
  announceLap(first, 0, 0, 1.5);
  h.advance(0);

  // The next screen covers the page, as FINISH's transition does; then the next race's page.
  h.navigator().pushNamed("/video03", {-1, QVariant()});
  h.advance(0);
  EXPECT_TRUE(first->retired());
  EXPECT_FALSE(first->countdownShown());
  EXPECT_TRUE(first->cameraViews()[0]->closed());
  CamPage* second = open(-1, {2, 3});
  EXPECT_EQ(MyConsts::lapCount(), 3) << "the new page shows 3 and uses 3";
  EXPECT_EQ(second->control()->lapTarget()->value(), 3);
  while (first->lastRecordPath().isEmpty()) ASSERT_TRUE(h.scheduler.waitForPosted());
  EXPECT_TRUE(readAll(first->lastRecordPath()).contains(",P0,0,"));

  second->onKey(Qt::Key_Space);
  h.advance(0);
  EXPECT_FALSE(first->countdownShown()) << "no hidden second countdown";
  announceLap(second, 0, 0, 2.0);
  h.advance(0);
  EXPECT_TRUE(first->raceRecord().empty());
  EXPECT_EQ(second->raceRecord().laps().size(), 1u);
  EXPECT_EQ(QDir(CamPage::recordFolder()).entryList({"*.csv"}).size(), 1);
}

// Catches a race record cleared although its CSV could not be written, a failure the operator
// does not see, and no retry; and saved races that leave their journal behind.
TEST_F(CamPageTest, AFailedSaveIsShownKeptAndRetried) {
  fill(DataModel::allUserslist(), 2, false);
  const QString folder = CamPage::recordFolder();
  QDir(folder).removeRecursively();
  QDir().mkpath(QFileInfo(folder).path());
  {
    QFile blocker(folder);  // a file where the folder should be: nothing can be written there
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  }
  CamPage* page = open(-1, {0, 1});
  page->onKey(Qt::Key_Space);
  h.advance(0);
  announceLap(page, 0, 0, 1.0);
  announceLap(page, 0, 1, 16.0);
  h.advance(0);
  page->onKey(Qt::Key_R);  // RESTART saves the race: the write fails
  h.advance(0);
  while (page->lastSaveError().isEmpty()) ASSERT_TRUE(h.scheduler.waitForPosted());
  EXPECT_EQ(page->unsavedRaces().size(), 1u) << "the laps are kept";
  auto* toast = dynamic_cast<OkToast*>(h.app->toasts().current());
  ASSERT_TRUE(toast) << "the failure is shown";
  EXPECT_TRUE(toast->text().contains(folder)) << toast->text().toStdString();

  QFile::remove(folder);
  page->onKey(Qt::Key_Space);
  h.advance(0);
  announceLap(page, 1, 0, 2.0);
  h.advance(0);
  page->onKey(Qt::Key_R);  // the next RESTART writes both races
  h.advance(0);
  while (!page->unsavedRaces().empty()) ASSERT_TRUE(h.scheduler.waitForPosted());
  EXPECT_TRUE(page->lastSaveError().isEmpty());
  const QStringList csvs = QDir(folder).entryList({"*.csv"}, QDir::Files, QDir::Name);
  ASSERT_EQ(csvs.size(), 2);
  EXPECT_TRUE(readAll(QDir(folder).filePath(csvs[0])).contains(",P0,1,15.000,16.000,"));
  EXPECT_TRUE(QDir(folder).entryList({"*.journal"}).isEmpty()) << "saved races leave no journal";
}

// Catches a journal that is not written line by line as the race runs, and an unfinished journal
// the next start does not report.
TEST_F(CamPageTest, TheJournalHoldsTheRaceAsItRuns) {
  fill(DataModel::allUserslist(), 2, false);
  const QString folder = CamPage::recordFolder();
  QDir(folder).removeRecursively();
  CamPage* page = open(-1, {0, 1});
  page->onKey(Qt::Key_Space);
  h.advance(0);
  announceLap(page, 0, 0, 1.0);
  announceLap(page, 0, 1, 16.0);
  h.advance(0);
  // The writer thread syncs each line: once it is through, a crash would find them all.
  bool written = false;
  page->raceFiles().whenWritten([&] { written = true; });
  while (!written) ASSERT_TRUE(h.scheduler.waitForPosted());
  const QString journal = QDir(folder).filePath(page->raceRecord().journalName());
  const QString text = readAll(journal);
  EXPECT_TRUE(text.startsWith("start\t3\n")) << text.toStdString();
  EXPECT_TRUE(text.contains("passage\tP0\t1\t1.0000\tholeshot")) << text.toStdString();
  EXPECT_TRUE(text.contains("lap\tP0\t1\t15.0000\t16.0000\t\n")) << text.toStdString();
  EXPECT_EQ(RaceFiles::unfinishedJournals(folder), QStringList{journal});
  EXPECT_TRUE(CamPage::unfinishedJournalText({journal}).contains(journal));
}

// Catches a CSV that loses a lap or a flag, breaks on a comma in a name, lets a nickname become a
// spreadsheet formula, or a save that overwrites an earlier race.
TEST(RaceRecordTest, CsvAndFiles) {
  using std::chrono::milliseconds;
  RaceRecord record(42, 3, "race.journal");
  record.addLap({0, "Ace", 0, milliseconds(1'250), milliseconds(1'250), ""});
  record.addLap({0, "Ace", 1, milliseconds(20'500), milliseconds(21'750), ""});
  record.addLap({1, "Bolt, Jr. \"B\"", 1, milliseconds(21'000), milliseconds(21'000), "estimated"});
  record.addLap({0, "Ace", 2, std::chrono::microseconds(3'250'500), milliseconds(25'000), "short"});
  EXPECT_EQ(record.toCsv(),
            "competition,group,pilot,lap,lap_time_s,total_s,crossing_s,flag\n"
            "42,3,Ace,0,1.250,1.250,1.2500,\n"
            "42,3,Ace,1,20.500,21.750,21.7500,\n"
            "42,3,\"Bolt, Jr. \"\"B\"\"\",1,21.000,21.000,21.0000,estimated\n"
            "42,3,Ace,2,3.251,25.000,25.0000,short\n");

  struct Cell {
    QString nickname;
    QString field;
  };
  const Cell cells[] = {{"=SUM(A1)", "'=SUM(A1)"}, {"+1", "'+1"},       {"-2", "'-2"},
                        {"@cmd", "'@cmd"},         {"\tTab", "'\tTab"}, {"\rCR", "\"'\rCR\""},
                        {"Ace=1", "Ace=1"}};
  for (const auto& c : cells) {
    RaceRecord one(1, 0);
    one.addLap({0, c.nickname, 1, milliseconds(1000), milliseconds(1000), ""});
    const QString csv = QString::fromUtf8(one.toCsv());
    EXPECT_TRUE(csv.contains("1,0," + c.field + ",1,")) << csv.toStdString();
  }

  QTemporaryDir home;
  const QString folder = home.filePath("records");
  engine::ManualScheduler scheduler;
  std::vector<QString> paths;
  {
    RaceFiles files(scheduler, folder);
    files.journal("race.journal", "lap\tAce\t1");
    for (int i = 0; i < 2; ++i) {
      files.saveCsv(record.fileStem(), record.toCsv(), i == 0 ? QString() : "race.journal",
                    [&](const QString& path, const QString& error) {
                      EXPECT_TRUE(error.isEmpty()) << error.toStdString();
                      paths.push_back(path);
                    });
      ASSERT_TRUE(scheduler.waitForPosted());
      EXPECT_EQ(QFile::exists(QDir(folder).filePath("race.journal")), i == 0)
          << "the journal goes once its race's CSV is written";
    }
  }
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_TRUE(paths[0].endsWith("race_42_3_1.csv"));
  EXPECT_TRUE(paths[1].endsWith("race_42_3_2.csv"));
  QFile file(paths[0]);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), record.toCsv());

  QString error;
  EXPECT_TRUE(
      RaceFiles::writeNewFile("/proc/no-such-place", record.fileStem(), "x", error).isEmpty());
  EXPECT_FALSE(error.isEmpty());
}

}  // namespace
