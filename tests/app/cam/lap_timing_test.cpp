#include <gtest/gtest.h>

#include <cmath>

#include "app/pages/parts/cam/gate_passages.h"
#include "app/pages/parts/cam/lap_counter.h"
#include "app/pages/parts/cam/race_clock.h"

namespace {

using engine::SteadyTime;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;

constexpr double kFps = 30;
const SteadyTime kOrigin = std::chrono::hours(1);

SteadyTime at(double seconds) {
  return kOrigin + engine::fromSeconds(seconds);
}
double ms(nanoseconds t) {
  return double(t.count()) / 1e6;
}

// A gate approach as the synthetic flights fly it: the distance falls linearly from 14 m to
// 0.4 m over `frames` frames, the marker's side is 400 px·m / distance (rounded to whole pixels
// when `rounded`); the camera crosses the gate plane (distance 0) at `truth`.
// `shortfall`: pixels by which every side reads short (corners found inside the outline).
// `cutFrom`: from this frame on the marker runs off the picture and reads 5 % smaller each frame
// than the frame before it (0: it stays in the picture). `nearest`: metres from the gate at which
// the marker leaves the picture (no sightings nearer).
struct Approach {
  double startSeconds;
  int frames;
  double sideAtOneMetre = 400;
  bool rounded = true;
  double shortfall = 0;
  int cutFrom = 0;
  double nearest = 0;
  double distance(int i) const { return 14.0 + (0.4 - 14.0) * double(i) / frames; }
  double frameTime(int i) const { return startSeconds + i / kFps; }
  double truth() const { return startSeconds + (14.0 / 13.6) * frames / kFps; }
  double side(int i) const {
    if (cutFrom > 0 && i >= cutFrom) return side(i - 1) * 0.95;
    const double s = sideAtOneMetre / distance(i) - shortfall;
    return rounded ? std::round(s) : s;
  }
};

// Feeds an approach of gate `gate` (plus empty frames until `until`) and returns the passages.
std::vector<GatePassage> fly(GatePassages& passages, const Approach& a, const QString& gate,
                             double until) {
  std::vector<GatePassage> out;
  int i = 0;
  for (double t = a.startSeconds; t < until; t += 1 / kFps, ++i) {
    std::vector<GateSighting> seen;
    // The marker is readable from 12 m on (smaller is unreadable).
    if (i < a.frames && a.distance(i) < 12 && a.distance(i) >= a.nearest)
      seen.push_back({gate, 67, a.side(i)});
    for (auto& p : passages.onFrame(at(t), seen)) out.push_back(p);
  }
  return out;
}

struct CrossingCase {
  const char* name;
  Approach approach;
  double maxErrorMs;
};

// Catches a crossing taken at the last sighting or at the end of the gap instead of where the
// marker's growth puts it: between frames, within a fraction of a frame of the truth; a fit
// thrown early by sides that read short, or late by a marker shrinking as it runs off the
// picture.
TEST(GatePassagesTest, CrossingComesFromTheMarkersGrowth) {
  const CrossingCase cases[] = {
      {"fast exact", {10.0, 20, 400, false}, 1},
      {"slow exact", {10.013, 60, 400, false}, 1},
      {"fast whole pixels", {10.021, 20}, 8},
      {"medium whole pixels", {10.007, 36}, 8},
      {"small board whole pixels", {10.002, 45, 150}, 8},
      // The marker leaves the picture 2.5 m out, at about 60 px, as on the synthetic flights.
      {"sides read short", {10.011, 66, 150, false, 0.75, 0, 2.5}, 1},
      {"sides read short, whole pixels", {10.004, 66, 150, true, 0.75, 0, 2.5}, 8},
      {"running off the picture", {10.017, 66, 150, false, 0.75, 50, 2.5}, 4},
  };
  for (const auto& c : cases) {
    GatePassages passages;
    const auto out = fly(passages, c.approach, "1", c.approach.startSeconds + 4);
    ASSERT_EQ(out.size(), 1u) << c.name;
    EXPECT_TRUE(out[0].extrapolated) << c.name;
    const double error = ms(out[0].crossing - at(c.approach.truth()));
    EXPECT_LE(std::abs(error), c.maxErrorMs) << c.name << ": " << error << " ms";
    EXPECT_GE(out[0].crossing, out[0].lastSeen) << c.name;
  }
}

// Catches a crossing outside [last sighting, last sighting + maxLead] when the marker barely
// grows: the fit then puts the crossing days or years ahead, past what a nanosecond count holds,
// and converting that unclamped made a time far before the sightings.
TEST(GatePassagesTest, CrossingOfABarelyGrowingMarkerStopsAtTheLeadLimit) {
  const SteadyTime lead = milliseconds(1500);
  const struct {
    const char* name;
    double growth;  // pixels the side grows between the two sightings
  } cases[] = {{"hours ahead", 1e-4}, {"beyond a nanosecond count", 1e-12}};
  for (const auto& c : cases) {
    const std::vector<GatePassages::Sample> samples = {{at(0), 100.0},
                                                       {at(1 / kFps), 100.0 + c.growth}};
    const auto [crossing, extrapolated] = GatePassages::estimateCrossing(samples, lead);
    EXPECT_TRUE(extrapolated) << c.name;
    EXPECT_EQ(crossing, samples.back().time + lead) << c.name;
  }
}

// Catches one passage split by frames the detector missed, and two passages merged although the
// marker was gone for longer than the gap allowance.
TEST(GatePassagesTest, GapsWithinTheAllowanceAreOnePassage) {
  GatePassages passages;  // 200 ms allowance
  std::vector<GatePassage> out;
  auto frame = [&](double t, bool seen) {
    std::vector<GateSighting> s;
    if (seen) s.push_back({"2", 21, 0});  // no size: the crossing is the last sighting
    for (auto& p : passages.onFrame(at(t), s)) out.push_back(p);
  };
  // Seen, 150 ms unread, seen again: one passage.
  for (int i = 0; i < 5; ++i) frame(i / kFps, true);
  for (int i = 5; i < 10; ++i) frame(i / kFps, false);
  for (int i = 10; i < 14; ++i) frame(i / kFps, true);
  for (int i = 14; i < 30; ++i) frame(i / kFps, false);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].sightings, 9);
  EXPECT_EQ(out[0].crossing, at(13 / kFps)) << "timed at the last sighting, not the gap's end";
  // 300 ms later the same gate again: a second passage.
  for (int i = 30; i < 34; ++i) frame(i / kFps, true);
  for (int i = 34; i < 50; ++i) frame(i / kFps, false);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[1].firstSeen, at(30 / kFps));
}

