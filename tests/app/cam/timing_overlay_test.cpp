#include <gtest/gtest.h>

#include "app/pages/parts/cam/timing_overlay_state.h"
#include "engine/testing/manual_scheduler.h"

namespace {

using namespace std::chrono_literals;
using Marker = TimingOverlayState::Marker;

Marker squareMarker(int id, const QString& gate, double x = 100) {
  return Marker{
      id, gate, {QPointF(x, 100), QPointF(x + 50, 100), QPointF(x + 50, 150), QPointF(x, 150)}};
}

std::vector<int> shownIds(const TimingOverlayState& state, engine::SteadyTime now) {
  std::vector<int> ids;
  for (const auto& outline : state.outlines(now)) ids.push_back(outline.marker.id);
  return ids;
}

LapRecord overlayLap(int n, double seconds, LapFlag flag = LapFlag::none) {
  LapRecord r;
  r.lap = n;
  r.lapTime =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(seconds));
  r.crossing = r.lapTime * n;
  r.flag = flag;
  return r;
}

PassageOutcome overlayOutcome(PassageOutcome::Kind kind, std::vector<LapRecord> laps = {}) {
  return PassageOutcome{kind, std::move(laps)};
}

// Frames read at 30 per second under virtual time: each step is a frame read `after` ms after the
// previous one with the markers given, then what is shown at that instant. Catches an outline that
// flickers off while its marker is missed for a frame or two, one held longer than about 150 ms,
// an outline that keeps an old place, and a marker that never showed kept from another's frame.
TEST(TimingOverlayState, OutlinesAreHeldFor150ms) {
  struct FrameStep {
    int after;                    // ms since the previous step
    std::vector<Marker> markers;  // read in the frame (none: a frame without them)
    std::vector<int> shown;       // outlines shown right after
  };
  const std::vector<FrameStep> steps = {
      {0, {squareMarker(1, "1")}, {1}},
      {33, {}, {1}},  // missed in one frame
      {33, {}, {1}},  // and another: 66 ms since the sighting
      {33, {squareMarker(2, "2")}, {1, 2}},
      {33, {squareMarker(2, "2")}, {1, 2}},
      {17, {squareMarker(2, "2")}, {1, 2}},  // 149 ms since gate 1 was seen
      {1, {squareMarker(2, "2")}, {2}},      // 150 ms: gate 1 is gone
      {149, {}, {2}},                        // 149 ms since the last sighting of gate 2
      {1, {}, {}},                           // 150 ms
      {500, {squareMarker(57, "")}, {57}},   // an id outside the gate table is shown too
  };

  engine::ManualScheduler scheduler;
  TimingOverlayState state;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    scheduler.advance(engine::Millis(steps[i].after));
    state.onFrameRead(scheduler.steadyNow(), QSize(640, 480), steps[i].markers);
    EXPECT_EQ(shownIds(state, scheduler.steadyNow()), steps[i].shown) << "step " << i;
  }
  // The outline moved with the marker, and keeps its gate label.
  TimingOverlayState moved;
  moved.onFrameRead(scheduler.steadyNow(), QSize(640, 480), {squareMarker(1, "1")});
  moved.onFrameRead(scheduler.steadyNow() + 33ms, QSize(640, 480), {squareMarker(1, "1", 300)});
  const auto outlines = moved.outlines(scheduler.steadyNow() + 40ms);
  ASSERT_EQ(outlines.size(), 1u);
  EXPECT_EQ(outlines[0].marker.corners[0], QPointF(300, 100));
  EXPECT_EQ(outlines[0].marker.gate, "1");
}

// The outlines go by themselves 150 ms after their last sighting though no frame comes (a stalled
// camera): the instant they go is what the view repaints at. Catches a hold measured from the wrong
// sighting, and an expiry reported while nothing is shown.
TEST(TimingOverlayState, OutlinesGoWithoutFrames) {
  engine::ManualScheduler scheduler;
  TimingOverlayState state;
  const engine::SteadyTime t0 = scheduler.steadyNow();
  EXPECT_FALSE(state.nextExpiry(t0));
  state.onFrameRead(t0, QSize(640, 480), {squareMarker(1, "1"), squareMarker(2, "2")});
  state.onFrameRead(t0 + 40ms, QSize(640, 480), {squareMarker(2, "2")});
  EXPECT_EQ(state.nextExpiry(t0 + 50ms), t0 + 150ms);
  scheduler.advance(engine::Millis(149));
  EXPECT_EQ(shownIds(state, scheduler.steadyNow()), (std::vector<int>{1, 2}));
  scheduler.advance(engine::Millis(1));
  EXPECT_EQ(shownIds(state, scheduler.steadyNow()), (std::vector<int>{2}));
  EXPECT_EQ(state.nextExpiry(scheduler.steadyNow()), t0 + 190ms);
  scheduler.advance(engine::Millis(40));
  EXPECT_TRUE(state.outlines(scheduler.steadyNow()).empty());
  EXPECT_FALSE(state.nextExpiry(scheduler.steadyNow()));
}

