#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <opencv2/aruco.hpp>
#include <opencv2/imgproc.hpp>
#include <set>
#include <vector>

#include "camhive/plugin/virtual/flight_plan.h"
#include "camhive/plugin/virtual/marker_atlas.h"
#include "camhive/plugin/virtual/scene_renderer.h"

namespace camhive {
namespace {

constexpr int kLegs = 60;

SyntheticOptions with(const std::function<void(SyntheticOptions&)>& set) {
  SyntheticOptions options;
  options.seed = 11;
  set(options);
  return options;
}

// Renders frames of one flight and reports what they show.
class Flight {
 public:
  explicit Flight(const SyntheticOptions& options)
      : plan(options.seed, options),
        renderer_(options.seed, std::make_shared<const MarkerAtlas>(options.gates), options) {}

  const MarkerTruth& render(std::int64_t frame) {
    const BgraImage image = renderer_.render(plan.view(frame), frame, 640, 480);
    picture_ = cv::Mat(image.height, image.width, CV_8UC4, const_cast<std::uint8_t*>(image.data),
                       std::size_t(image.stride));
    return renderer_.truth();
  }
  // The ids the library's own detector reads in the last rendered picture.
  std::set<int> ids() const {
    cv::Mat gray;
    cv::cvtColor(picture_, gray, cv::COLOR_BGRA2GRAY);
    std::vector<int> ids;
    std::vector<std::vector<cv::Point2f>> corners;
    cv::aruco::detectMarkers(gray, cv::aruco::getPredefinedDictionary(cv::aruco::DICT_4X4_100),
                             corners, ids);
    return {ids.begin(), ids.end()};
  }
  // Mean deviation of the grey levels: static is all grain.
  double grain() const {
    cv::Mat gray;
    cv::cvtColor(picture_, gray, cv::COLOR_BGRA2GRAY);
    cv::Scalar mean, deviation;
    cv::meanStdDev(gray, mean, deviation);
    return deviation[0];
  }

  FlightPlan plan;

