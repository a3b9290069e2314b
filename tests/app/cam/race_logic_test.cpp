#include <gtest/gtest.h>

#include "app/models/vos/user_vo.h"
#include "app/pages/parts/cam/race_clock.h"
#include "app/pages/parts/cam/rank_places.h"
#include "cam_fixture.h"

namespace {

using cam_testing::pilot;
using engine::Millis;

struct FormatCase {
  long long ms;
  const char* text;
};

// Catches a clock text with hours shown, fields not zero-padded, or no wrap after an hour.
TEST(RaceClockTest, FormatsMinutesSecondsMilliseconds) {
  const FormatCase cases[] = {
      {0, "00:00:000"},
      {7, "00:00:007"},
      {59'999, "00:59:999"},
      {61LL * 60'000 + 2'500, "01:02:500"},
      {60LL * 60'000, "00:00:000"},
  };
  for (const auto& c : cases) EXPECT_EQ(RaceClock::format(Millis(c.ms)), c.text) << c.ms;
}

// Catches a resume that restarts at zero, a pause that keeps counting, or a reset that keeps time.
TEST(RaceClockTest, PausesResumesAndResets) {
  RaceClock clock;
  clock.start(Millis(1000));
  EXPECT_EQ(clock.elapsed(Millis(1500)), Millis(500));
  clock.pause(Millis(1500));
  EXPECT_EQ(clock.elapsed(Millis(9000)), Millis(500));
  clock.start(Millis(9000));
  clock.start(Millis(9100));  // already running: no new start instant
  EXPECT_EQ(clock.elapsed(Millis(9200)), Millis(700));
  clock.reset();
  EXPECT_FALSE(clock.running());
  EXPECT_EQ(clock.elapsed(Millis(20000)), Millis(0));
}

struct RankCase {
  const char* name;
  std::vector<std::optional<double>> progress;  // none: no pilot in that lane
  std::vector<int> finished;                    // lanes in finish order
  std::vector<int> places;
};

// Catches a sort that is not stable, an absent pilot not placed last, and (the finish fault)
// finished pilots ordered by lane instead of by who finished first.
TEST(RankPlacesTest, PlacesByProgressThenFinishOrder) {
  const RankCase cases[] = {
      {"startOrder", {0.0, 0.0, 0.0}, {}, {1, 2, 3}},
      {"equalKeepsLanes", {1.3, 1.3, 0.2}, {}, {1, 2, 3}},
      {"overtake", {0.2, 1.1, 0.5}, {}, {3, 1, 2}},
      {"absentLast", {0.4, std::nullopt, 0.9}, {}, {2, 3, 1}},
      {"twoPilots", {0.1, 0.3}, {}, {2, 1}},
      {"firstFinisherFirst", {2.0, 2.0, 1.4}, {1, 0}, {2, 1, 3}},
      {"finishedAheadOfRacing", {2.0, 1.9, 0.0}, {0}, {1, 2, 3}},
  };
  for (const auto& c : cases) {
    std::vector<std::shared_ptr<UserVo>> pilots;
    for (std::size_t i = 0; i < c.progress.size(); ++i) {
      if (!c.progress[i]) {
        pilots.push_back(nullptr);
        continue;
      }
      pilots.push_back(pilot(QStringLiteral("P%1").arg(i), int(i)));
      pilots.back()->raceTime = *c.progress[i];
    }
    std::vector<const UserVo*> order;
    for (int lane : c.finished) order.push_back(pilots[std::size_t(lane)].get());
    EXPECT_EQ(rankPlaces(pilots, order), c.places) << c.name;
  }
}

}  // namespace
