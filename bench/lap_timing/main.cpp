// Lap timing from camera to counted lap, against the flight plans' truth. One "name=value" line
// each (see lap_score.cpp for the full list):
//   laps, missed_laps, extra_laps        laps flown; flown but not counted; counted but not flown
//   lap_err_p50_ms / _p95_ms / _max_ms   |counted lap time − flown lap time| over the counted laps
// first for virtual time (every frame read), then with the prefix rt_ for a slice in real time
// (three cameras at 30 fps on this machine, frames the views have no time for never read).
// Notes on each missed or extra lap go to stderr.
//
// Options: --smoke (one camera, one lap, two seconds in real time), --laps N (virtual laps,
// default 1000), --rt-seconds S (default 60), --seed-base B (flights use seeds B, B+1, …;
// default 1; keep the reported seeds apart from any used to tune the timing).
#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "engine/core/log.h"
#include "flights.h"
#include "lap_score.h"

namespace {

// A venue's analog link with the hard cases of lap timing mixed in.
camhive::SyntheticOptions venue(std::uint64_t seed, int cameras) {
  camhive::SyntheticOptions o;
  o.cameras = cameras;
  o.seed = seed;
  o.analogNoise = true;
  o.motionBlur = true;
  o.noSignalChance = 0.02;
  o.occlusionChance = 0.1;
  o.staticBurstChance = 0.15;
  o.nextGateInViewChance = 0.15;
  o.quickStartFinishChance = 0.2;
  o.circleBackChance = 0.1;
  o.missedStartFinishChance = 0.03;
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  engine::setLogToConsole(false);  // the camera client logs every frame it fetches
  bool smoke = false;
  int laps = 1000, rtSeconds = 60;
  std::uint64_t seedBase = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--smoke") {
      smoke = true;
    } else if (arg == "--laps" && hasValue) {
      laps = std::atoi(argv[++i]);
    } else if (arg == "--rt-seconds" && hasValue) {
      rtSeconds = std::atoi(argv[++i]);
    } else if (arg == "--seed-base" && hasValue) {
      seedBase = std::strtoull(argv[++i], nullptr, 10);
    } else {
      std::fprintf(stderr, "unknown option %s\n", arg.c_str());
      return 2;
    }
  }
  constexpr int kLapsPerFlight = 8;
  const int cameras = smoke ? 1 : 3, lapsPerFlight = smoke ? 1 : kLapsPerFlight;
  if (smoke) laps = 1, rtSeconds = 2;
  try {
    LapScore score;
    const auto started = std::chrono::steady_clock::now();
    int flights = 0;
    while (score.laps() < laps) {
      camhive::SyntheticOptions options = venue(seedBase + std::uint64_t(flights), cameras);
      // Every fourth flight ends in a crash after the last gate of one of its laps.
      if (!smoke && flights % 4 == 3) options.crashInLap = 1 + (flights / 4) % lapsPerFlight;
      for (const CameraRun& run : flyVirtual(options, lapsPerFlight)) score.add(run);
      ++flights;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    score.print("");
    std::printf("flights=%d\nvirtual_wall_s=%.1f\n", flights, seconds);

    LapScore rt;
    double readShare = 0;
    for (const CameraRun& run :
         flyRealTime(venue(seedBase + 100000, 3), std::chrono::seconds(rtSeconds), &readShare))
      rt.add(run);
    rt.print("rt_");
    std::printf("rt_frames_read_pct=%.1f\n", 100 * readShare);
    if (score.laps() == 0) {
      std::fprintf(stderr, "no lap was flown\n");
      return 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "lap timing failed: %s\n", e.what());
    return 1;
  }
  return 0;
}
