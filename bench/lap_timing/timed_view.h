#pragma once

#include <map>
#include <memory>
#include <vector>

#include "app/camhive/camhive_frame.h"
#include "app/pages/parts/cam/gate_passages.h"
#include "app/pages/parts/cam/lap_counter.h"
#include "app/pages/parts/cam/race_clock.h"
#include "app/vision/vision_worker.h"
#include "camhive/plugin/virtual/synthetic_options.h"
#include "lap_score.h"

/// One camera view's timing as the camera page runs it: the application's vision worker reads
/// each frame, every gate marker read is a sighting, GatePassages merges them into passages, and
/// the pilot's LapCounter counts laps from their crossings in race time.
class TimedView {
 public:
  TimedView(engine::Scheduler& ui, const std::vector<camhive::SyntheticGate>& gates,
            const RaceClock& clock);

  /// Hands a fetched frame to the vision worker; false while the previous one is in flight.
  bool submit(CamhiveFrame frame);
  bool busy() const { return worker_->busy(); }
  /// The camera stopped (end of the run): every open passage ends with its estimated crossing.
  void close();

  const std::vector<GatePassage>& passages() const { return passages_; }
  /// Every gate marker read, in capture order (for --dump-fit).
  const std::vector<TimedSighting>& sightings() const { return sightings_; }
  const LapCounter& laps() const { return laps_; }
  int framesRead() const { return framesRead_; }
  std::int64_t lastSequence() const { return lastSequence_; }

 private:
  void onResult(VisionResult result);
  void onPassages(const std::vector<GatePassage>& ended);

  std::map<int, QString> gateOfMarker_;
  const RaceClock* clock_;
  GatePassages tracker_;
  LapCounter laps_;
  std::vector<GatePassage> passages_;
  std::vector<TimedSighting> sightings_;
  int framesRead_ = 0;
  std::int64_t lastSequence_ = -1;
  std::unique_ptr<VisionWorker> worker_;  // last: goes first, before what its results touch
};
