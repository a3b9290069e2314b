#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/models/vos/user_vo.h"
#include "app/pages/parts/cam/lap_counted_event.h"
#include "app/pages/parts/cam/race_book.h"
#include "app/pages/parts/cam/race_rules.h"
#include "app/state/shared_values.h"
#include "cam_fixture.h"
#include "support/app_harness.h"

namespace race_rules_test {

using cam_testing::pilot;

QString readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A lap of `who` as a camera view announces it.
GatePassageEvent lapOf(std::shared_ptr<UserVo> who, int lap, double crossingSeconds) {
  GatePassageEvent event;
  event.user = std::move(who);
  event.passage.gate = "1";
  event.raceTime = engine::fromSeconds(crossingSeconds);
  event.outcome.kind = lap == 0 ? PassageOutcome::Kind::holeshot : PassageOutcome::Kind::lap;
  event.outcome.laps.push_back(
      LapRecord{lap, engine::fromSeconds(lap == 0 ? crossingSeconds : 15), *event.raceTime});
  return event;
}

// The race rules of one page (group 2 of competition 42) over a book writing into a fresh folder.
class RaceRulesTest : public ::testing::Test {
 protected:
  RaceRulesTest() {
    values().competitionId = 42;
    rules.setPilots({ace, bee});
  }
  SharedValues& values() { return h.context.values(); }
  QString journalText() {
    bool written = false;
    book.files().whenWritten([&] { written = true; });
    while (!written)
      if (!h.scheduler.waitForPosted()) return QStringLiteral("(writer stalled)");
    return readAll(QDir(dir.path()).filePath(book.record().journalName()));
  }
  void waitSaved() {
    while (!book.unsaved().empty()) ASSERT_TRUE(h.scheduler.waitForPosted());
  }
  QStringList csvs() const {
    return QDir(dir.path()).entryList({"*.csv"}, QDir::Files, QDir::Name);
  }

  testing_support::ContextHarness h;
  QTemporaryDir dir;
  engine::Scope scope{h.scheduler};
  RaceBook book{scope, h.context.values(), 2, dir.path()};
  int countdowns = 0;  // countdowns shown less countdowns removed
  bool countdown = false;
  RaceRules rules{h.context.values(), book, [this](bool shown) {
                    if (shown != countdown) countdowns += shown ? 1 : -1;
                    countdown = shown;
                  }};
  std::shared_ptr<UserVo> ace = pilot("Ace"), bee = pilot("Bee");
};

// Catches a STOP before START that journals or touches detection, a second START (a resume) that
// shows the countdown again or journals a second start, and a RESTART/FINISH that leaves the
// countdown or detection on.
TEST_F(RaceRulesTest, ControlsDriveCountdownDetectionAndJournal) {
  using C = ControlType;
  struct Case {
    std::vector<ControlType> controls;
    bool countdown, detection, started;
    QString journal;  // of the race now running
  };
  const std::vector<Case> cases = {
      {{C::stop}, false, true, false, ""},
      {{C::start}, true, true, true, "start\t3\n"},
      {{C::start, C::start}, true, true, true, "start\t3\n"},
      {{C::start, C::stop}, false, false, true, "start\t3\nstop\n"},
      {{C::start, C::stop, C::start}, false, false, true, "start\t3\nstop\n"},
      {{C::start, C::restart}, false, false, false, ""},
      {{C::start, C::finish}, false, false, false, ""},
      {{C::start, C::restart, C::start}, true, true, true, "start\t3\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.controls.size()) + " controls, ending " +
                 controlTypeToString(c.controls.back()).toStdString());
    rules.end();              // a fresh race
    values().isAruco = true;  // a STOP before START leaves detection as it found it
    for (ControlType type : c.controls) rules.onCamControl(type);
    EXPECT_EQ(countdown, c.countdown);
    EXPECT_EQ(values().isAruco, c.detection);
    EXPECT_EQ(rules.started(), c.started);
    EXPECT_EQ(journalText(), c.journal);
  }
}

// Catches another page's pilot recorded in this race, a lap lost when the page is left, and
// leaving a page that never started switching off detection it did not switch on.
TEST_F(RaceRulesTest, OnlyThisRacesPilotsAndLeavingSavesTheRace) {
  rules.onCamControl(ControlType::start);
  rules.onGatePassage(lapOf(pilot("Other"), 0, 1.0));
  rules.onGatePassage(lapOf(nullptr, 0, 1.0));
  rules.onGatePassage(lapOf(bee, 0, 1.5));
  rules.onGatePassage(lapOf(bee, 1, 16.5));
  ASSERT_EQ(book.record().laps().size(), 2u);
  EXPECT_EQ(book.record().laps()[1].pilot, "Bee");
  EXPECT_EQ(journalText().count("passage\t"), 2);

  rules.end();
  EXPECT_FALSE(values().isAruco);
  EXPECT_FALSE(countdown);
  EXPECT_EQ(countdowns, 0);
  waitSaved();
  ASSERT_EQ(csvs().size(), 1);
  EXPECT_TRUE(readAll(QDir(dir.path()).filePath(csvs()[0])).contains(",Bee,1,15.000,16.500,"));
  EXPECT_EQ(book.lastRecordPath(), QDir(dir.path()).filePath(csvs()[0]));

  values().isAruco = true;  // another page's race
  rules.end();
  EXPECT_TRUE(values().isAruco);
}

// Catches a race closed while the previous race's CSV is being written that is saved twice,
// written over the earlier one, or never saved.
TEST_F(RaceRulesTest, ARaceClosedDuringASaveIsSavedOnceAfterIt) {
  rules.onCamControl(ControlType::start);
  rules.onGatePassage(lapOf(ace, 0, 1.0));
  rules.onCamControl(ControlType::restart);  // the first save round starts
  rules.onCamControl(ControlType::start);
  rules.onGatePassage(lapOf(bee, 0, 2.0));
  rules.onCamControl(ControlType::restart);  // while the first is written
  EXPECT_EQ(book.unsaved().size(), 2u);
  waitSaved();
  const QStringList files = csvs();
  ASSERT_EQ(files.size(), 2) << files.join(", ").toStdString();
  const QString first = readAll(QDir(dir.path()).filePath(files[0]));
  const QString second = readAll(QDir(dir.path()).filePath(files[1]));
  EXPECT_TRUE(first.contains(",Ace,0,") != second.contains(",Ace,0,"));
  EXPECT_TRUE(first.contains(",Bee,0,") != second.contains(",Bee,0,"));
  EXPECT_TRUE(book.lastSaveError().isEmpty());
  EXPECT_TRUE(QDir(dir.path()).entryList({"*.journal"}).isEmpty());
}

}  // namespace race_rules_test