 private:
  SceneRenderer renderer_;
  cv::Mat picture_;
};

// Catches ground truth that disagrees with the pictures: in every kind of leg the marker's side
// (∝ 1/distance) extrapolated to zero size lands on the leg's crossing frame, and the crossings
// the plan lists are in order.
TEST(HardFlights, CrossingsAreWhereTheMarkerWouldReachTheCamera) {
  const SyntheticOptions options = with([](SyntheticOptions& o) {
    o.nextGateInViewChance = 0.3;
    o.quickStartFinishChance = 0.5;
    o.circleBackChance = 0.5;
  });
  Flight flight(options);
  std::set<double> starts;
  const std::vector<FlightLeg> legs = flight.plan.crossedBefore(30 * 600);
  ASSERT_GT(legs.size(), 100u);
  for (std::size_t i = 0; i < legs.size(); ++i) {
    const FlightLeg& leg = legs[i];
    starts.insert(leg.startDistance);
    if (i > 0) {
      ASSERT_GT(FlightPlan::crossingFrame(leg), FlightPlan::crossingFrame(legs[i - 1]));
    }
    if (i > 40) continue;  // rendering every leg would only repeat the check
    // 1/side at two frames of the approach (the marker in the picture), extended to zero.
    const std::int64_t a = leg.startFrame + leg.approachFrames / 4,
                       b = leg.startFrame + leg.approachFrames / 2;
    const double ya = 1 / flight.render(a).sidePixels, yb = 1 / flight.render(b).sidePixels;
    ASSERT_GT(ya, yb) << "leg " << i;
    EXPECT_NEAR(double(b) + double(b - a) * yb / (ya - yb), FlightPlan::crossingFrame(leg), 1e-3)
        << "leg " << i;
  }
  EXPECT_GT(starts.size(), 3u);  // standard legs and nearer starts were both flown
}

// Catches laps in the truth that a pilot did not fly, or flown ones missing: the holeshot and
// every later start/finish crossing end a lap, numbered in order; a circled-back pass of gate
// "1" a second or two later ends none; a crash after the last gate of a lap ends the flight
// without that lap, and nothing is in view after it.
TEST(HardFlights, TruthCountsOnlyFlownLaps) {
  struct Case {
    const char* name;
    double circleBack;
    int crashInLap;
    int laps;  // laps completed (-1: the flight goes on)
  };
  const Case cases[] = {{"plain", 0, 0, -1},
                        {"circle back", 1, 0, -1},
                        {"crash in lap 3", 0.5, 3, 2},
                        {"crash in lap 1", 0, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SyntheticOptions options = with([&](SyntheticOptions& o) {
      o.circleBackChance = c.circleBack;
      o.crashInLap = c.crashInLap;
    });
    Flight flight(options);
    const std::vector<FlightLeg> legs = flight.plan.crossedBefore(30 * 3600);
    int lapsEnded = -1, gate = -1;
    for (std::size_t i = 0; i < legs.size(); ++i) {
      const FlightLeg& leg = legs[i];
      if (leg.repeat) {
        ASSERT_GT(i, 0u);
        const FlightLeg& before = legs[i - 1];
        EXPECT_TRUE(before.lapLine && before.circleBack);
        EXPECT_EQ(leg.gateIndex, 0);
        EXPECT_FALSE(leg.lapLine);
        const double seconds =
            (FlightPlan::crossingFrame(leg) - FlightPlan::crossingFrame(before)) / 30;
        EXPECT_GE(seconds, 0.9);
        EXPECT_LE(seconds, 2.1);
        continue;
      }
      EXPECT_EQ(leg.gateIndex, (gate + 1) % 6) << "leg " << i;
      gate = leg.gateIndex;
      EXPECT_EQ(leg.lapLine, gate == 0);
      if (leg.lapLine) {
        EXPECT_EQ(leg.lap, ++lapsEnded);
      }
    }
    const FlightLeg last = flight.plan.leg(int(legs.size()));
    if (c.laps < 0) {
      EXPECT_GT(lapsEnded, 100);
      EXPECT_FALSE(last.crashed);
      if (c.circleBack == 1) {
        EXPECT_TRUE(legs[1].repeat);
      }
      continue;
    }
    EXPECT_EQ(lapsEnded, c.laps);
    EXPECT_EQ(gate, 5);  // the last gate of the lap was flown
    ASSERT_TRUE(last.crashed);
    for (std::int64_t f = last.startFrame; f < last.startFrame + 300; f += 30)
      EXPECT_EQ(flight.render(f).markerId, -1);
  }
}

// Catches hard cases that do not show as named: a static burst of 100–400 ms that hides the
// marker within its approach; the next gate's smaller marker readable through the current gate,
// which the camera then flies at straight on; gate "1" first in view within 300 ms of the last
// gate; a start/finish marker lost for a whole approach that still ends a lap.
TEST(HardFlights, HardCasesShowAsNamed) {
  {
    SCOPED_TRACE("static burst");
    Flight flight(with([](SyntheticOptions& o) { o.staticBurstChance = 1; }));
    for (int i = 0; i < 6; ++i) {
      const FlightLeg leg = flight.plan.leg(i);
      EXPECT_GE(leg.burstFrames, 3);
      EXPECT_LE(leg.burstFrames, 12);
      EXPECT_GE(leg.burstStart, 0);
      EXPECT_LE(leg.burstStart + leg.burstFrames, leg.approachFrames);
      const std::int64_t in = leg.startFrame + leg.burstStart + leg.burstFrames / 2;
      EXPECT_EQ(flight.render(in).markerId, -1);
      EXPECT_GT(flight.grain(), 50);
      EXPECT_NE(flight.render(leg.startFrame + leg.burstStart + leg.burstFrames).markerId, -1);
    }
  }
  {
    SCOPED_TRACE("next gate in view");
    const SyntheticOptions options = with([](SyntheticOptions& o) { o.nextGateInViewChance = 1; });
    Flight flight(options);
    for (int i = 0; i < 6; ++i) {
      const FlightLeg leg = flight.plan.leg(i), next = flight.plan.leg(i + 1);
      ASSERT_GE(leg.nextGap, 4);
      ASSERT_LE(leg.nextGap, 8);
      EXPECT_EQ(leg.turnFrames, 0);
      EXPECT_NEAR(next.startDistance, FlightPlan::passDistance + leg.nextGap, 1e-9);
      // Both markers read at once somewhere in the approach's last half.
      bool both = false;
      for (int t = leg.approachFrames / 2; t < leg.approachFrames && !both; t += 2) {
        flight.render(leg.startFrame + t);
        both = flight.ids() == std::set<int>{options.gates[std::size_t(leg.gateIndex)].markerId,
                                             options.gates[std::size_t(next.gateIndex)].markerId};
      }
      EXPECT_TRUE(both) << "leg " << i;
    }
  }
  {
    SCOPED_TRACE("quick start/finish");
    const SyntheticOptions options =
        with([](SyntheticOptions& o) { o.quickStartFinishChance = 1; });
    Flight flight(options);
    const int lastId = options.gates[5].markerId, finishId = options.gates[0].markerId;
    for (int lap = 1; lap <= 3; ++lap) {
      const FlightLeg last = flight.plan.leg(6 * lap - 1), finish = flight.plan.leg(6 * lap);
      ASSERT_EQ(finish.gateIndex, 0);
      ASSERT_TRUE(finish.lapLine);
      EXPECT_LT(FlightPlan::crossingFrame(finish) - FlightPlan::crossingFrame(last), 30);
      std::int64_t lastSeen = -1, firstSeen = -1;
      for (std::int64_t f = last.startFrame + last.approachFrames / 2; f < finish.endFrame(); ++f) {
        flight.render(f);
        const std::set<int> ids = flight.ids();
        if (ids.count(lastId)) lastSeen = f;
        if (ids.count(finishId) && firstSeen < 0) firstSeen = f;
      }
      ASSERT_GE(firstSeen, 0);
      ASSERT_GE(lastSeen, 0);
      EXPECT_LE(double(firstSeen - lastSeen) / 30, 0.3);
    }
  }
  {
    SCOPED_TRACE("missed start/finish");
    Flight flight(with([](SyntheticOptions& o) { o.missedStartFinishChance = 1; }));
    EXPECT_FALSE(flight.plan.leg(0).noSignal);  // the holeshot is read
    for (int lap = 1; lap <= 3; ++lap) {
      const FlightLeg finish = flight.plan.leg(6 * lap);
      EXPECT_TRUE(finish.lapLine && finish.noSignal);
      EXPECT_EQ(flight.render(finish.startFrame + finish.approachFrames - 5).markerId, -1);
      EXPECT_FALSE(flight.plan.leg(6 * lap + 1).noSignal);
    }
  }
}

// Catches a track that changes under the pilots: where a gate stands straight behind the one
// before (the start/finish behind the last gate among them) is the track's, the same every lap
// and for every camera of the run, while other runs build other tracks.
TEST(HardFlights, GatesStandWhereTheTrackPutsThem) {
  std::set<std::vector<double>> tracks;
  for (std::uint64_t seed = 1; seed <= 12; ++seed) {
    SyntheticOptions options = with([&](SyntheticOptions& o) {
      o.seed = seed;
      o.nextGateInViewChance = 0.5;
      o.quickStartFinishChance = 0.5;
    });
    std::vector<double> track;
    for (std::uint64_t camera = 0; camera < 3; ++camera) {
      const FlightPlan plan(seed * 1000 + camera, options);
      for (int i = 0; i < kLegs; ++i) {
        const FlightLeg leg = plan.leg(i);
        if (i < 6 && camera == 0) track.push_back(leg.nextGap);
        EXPECT_EQ(leg.nextGap, track[std::size_t(leg.gateIndex)])
            << "seed " << seed << " camera " << camera << " leg " << i;
      }
    }
    tracks.insert(track);
  }
  EXPECT_GT(tracks.size(), 6u);
}

// Catches hard cases that change the flights of everyone else: without them every leg is a
// standard one, and with them the legs keep their own draws (place, roll, pace).
TEST(HardFlights, OffByDefaultAndDrawnApart) {
  const FlightPlan plain(11, with([](SyntheticOptions&) {}));
  const FlightPlan bursts(11, with([](SyntheticOptions& o) { o.staticBurstChance = 1; }));
  for (int i = 0; i < kLegs; ++i) {
    const FlightLeg a = plain.leg(i), b = bursts.leg(i);
    EXPECT_EQ(a.gateIndex, i % 6);
    EXPECT_EQ(a.startDistance, FlightPlan::startDistance);
    EXPECT_EQ(a.burstFrames + a.nextGap + a.nextStart, 0);
    EXPECT_FALSE(a.circleBack || a.repeat || a.crashed);
    EXPECT_EQ(a.lapLine, i % 6 == 0);
    EXPECT_EQ(a.startFrame, b.startFrame);
    EXPECT_EQ(a.approachFrames, b.approachFrames);
    EXPECT_EQ(a.gateX, b.gateX);
    EXPECT_EQ(a.rollDeg, b.rollDeg);
  }
}

}  // namespace
}  // namespace camhive