// Frames read and dropped per second over the last second, and drops in all. Catches a rate that
// counts frames older than a second, a drop of several frames counted as one, and rates that stay
// up after frames stop.
TEST(TimingOverlayState, FrameRatesAndDrops) {
  engine::ManualScheduler scheduler;
  TimingOverlayState state;
  for (int i = 0; i < 60; ++i) {  // two seconds at 30 per second
    scheduler.advance(engine::Millis(33));
    state.onFrameRead(scheduler.steadyNow(), QSize(640, 480), {});
  }
  // The last second holds 30 of them.
  const engine::SteadyTime now = scheduler.steadyNow() + 10ms;
  EXPECT_EQ(state.framesRead(), 60);
  EXPECT_EQ(state.framesReadPerSecond(now), 30);
  EXPECT_EQ(state.framesDroppedPerSecond(now), 0);

  state.onDropped(now - 5ms, 1);  // the converter was busy
  state.onDropped(now, 4);        // four frames never fetched
  state.onDropped(now, 0);
  EXPECT_EQ(state.framesDropped(), 5);
  EXPECT_EQ(state.framesDroppedPerSecond(now), 5);
  EXPECT_EQ(state.lines(now).front(), "read 30/s  dropped 5/s (5 in all)");
  // A second later the rates are back to nothing; the drops in all stay.
  EXPECT_EQ(state.framesDroppedPerSecond(now + 1006ms), 0);
  EXPECT_EQ(state.framesReadPerSecond(now + 1006ms), 0);
  EXPECT_EQ(state.lines(now + 1006ms).front(), "read 0/s  dropped 0/s (5 in all)");
}

// The last gate and the last three laps, from the passages' outcomes. Catches the holeshot shown
// as a lap, short and estimated laps left out or unmarked, more than three laps, laps in the wrong
// order, and a restart that keeps the last race's laps.
TEST(TimingOverlayState, LastGateAndLastThreeLaps) {
  using OutcomeKind = PassageOutcome::Kind;
  TimingOverlayState state;
  EXPECT_EQ(state.lines(engine::SteadyTime(0)).at(1), "last gate -");
  state.onPassage("1", overlayOutcome(OutcomeKind::holeshot, {overlayLap(0, 1.2)}));
  state.onPassage("3", overlayOutcome(OutcomeKind::gate));
  EXPECT_EQ(state.lastGate(), QString("3"));
  EXPECT_TRUE(state.lastLaps().empty());
  state.onPassage("1", overlayOutcome(OutcomeKind::lap, {overlayLap(1, 12.3456)}));
  state.onPassage("1",
                  overlayOutcome(OutcomeKind::shortLap, {overlayLap(2, 3.2, LapFlag::shortLap)}));
  // The start/finish marker missed: an estimated lap comes before the passage's own.
  state.onPassage("2", overlayOutcome(OutcomeKind::lap, {overlayLap(2, 13.0, LapFlag::estimated)}));
  state.onPassage("1", overlayOutcome(OutcomeKind::lap, {overlayLap(3, 11.5)}));
  const QStringList lines = state.lines(engine::SteadyTime(0));
  EXPECT_EQ(lines.mid(1), (QStringList{"last gate 1", "lap 2  3.200 s  short",
                                       "lap 2  13.000 s  estimated", "lap 3  11.500 s"}));
  ASSERT_EQ(state.lastLaps().size(), 3u);
  EXPECT_EQ(state.lastLaps().front().flag, LapFlag::shortLap);

  state.clearRace();
  EXPECT_FALSE(state.lastGate());
  EXPECT_TRUE(state.lastLaps().empty());
  EXPECT_EQ(state.lines(engine::SteadyTime(0)).size(), 2);
}

}  // namespace
