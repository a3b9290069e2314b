// Lap timing from camera to counted lap, against the flight plans' truth. One "name=value" line
// each (see lap_score.cpp for the full list):
//   laps, missed_laps, extra_laps        laps flown; flown but not counted; counted but not flown
//   lap_err_p50_ms / _p95_ms / _max_ms   |counted lap time − flown lap time| over the counted laps
// first for virtual time (every frame read), then with the prefix rt_ for a slice in real time
// (three cameras at 30 fps on this machine, frames the views have no time for never read).
// Notes on each missed or extra lap go to stderr.
//
// Options: --smoke (one camera, one lap, two seconds in real time), --laps N (virtual laps,
// default 1000), --rt-seconds S (default 60; 0 leaves the real-time slice out), --seed-base B
// (flights use seeds B, B+1, …; default 1; keep the reported seeds apart from any used to tune
// the timing), --seeds LIST (the flights' seeds instead, e.g. 3001-3007,11-23, in that order; the
// run ends when the list does), --jobs N (flights flown at once, default 1: the figures are those
// of one at a time, the same flights in the same order). After each flight a progress line goes
// to stderr. To look into the timing (all on stderr): --dump-fit (per start/finish crossing the
// passage's sightings and fitted crossing against the truth), --trace (per camera every true
// crossing, passage and lap in race time); to fly other venues: --no-blur (no motion blur),
// --occlusion P (chance 0..1 that a marker is partly covered for an approach; default 0.1).
#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "flights.h"
#include "lap_score.h"

namespace {

// A venue's analog link with the hard cases of lap timing mixed in.
struct Venue {
  bool motionBlur = true;
  double occlusionChance = 0.1;
};

camhive::SyntheticOptions venue(std::uint64_t seed, int cameras, const Venue& v) {
  camhive::SyntheticOptions o;
  o.cameras = cameras;
  o.seed = seed;
  o.analogNoise = true;
  o.motionBlur = v.motionBlur;
  o.noSignalChance = 0.02;
  o.occlusionChance = v.occlusionChance;
  o.staticBurstChance = 0.15;
  o.nextGateInViewChance = 0.15;
  o.quickStartFinishChance = 0.2;
  o.circleBackChance = 0.1;
  o.missedStartFinishChance = 0.03;
  return o;
}

// "3001-3007,11-23,40" as the seeds it lists, in order; nothing when it is not such a list.
std::optional<std::vector<std::uint64_t>> parseSeeds(const std::string& text) {
  std::vector<std::uint64_t> seeds;
  std::size_t at = 0;
  while (at <= text.size()) {
    const std::size_t comma = std::min(text.find(',', at), text.size());
    const std::string item = text.substr(at, comma - at);
    const std::size_t dash = item.find('-');
    char* end = nullptr;
    const std::string first = item.substr(0, dash);
    const std::uint64_t from = std::strtoull(first.c_str(), &end, 10);
    if (first.empty() || *end) return std::nullopt;
    std::uint64_t to = from;
    if (dash != std::string::npos) {
      const std::string last = item.substr(dash + 1);
      to = std::strtoull(last.c_str(), &end, 10);
      if (last.empty() || *end || to < from || to - from > 100000) return std::nullopt;
    }
    for (std::uint64_t seed = from; seed <= to; ++seed) seeds.push_back(seed);
    at = comma + 1;
  }
  if (seeds.empty()) return std::nullopt;
  return seeds;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  engine::setLogToConsole(false);  // the camera client logs every frame it fetches
  bool smoke = false;
  int laps = 1000, rtSeconds = 60, jobs = 1;
  std::uint64_t seedBase = 1;
  std::optional<std::vector<std::uint64_t>> seedList;
  Venue place;
  ScoreOutput output;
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
    } else if (arg == "--seeds" && hasValue) {
      seedList = parseSeeds(argv[++i]);
      if (!seedList) {
        std::fprintf(stderr, "--seeds takes a list such as 3001-3007,11-23\n");
        return 2;
      }
    } else if (arg == "--dump-fit") {
      output.dumpFit = true;
    } else if (arg == "--trace") {
      output.trace = true;
    } else if (arg == "--no-blur") {
      place.motionBlur = false;
    } else if (arg == "--occlusion" && hasValue) {
      place.occlusionChance = std::clamp(std::atof(argv[++i]), 0.0, 1.0);
    } else if (arg == "--jobs" && hasValue) {
      jobs = std::max(1, std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr, "unknown option %s\n", arg.c_str());
      return 2;
    }
  }
  constexpr int kLapsPerFlight = 8;
  const int cameras = smoke ? 1 : 3, lapsPerFlight = smoke ? 1 : kLapsPerFlight;
  if (smoke) laps = 1, rtSeconds = 2;
  try {
    LapScore score(output);
    const auto started = std::chrono::steady_clock::now();
    const auto seedOf = [&](int flight) -> std::optional<std::uint64_t> {
      if (!seedList) return seedBase + std::uint64_t(flight);
      if (flight >= int(seedList->size())) return std::nullopt;
      return (*seedList)[std::size_t(flight)];
    };
    const auto fly = [&](int flight) {
      camhive::SyntheticOptions options = venue(*seedOf(flight), cameras, place);
      // Every fourth flight ends in a crash after the last gate of one of its laps.
      if (!smoke && flight % 4 == 3) options.crashInLap = 1 + (flight / 4) % lapsPerFlight;
      return flyVirtual(options, lapsPerFlight);
    };
    int flights = 0;
    // Flights are flown `jobs` at a time and scored in order, until the laps are reached: the
    // figures do not depend on how many were flown at once.
    while (score.laps() < laps && seedOf(flights)) {
      std::vector<std::future<std::vector<CameraRun>>> batch;
      for (int f = flights; f < flights + jobs && seedOf(f); ++f)
        batch.push_back(std::async(std::launch::async, fly, f));
      for (auto& flight : batch) {
        std::vector<CameraRun> runs = flight.get();
        if (score.laps() >= laps) continue;
        for (const CameraRun& run : runs) score.add(run);
        std::fprintf(
            stderr, "flight %d (seed %llu), %.0f s: %s\n", flights + 1,
            static_cast<unsigned long long>(*seedOf(flights)),
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(),
            score.headline().c_str());
        ++flights;
      }
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    score.print("");
    std::printf("flights=%d\nvirtual_wall_s=%.1f\n", flights, seconds);

    if (rtSeconds > 0) {
      LapScore rt(output);
      double readShare = 0;
      const std::uint64_t rtSeed = (seedList ? seedList->front() : seedBase) + 100000;
      for (const CameraRun& run :
           flyRealTime(venue(rtSeed, 3, place), std::chrono::seconds(rtSeconds), &readShare))
        rt.add(run);
      rt.print("rt_");
      std::printf("rt_frames_read_pct=%.1f\n", 100 * readShare);
    }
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