// Catches one passage reported twice: frames captured within its gap that come in after a flush
// ended it (the detector ran behind) belong to it, and only a sighting after the gap begins a new
// passage.
TEST(GatePassagesTest, AFrameComingInAfterAFlushEndsNoSecondPassage) {
  GatePassages passages;
  const Approach a{5.0, 60};
  std::vector<GatePassage> out;
  int i = 0;
  for (; i < 20; ++i)
    for (auto& p : passages.onFrame(at(a.frameTime(i)), {{"1", 67, a.side(i)}})) out.push_back(p);
  // The flush runs ahead of frames still on their way: past the crossing the first frames
  // point at, and its gap.
  for (auto& p : passages.flush(at(a.truth() + 0.5))) out.push_back(p);
  ASSERT_EQ(out.size(), 1u);
  for (; i < a.frames; ++i)
    for (auto& p : passages.onFrame(at(a.frameTime(i)), {{"1", 67, a.side(i)}})) out.push_back(p);
  for (double t = a.frameTime(i); t < a.frameTime(i) + 1; t += 1 / kFps)
    for (auto& p : passages.onFrame(at(t), {})) out.push_back(p);
  EXPECT_EQ(out.size(), 1u) << "the rest of the approach is the same passage";
  // Seen again after more than the gap: a passage of its own.
  const double again = a.frameTime(i) + 1.5;
  for (int j = 0; j < 5; ++j)
    for (auto& p : passages.onFrame(at(again + j / kFps), {{"1", 67, 0}})) out.push_back(p);
  for (auto& p : passages.flush(at(again + 2))) out.push_back(p);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[1].firstSeen, at(again));
}

