/*
 * Reads one camera's frames into gate sightings, merges those into passages and counts laps from
 * them. A frame accepted by submit() comes back through the worker's callback as a result, whose
 * known markers go to the tracker; passages the tracker ends are kept and offered to the lap
 * counter. close() belongs after the last result, so that passages still open are counted too.
 */
#include "timed_view.h"

#include "app/pages/parts/cam/gate_rules.h"

TimedView::TimedView(engine::Scheduler& ui, const std::vector<camhive::SyntheticGate>& gates,
                     const RaceClock& clock)
    : clock_(&clock),
      tracker_(GateRules::passageSettings()),
      // The page's settings: its minimum lap time, every gate of the track, no lap target (the
      // benchmark counts every lap flown).
      laps_(LapCounter::Settings{GateRules::minLapTime(), int(gates.size()), 0}) {
  for (const camhive::SyntheticGate& gate : gates)
    gateOfMarker_[gate.markerId] = QString::fromStdString(gate.name);
  worker_ = std::make_unique<VisionWorker>(ui, [this](VisionResult r) { onResult(std::move(r)); });
}

bool TimedView::submit(CamhiveFrame frame) {
  const std::int64_t sequence = frame.sequence;
  if (!worker_->submit(std::move(frame.rgbData), frame.width, frame.height, true,
                       engine::SteadyTime(frame.captureTimeNs), sequence))
    return false;
  // Set only once the worker has taken the frame; a refused one leaves the earlier number
  // standing.
  lastSequence_ = sequence;
  return true;
}

void TimedView::onResult(VisionResult result) {
  ++framesRead_;
  std::vector<GateSighting> sightings;
  for (const DetectedMarker& marker : result.markers) {
    const auto gate = gateOfMarker_.find(marker.id);
    if (gate != gateOfMarker_.end())
      sightings.push_back(GateSighting{gate->second, marker.id, marker.side()});
  }
  for (const GateSighting& s : sightings)
    sightings_.push_back(TimedSighting{result.captureTime, s.gate, s.side});
  // A frame without any known marker is passed on too, with an empty list.
  onPassages(tracker_.onFrame(result.captureTime, sightings));
}

void TimedView::close() {
  onPassages(tracker_.closeAll());
}

void TimedView::onPassages(const std::vector<GatePassage>& ended) {
  for (const GatePassage& passage : ended) {
    passages_.push_back(passage);
    // A crossing the clock has no race time for stays in passages_ but never reaches the lap
    // counter.
    if (const auto raceTime = clock_->raceTimeAt(passage.crossing))
      laps_.onPassage(passage.gate, *raceTime);
  }
}
