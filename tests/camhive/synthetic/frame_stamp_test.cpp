#include <gtest/gtest.h>

#include <mutex>

#include "camhive/plugin/virtual/synthetic_backend.h"

namespace camhive {
namespace {

// Catches a delivery hook that is not told of every frame, reports another camera or frame, or
// reports a marker the frame does not show (the benchmark times markers by it).
TEST(FrameStampTest, ReportsEveryDeliveredFrameWithItsMarker) {
  std::mutex mutex;
  std::vector<FrameStamp> stamps;
  SyntheticOptions options;
  options.cameras = 2;
  options.manualClock = true;
  options.onFrameDelivered = [&](const FrameStamp& s) {
    std::lock_guard lock(mutex);
    stamps.push_back(s);
  };
  SyntheticBackend backend(options);
  std::string error;
  auto device = backend.open(1, error);
  int delivered = 0;
  ASSERT_TRUE(device->start([&](const BgraImage&) { ++delivered; }, error));
  const FlightPlan& plan = backend.camera(1).plan();
  const int frames = int(plan.leg(1).startFrame);
  for (int i = 0; i < frames; ++i) ASSERT_TRUE(backend.step(1));

  ASSERT_EQ(int(stamps.size()), frames);
  EXPECT_EQ(delivered, frames);
  int withMarker = 0;
  for (int i = 0; i < frames; ++i) {
    const FrameStamp& s = stamps[std::size_t(i)];
    EXPECT_EQ(s.camera, 2);
    EXPECT_EQ(s.frame, i);
    if (i > 0) {
      EXPECT_GE(s.deliveredAt, stamps[std::size_t(i - 1)].deliveredAt);
    }
    if (s.markerId < 0) continue;
    ++withMarker;
    EXPECT_TRUE(plan.view(i).gateAhead) << i;
    EXPECT_EQ(s.markerId, options.gates[std::size_t(plan.view(i).leg.gateIndex)].markerId);
    EXPECT_GT(s.markerSide, 0);
  }
  EXPECT_GT(withMarker, frames / 2) << "the first leg's gate is in view for most of the leg";
}

}  // namespace
}  // namespace camhive
