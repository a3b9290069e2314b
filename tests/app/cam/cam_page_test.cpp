#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include "app/pages/parts/tap_area.h"

#include "app/models/race_record.h"
#include "app/pages/cam_page.h"
#include "app/pages/parts/cam/cam_control.h"
#include "app/pages/parts/cam/cam_rank_switcher.h"
#include "app/pages/parts/cam/camera_frame_multi.h"
#include "cam_fixture.h"
#include "engine/testing/fake_http_transport.h"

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

// Catches a CSV that loses a lap, miscomputes lap times, breaks on a comma in a name, or a save
// that overwrites an earlier race.
TEST(RaceRecordTest, CsvAndFiles) {
  RaceRecord record(42, 3);
  record.addLap(0, "Ace", 1, engine::Millis(20'500));
  record.addLap(1, "Bolt, Jr. \"B\"", 1, engine::Millis(21'000));
  record.addLap(0, "Ace", 2, engine::Millis(39'750));
  EXPECT_EQ(record.toCsv(),
            "competition,group,pilot,lap,lap_time_s,total_s\n"
            "42,3,Ace,1,20.500,20.500\n"
            "42,3,\"Bolt, Jr. \"\"B\"\"\",1,21.000,21.000\n"
            "42,3,Ace,2,19.250,39.750\n");

  QTemporaryDir home;
  const QString folder = home.filePath("records");
  engine::ManualScheduler scheduler;
  std::vector<QString> paths;
  for (int i = 0; i < 2; ++i) {
    record.save(folder, scheduler, [&](const QString& path, const QString& error) {
      EXPECT_TRUE(error.isEmpty()) << error.toStdString();
      paths.push_back(path);
    });
    ASSERT_TRUE(scheduler.waitForPosted());
  }
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_TRUE(paths[0].endsWith("race_42_3_1.csv"));
  EXPECT_TRUE(paths[1].endsWith("race_42_3_2.csv"));
  QFile file(paths[0]);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(file.readAll()), record.toCsv());

  QString error;
  EXPECT_TRUE(
      RaceRecord::writeNewFile("/proc/no-such-place", record.fileStem(), "x", error).isEmpty());
  EXPECT_FALSE(error.isEmpty());
}

}  // namespace