// Catches a passage split when a loaded machine reads only every fifth frame: the allowance
// grows with the interval between the frames read.
TEST(GatePassagesTest, FramesReadFarApartStillMakeOnePassage) {
  GatePassages passages;
  std::vector<GatePassage> out;
  int seen = 0;
  for (int i = 0; i < 40; ++i) {
    const double t = i * 0.15;  // about 7 frames a second
    std::vector<GateSighting> s;
    // The marker is read in frames 5..20 except 10 and 11 (300 ms without it).
    if (i >= 5 && i <= 20 && i != 10 && i != 11) {
      s.push_back({"1", 67, 0});
      ++seen;
    }
    for (auto& p : passages.onFrame(at(t), s)) out.push_back(p);
  }
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].sightings, seen);
  EXPECT_GE(passages.gapAllowance(), milliseconds(450));
}

// Catches a passage split by a burst of static while the marker is still far away (its growth
// says the camera is not there yet), and a second gate in view that is lost or merged.
TEST(GatePassagesTest, StaticBurstsAndTwoGatesInView) {
  GatePassages passages;
  const Approach gate1{20.0, 45};
  const Approach gate2{20.9, 45};  // seen through gate 1, 0.9 s behind it
  std::vector<GatePassage> out;
  int i = 0;
  for (double t = 20.0; t < 24; t += 1 / kFps, ++i) {
    std::vector<GateSighting> seen;
    const bool burst = i >= 12 && i < 24;  // 400 ms of static, marker at ~10 m
    if (!burst && i < gate1.frames && gate1.distance(i) < 12)
      seen.push_back({"1", 67, gate1.side(i)});
    const int j = i - 27;
    if (!burst && j >= 0 && j < gate2.frames && gate2.distance(j) < 12)
      seen.push_back({"2", 21, gate2.side(j)});
    for (auto& p : passages.onFrame(at(t), seen)) out.push_back(p);
  }
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].gate, "1");
  EXPECT_EQ(out[1].gate, "2");
  EXPECT_LE(std::abs(ms(out[0].crossing - at(gate1.truth()))), 8);
  EXPECT_LE(std::abs(ms(out[1].crossing - at(gate2.truth()))), 8);
}

// Catches a passage that never ends when the camera stops delivering, or ends at the flush time.
TEST(GatePassagesTest, FlushEndsAPassageWhenFramesStop) {
  GatePassages passages;
  const Approach a{5.0, 30};
  for (int i = 0; i < a.frames; ++i)
    if (a.distance(i) < 12) {
      EXPECT_TRUE(passages.onFrame(at(a.frameTime(i)), {{"3", 20, a.side(i)}}).empty());
    }
  EXPECT_TRUE(passages.flush(at(a.truth() + 0.1)).empty()) << "still within the gap";
  const auto out = passages.flush(at(a.truth() + 5));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_LE(std::abs(ms(out[0].crossing - at(a.truth()))), 8);
  EXPECT_FALSE(passages.hasOpen());
}

using Kind = PassageOutcome::Kind;

struct Step {
  const char* gate;
  double at;
  Kind kind;
};

struct LapScript {
  const char* name;
  int lapTarget;
  std::vector<Step> steps;
  // Laps recorded, as (lap, crossing seconds, flag).
  std::vector<std::tuple<int, double, LapFlag>> laps;
  int counted;
};

// Catches laps counted away from the start/finish gate, counted twice, counted for an unflown
// lap, a short passage counted, a missed start/finish marker losing the lap or merging two laps
// into one, a pilot already on the course at the start given a partial lap 1, a missed holeshot
// placed at the start, an unread holeshot hidden behind a circle-back, and passages after the
// finish counted.
TEST(LapCounterTest, CountsOnlyAtTheStartFinishLine) {
  const std::vector<Step> gates = {{"2", 3.5, Kind::gate},
                                   {"3", 6, Kind::gate},
                                   {"4", 8.5, Kind::gate},
                                   {"5", 11, Kind::gate},
                                   {"6", 13.5, Kind::gate}};
  auto with = [](std::vector<Step> a, const std::vector<Step>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  auto shifted = [&](double by) {
    std::vector<Step> s = gates;
    for (auto& step : s) step.at += by;
    return s;
  };
  const LapScript scripts[] = {
      {"two laps",
       3,
       with(with(with({{"1", 1, Kind::holeshot}}, gates), {{"1", 16, Kind::lap}}),
            with(shifted(15), {{"1", 31.5, Kind::lap}})),
       {{0, 1, LapFlag::none}, {1, 16, LapFlag::none}, {2, 31.5, LapFlag::none}},
       2},
      {"crash after the last gate",
       3,
       with({{"1", 1, Kind::holeshot}}, gates),
       {{0, 1, LapFlag::none}},
       0},
      {"circling back through gate 1",
       3,
       with(with({{"1", 1, Kind::holeshot}}, gates),
            {{"1", 16, Kind::lap}, {"1", 18.2, Kind::shortLap}, {"2", 19, Kind::gate}}),
       {{0, 1, LapFlag::none}, {1, 16, LapFlag::none}, {2, 18.2, LapFlag::shortLap}},
       1},
      {"circling back through the line right after the holeshot",
       3,
       // The pass 1.8 s after the holeshot is short; lap 1 runs from the holeshot.
       with(with({{"1", 2.2, Kind::holeshot}, {"1", 4, Kind::shortLap}}, shifted(1.5)),
            {{"1", 17, Kind::lap}}),
       {{0, 2.2, LapFlag::none}, {1, 4, LapFlag::shortLap}, {1, 17, LapFlag::none}},
       1},
      {"start/finish marker missed",
       3,
       with(with(with({{"1", 1, Kind::holeshot}}, gates), {{"1", 16, Kind::lap}}),
            with(shifted(15), {{"2", 33.5, Kind::gate}})),
       // Sector to gate 2 is 2.5 s: the missed crossing is placed at 31.0.
       {{0, 1, LapFlag::none}, {1, 16, LapFlag::none}, {2, 31, LapFlag::estimated}},
       2},
      {"start/finish and gate 6 missed, then a circle-back before gate 2",
       3,
       with(with(with({{"1", 1, Kind::holeshot}}, gates), {{"1", 16, Kind::lap}}),
            {{"2", 18.5, Kind::gate},
             {"3", 21, Kind::gate},
             {"4", 23.5, Kind::gate},
             {"5", 26, Kind::gate},
             {"2", 36.5, Kind::gate}}),
       // Placed by the pilot's time from gate 5 to the line (5 s in lap 1), not by the 5.5 s it
       // took this time from the line to gate 2.
       {{0, 1, LapFlag::none}, {1, 16, LapFlag::none}, {2, 31, LapFlag::estimated}},
       2},
      {"start/finish and the gates around it missed",
       3,
       with(with(with({{"1", 1, Kind::holeshot}}, gates), {{"1", 16, Kind::lap}}),
            {{"2", 18.5, Kind::gate},
             {"3", 21, Kind::gate},
             {"4", 23.5, Kind::gate},
             // 5, 6, the line, 2 and 3 unread; gate 4 again 23 s into a lap usually flown in 15
             {"4", 39, Kind::gate},
             {"5", 41.5, Kind::gate},
             {"6", 44, Kind::gate},
             {"1", 46.5, Kind::finished}}),
       // Placed by the pilot's time from gate 4 to the line (7.5 s in lap 1).
       {{0, 1, LapFlag::none},
        {1, 16, LapFlag::none},
        {2, 31, LapFlag::estimated},
        {3, 46.5, LapFlag::none}},
       3},
      {"finish at the target, then nothing",
       1,
       with(
           with({{"1", 1, Kind::holeshot}}, gates),
           {{"1", 16, Kind::finished}, {"2", 18, Kind::afterFinish}, {"1", 31, Kind::afterFinish}}),
       {{0, 1, LapFlag::none}, {1, 16, LapFlag::none}},
       1},
      {"holeshot missed",
       3,
       with(gates, {{"1", 16, Kind::lap}}),
       // Gate 2 stepped back by the lap's mean sector (12.5 s over 5 sectors), not the start.
       {{0, 1, LapFlag::estimated}, {1, 16, LapFlag::none}},
       1},
      {"on the course when the race started",
       3,
       // Past gate 3 at the start: the first line read is the holeshot, lap 1 a whole lap.
       with(with({{"4", 1, Kind::gate}, {"5", 3.5, Kind::gate}, {"6", 6, Kind::gate}},
                 {{"1", 8.5, Kind::holeshot}}),
            with(shifted(7.5), {{"1", 23.5, Kind::lap}})),
       {{0, 8.5, LapFlag::none}, {1, 23.5, LapFlag::none}},
       1},
      {"just past gate 2 when the race started",
       3,
       with(std::vector<Step>{{"3", 0.5, Kind::gate},
                              {"4", 3, Kind::gate},
                              {"5", 5.5, Kind::gate},
                              {"6", 8, Kind::gate},
                              {"1", 10.5, Kind::holeshot}},
            with(shifted(9.5), {{"1", 25.5, Kind::lap}})),
       {{0, 10.5, LapFlag::none}, {1, 25.5, LapFlag::none}},
       1},
      {"holeshot unread, then a circle-back through the line read",
       3,
       // The line crossed unread at 1, the pilot came round through it at 3.5: lap 1 (from 3.5,
       // later after the start than 1.25 mean sectors of 2.5 s) may lack the loop, so it is
       // flagged; a later lap is not.
       with(with(with({{"1", 3.5, Kind::holeshot}}, shifted(2.5)), {{"1", 18.5, Kind::lap}}),
            with(shifted(17.5), {{"1", 33.5, Kind::lap}})),
       {{0, 3.5, LapFlag::none}, {1, 18.5, LapFlag::lateHoleshot}, {2, 33.5, LapFlag::none}},
       2},
      {"a lap twice as long: line and the gates around it unread, one gate passed twice",
       4,
       with(with(with({{"1", 1, Kind::holeshot}}, gates), {{"1", 16, Kind::lap}}),
            {{"2", 18.5, Kind::gate},
             {"3", 21, Kind::gate},
             {"4", 23.5, Kind::gate},
             // 5, 6, the line and 2 unread; gate 3 again 20 s into a lap usually flown in 15,
             // then 4 unread again: no gate shows the new lap before the line does
             {"3", 36, Kind::gate},
             {"5", 41, Kind::gate},
             {"6", 43.5, Kind::gate},
             {"1", 46, Kind::lap}}),
       // Split where the pilot's time from gate 4 to the line (7.5 s in lap 1) puts the line.
       {{0, 1, LapFlag::none},
        {1, 16, LapFlag::none},
        {2, 31, LapFlag::estimated},
        {3, 46, LapFlag::none}},
       3},
      {"start/finish and the last gates missed, a gate of the lap seen again",
       3,
       with(with(with({{"1", 1, Kind::holeshot}}, gates), {{"1", 16, Kind::lap}}),
            {{"2", 18.5, Kind::gate},
             {"3", 21, Kind::gate},
             {"4", 23.5, Kind::gate},
             // 5, 6 and the line unread; gate 2 again after 3 and 4, 17.5 s into a lap usually
             // flown in 15: the pilot went round
             {"2", 33.5, Kind::gate},
             {"3", 36, Kind::gate}}),
       // Placed by the pilot's time from gate 4 to the line (7.5 s in lap 1, flown at the same
       // pace this lap).
       {{0, 1, LapFlag::none}, {1, 16, LapFlag::none}, {2, 31, LapFlag::estimated}},
       2},
      {"a gate seen again early in a later lap is no new lap",
       3,
       with(with(with({{"1", 1, Kind::holeshot}}, gates), {{"1", 16, Kind::lap}}),
            {{"2", 18.5, Kind::gate},
             {"3", 21, Kind::gate},
             {"4", 23.5, Kind::gate},
             {"2", 24.5, Kind::gate},  // across the track, 8.5 s into the lap
             {"5", 26, Kind::gate},
             {"6", 28.5, Kind::gate},
             {"1", 31, Kind::lap}}),
       {{0, 1, LapFlag::none}, {1, 16, LapFlag::none}, {2, 31, LapFlag::none}},
       2},
      {"gates seen across the track early in a lap make up no lap at the minimum lap time",
       3,
       with(with(with({{"1", 1, Kind::holeshot}}, gates), {{"1", 16, Kind::lap}}),
            {{"2", 17, Kind::gate},
             {"6", 18, Kind::gate},
             // Back at gate 2 after gate 6, but the pilot's times put the line at 20: under the
             // 5 s minimum after the lap began, so no line was crossed there.
             {"2", 21.5, Kind::gate},
             {"3", 24, Kind::gate},
             {"4", 26.5, Kind::gate},
             {"5", 29, Kind::gate},
             {"6", 31.5, Kind::gate},
             {"1", 34, Kind::lap}}),
       {{0, 1, LapFlag::none}, {1, 16, LapFlag::none}, {2, 34, LapFlag::none}},
       2},
      {"start/finish unread, then a circle-back through it read",
       3,
       with(with(with({{"1", 1, Kind::holeshot}}, gates), {{"1", 16, Kind::lap}}),
            // The line crossed unread at 31; the pass read at 32.5 came 4 s after gate 6, where
            // the pilot takes 2.5 s.
            with(shifted(15), {{"1", 32.5, Kind::lap}, {"2", 34.5, Kind::gate}})),
       {{0, 1, LapFlag::none},
        {1, 16, LapFlag::none},
        {2, 31, LapFlag::estimated},
        {3, 32.5, LapFlag::shortLap}},
       2},
      {"the finishing lap ends at the line read, however late after the last gate",
       2,
       with(with(with({{"1", 1, Kind::holeshot}}, gates), {{"1", 16, Kind::lap}}),
            // A crash after gate 6 (at 28.5) and the line crossed 6 s later: the pilot finishes
            // where the line was read, not where his times would have put it.
            with(shifted(15), {{"1", 34.5, Kind::finished}})),
       {{0, 1, LapFlag::none}, {1, 16, LapFlag::none}, {2, 34.5, LapFlag::none}},
       2},
      {"start/finish read late after the last gate, within what a sector varies",
       3,
       with(with(with({{"1", 1, Kind::holeshot}}, gates), {{"1", 16, Kind::lap}}),
            with(shifted(15), {{"1", 31.7, Kind::lap}})),
       {{0, 1, LapFlag::none}, {1, 16, LapFlag::none}, {2, 31.7, LapFlag::none}},
       2},
      {"a gate seen again mid-lap is no new lap",
       3,
       {{"1", 1, Kind::holeshot},
        {"2", 3.5, Kind::gate},
        {"3", 6, Kind::gate},
        {"4", 8.5, Kind::gate},
        {"2", 9.5, Kind::gate},  // across the track
        {"5", 11, Kind::gate}},
       {{0, 1, LapFlag::none}},
       0},
      {"start/finish passages reported out of crossing order",
       3,
       // The holeshot's crossing was extrapolated ahead of the frames; a piece of the same passage
       // reported after it lies before it, and one at the very same instant ends no lap.
       with(with({{"1", 2, Kind::holeshot},
                  {"1", 1.0414, Kind::outOfOrder},
                  {"1", 2, Kind::outOfOrder}},
                 gates),
            {{"1", 16, Kind::lap}, {"6", 15.9, Kind::outOfOrder}, {"1", 15.95, Kind::outOfOrder}}),
       {{0, 2, LapFlag::none}, {1, 16, LapFlag::none}},
       1},
      {"unknown gates",
       3,
       {{"1", 1, Kind::holeshot}, {"7", 2, Kind::unknownGate}, {"x", 3, Kind::unknownGate}},
       {{0, 1, LapFlag::none}},
       0},
  };
  for (const auto& script : scripts) {
    LapCounter counter({std::chrono::seconds(5), 6, script.lapTarget});
    for (const Step& step : script.steps) {
      const auto outcome = counter.onPassage(step.gate, engine::fromSeconds(step.at));
      EXPECT_EQ(int(outcome.kind), int(step.kind))
          << script.name << " gate " << step.gate << " at " << step.at;
    }
    // Every script is checked, whichever one goes wrong first.
    if (counter.records().size() != script.laps.size()) {
      ADD_FAILURE() << script.name << ": " << counter.records().size() << " laps recorded, "
                    << script.laps.size() << " expected";
      continue;
    }
    for (std::size_t i = 0; i < script.laps.size(); ++i) {
      const auto& [lap, crossing, flag] = script.laps[i];
      const LapRecord& r = counter.records()[i];
      EXPECT_EQ(r.lap, lap) << script.name << " #" << i;
      EXPECT_NEAR(double(r.crossing.count()) / 1e9, crossing, 1e-6) << script.name << " #" << i;
      EXPECT_EQ(int(r.flag), int(flag)) << script.name << " #" << i;
    }
    EXPECT_EQ(counter.lapsCounted(), script.counted) << script.name;
  }
}

// Catches a lap of zero or negative time recorded when no minimum lap time is set: passages at or
// before the lap's start, read or estimated.
TEST(LapCounterTest, NoLapOfZeroOrNegativeTime) {
  const std::vector<std::vector<std::pair<const char*, double>>> races = {
      {{"1", 1}, {"1", 1}, {"1", 0.5}, {"1", 16}, {"1", 16}},
      // Holeshot unread, a gate read, then the line at the gate's own instant.
      {{"2", 3}, {"1", 3}, {"1", 18}},
      // A missed line placed by sector times at the lap's start.
      {{"1", 1}, {"2", 1}, {"3", 1}, {"4", 1}, {"5", 1}, {"6", 1}, {"2", 1}, {"1", 16}},
  };
  for (std::size_t i = 0; i < races.size(); ++i) {
    LapCounter counter({nanoseconds(0), 6, 0});
    for (const auto& [gate, t] : races[i]) counter.onPassage(gate, engine::fromSeconds(t));
    for (const LapRecord& r : counter.records())
      if (r.lap > 0) {
        EXPECT_GT(r.lapTime, nanoseconds(0)) << "race " << i << " lap " << r.lap;
      }
  }
}

// Catches lap times that are not the difference of crossings.
TEST(LapCounterTest, LapTimeIsTheDifferenceOfCrossings) {
  LapCounter counter({std::chrono::seconds(5), 6, 0});
  counter.onPassage("1", milliseconds(1234));
  const auto lap = counter.onPassage("1", milliseconds(16789)).laps.at(0);
  EXPECT_EQ(lap.lapTime, milliseconds(16789 - 1234));
  EXPECT_EQ(lap.crossing, milliseconds(16789));
}

// Catches a capture instant converted to race time without its pauses, or a crossing in a pause
// or before the start given a race time.
TEST(RaceClockTest, CaptureInstantsConvertExactlyAcrossPauses) {
  RaceClock clock;
  EXPECT_FALSE(clock.raceTimeAt(at(1)));
  clock.start(at(10));
  clock.pause(at(20));
  clock.start(at(25));
  EXPECT_EQ(clock.raceTimeAt(at(12.5)), engine::fromSeconds(2.5));
  EXPECT_FALSE(clock.raceTimeAt(at(22))) << "in the pause";
  EXPECT_FALSE(clock.raceTimeAt(at(9.99))) << "before the start";
  EXPECT_EQ(clock.raceTimeAt(at(26)), engine::fromSeconds(11));
  EXPECT_EQ(clock.elapsed(at(26)), milliseconds(11000));
  clock.reset();
  EXPECT_FALSE(clock.raceTimeAt(at(26)));
}

}  // namespace
