/*
 * Times recorded flights by passing each decoded frame through marker detection, gate passages and
 * lap counting, and prints the results as tab-separated lines. evaluateRecording() handles one
 * file: it turns detected markers into gate sightings and hands them to a PilotTiming, which keeps
 * that pilot's passage and lap state and fills the RecordingResult. Frame times sit on a capture
 * clock that begins at kOrigin, which is subtracted again before laps are counted or times
 * printed. Frames go in file order, and finish() comes last to close open passages. runLapEval()
 * takes the files one by one and totals them.
 */
#include "lap_eval.h"

#include <QString>
#include <cstdio>
#include <map>
#include <opencv2/imgproc.hpp>

#include "app/models/data_model.h"
#include "app/vision/marker_detector.h"
#include "camhive/plugin/frame_fitter.h"
#include "engine/core/steady_time.h"
#include "engine/media/video_file_reader.h"

namespace {

// The recording's first instant on the capture clock: far from zero, which means "unknown".
constexpr engine::SteadyTime kOrigin = std::chrono::hours(1);

std::string fourDecimals(double seconds) {
  char text[48];
  std::snprintf(text, sizeof text, "%.4f", seconds);
  return text;
}

double secondsOf(std::chrono::nanoseconds t) {
  return std::chrono::duration<double>(t).count();
}

// The switch has no default, so a compiler can warn when a new kind lacks its word; a value
// outside the list falls through to "?".
const char* outcomeText(PassageOutcome::Kind kind) {
  switch (kind) {
    case PassageOutcome::Kind::holeshot:
      return "holeshot";
    case PassageOutcome::Kind::lap:
      return "lap";
    case PassageOutcome::Kind::shortLap:
      return "short";
    case PassageOutcome::Kind::gate:
      return "gate";
    case PassageOutcome::Kind::finished:
      return "finished";
    case PassageOutcome::Kind::afterFinish:
      return "after-finish";
    case PassageOutcome::Kind::unknownGate:
      return "unknown-gate";
    case PassageOutcome::Kind::outsideRace:
      return "outside-race";
    case PassageOutcome::Kind::outOfOrder:
      return "out-of-order";
  }
  return "?";
}

// The application's gate table, by marker id.
std::map<int, QString> gateTable() {
  std::map<int, QString> gates;
  // emplace() keeps the first entry if two share a marker id.
  for (const auto& aruco : DataModel::arucoVos) gates.emplace(aruco->id, aruco->gate);
  return gates;
}

// One pilot's timing: passages from sightings, laps from passages, lines as they happen.
class PilotTiming {
 public:
  // Keeps a reference to `result` and the bare `out` pointer, so both must outlive this object. A
  // null `out` only silences the lines; `result` is filled either way.
  PilotTiming(RecordingResult& result, const LapEvalSettings& settings, std::ostream* out)
      : result_(result),
        out_(out),
        laps_(LapCounter::Settings{settings.minLap, settings.gates, /*lapTarget=*/0}) {}

  void onFrame(engine::SteadyTime captureTime, const std::vector<GateSighting>& sightings) {
    onPassages(passages_.onFrame(captureTime, sightings));
  }
  void finish() { onPassages(passages_.closeAll()); }

 private:
  void onPassages(const std::vector<GatePassage>& ended) {
    for (const GatePassage& passage : ended) {
      // Moves the crossing from the capture clock to the race clock: kOrigin plus 12.5 s becomes
      // 12.5 s.
      EvaluatedPassage evaluated{passage, passage.crossing - kOrigin, {}};
      // The outcome has to be set before printing, since passageLine() writes its kind.
      evaluated.outcome = laps_.onPassage(passage.gate, evaluated.raceTime);
      if (out_) *out_ << passageLine(result_.pilot, evaluated) << '\n';
      for (const LapRecord& lap : evaluated.outcome.laps) {
        if (lap.lap == 0) continue;  // the holeshot is a passage line
        // Stored before the check of `out`, so callers without a stream still get every lap after
        // the holeshot.
        result_.laps.push_back(lap);
        if (!out_) continue;
        if (const std::string doubt = lapDoubtLine(result_.pilot, lap); !doubt.empty())
          *out_ << doubt << '\n';
        *out_ << lapLine(result_.pilot, lap) << '\n';
      }
      // Moved only now, because the loop above still reads the laps inside `evaluated`.
      result_.passages.push_back(std::move(evaluated));
    }
  }

  RecordingResult& result_;
  std::ostream* out_;
  // Both carry state from frame to frame, so each recording needs a PilotTiming of its own.
  GatePassages passages_;
  LapCounter laps_;
};

}  // namespace

std::string lapLine(int pilot, const LapRecord& lap) {
  // The flags column keeps to "", "short" and "estimated"; a doubt is a comment line of its own.
  const LapFlag flag = lap.flag == LapFlag::lateHoleshot ? LapFlag::none : lap.flag;
  // The last tab is written even when the flag is empty, so a line keeps its five columns. Pilot
  // 1's lap 2 of 12.5 s ending at 30.25 s reads 1, 2, 12.5000, 30.2500 and an empty field.
  return std::to_string(pilot) + '\t' + std::to_string(lap.lap) + '\t' +
         fourDecimals(secondsOf(lap.lapTime)) + '\t' + fourDecimals(secondsOf(lap.crossing)) +
         '\t' + lapFlagText(flag).toStdString();
}

std::string lapDoubtLine(int pilot, const LapRecord& lap) {
  if (lap.flag != LapFlag::lateHoleshot) return {};
  // Crossing minus lap time is the moment the lap began, which is the holeshot: a crossing at 20 s
  // with a 12 s lap gives 8 s.
  return "# late holeshot\t" + std::to_string(pilot) + "\tlap " + std::to_string(lap.lap) +
         "\tholeshot read " + fourDecimals(secondsOf(lap.crossing - lap.lapTime)) +
         " s after the start with no gate before it: an unread crossing before it may make this "
         "lap short";
}

std::string passageLine(int pilot, const EvaluatedPassage& e) {
  // firstSeen and lastSeen are still on the capture clock and need kOrigin taken off; raceTime
  // already had that done.
  const GatePassage& p = e.passage;
  std::string line = "# passage\t" + std::to_string(pilot) + "\tgate " + p.gate.toStdString() +
                     '\t' + fourDecimals(secondsOf(e.raceTime)) + '\t' +
                     outcomeText(e.outcome.kind) + "\tmarker " + std::to_string(p.markerId) + ", " +
                     std::to_string(p.sightings) + " sightings " +
                     fourDecimals(secondsOf(p.firstSeen - kOrigin)) + " to " +
                     fourDecimals(secondsOf(p.lastSeen - kOrigin)) + " s";
  if (p.extrapolated) line += ", crossing extrapolated";
  return line;
}

RecordingResult evaluateRecording(const std::string& file, int pilot,
                                  const LapEvalSettings& settings, std::ostream* out) {
  RecordingResult result;
  result.pilot = pilot;
  result.file = file;
  engine::VideoFileReader reader;
  if (std::string why = reader.open(file); !why.empty()) {
    result.error = why;
    return result;
  }
  // The rate only sets the length of the last frame in videoSeconds; laps are timed by each
  // frame's own presentation time, so the fallback of 30 does not shift them.
  const double rate = reader.frameRate() > 0 ? reader.frameRate() : 30.0;
  static const std::map<int, QString> gates = gateTable();

  // Tracking carries over between frames, so the detector is local to one recording and starts
  // afresh for the next.
  MarkerDetector detector;
  detector.setTracking(true);
  camhive::FrameFitter fitter;
  PilotTiming timing(result, settings, out);
  engine::DecodedVideoFrame frame;
  cv::Mat bgra;
  std::int64_t failuresInARow = 0;
  for (;;) {
    if (!reader.next(frame)) {
      // next() returns false both at the end and on a failed frame; only the reader's error text
      // tells them apart.
      if (reader.error().empty()) break;  // the end
      ++result.skippedFrames;
      // A file that keeps failing is read no further; what it gave so far still counts.
      if (++failuresInARow >= 100) {
        result.error = file + ": " + reader.error();
        break;
      }
      continue;
    }
    failuresInARow = 0;
    ++result.frames;
    // Taking the maximum keeps the length from shrinking if a later frame carries an earlier time.
    // At 25 frames per second, a last frame at 9.96 s gives 10 s.
    result.videoSeconds = std::max(result.videoSeconds, frame.seconds + 1.0 / rate);

    const std::uint8_t* bgr = frame.bgr.data();
    // Declared outside the block below so that the fitted pixels stay alive while `bgr` points at
    // them during detection.
    std::shared_ptr<const std::vector<std::uint8_t>> fitted;
    if (frame.width != camhive::FrameFitter::frameWidth ||
        frame.height != camhive::FrameFitter::frameHeight) {
      // Other sizes reach detection as the camera plug-in delivers them: fitted to 640 × 480.
      const cv::Mat picture(frame.height, frame.width, CV_8UC3, frame.bgr.data());
      // The fitter takes four-byte BGRA pictures, while decoded frames have three bytes per pixel.
      cv::cvtColor(picture, bgra, cv::COLOR_BGR2BGRA);
      fitted = fitter.fit(camhive::BgraImage{bgra.data, bgra.cols, bgra.rows, int(bgra.step)});
      bgr = fitted->data();
    }
    const MarkerDetection detection = detector.detect(
        BgrFrameRef{bgr, std::size_t(camhive::FrameFitter::frameBytes),
                    camhive::FrameFitter::frameWidth, camhive::FrameFitter::frameHeight});
    std::vector<GateSighting> sightings;
    for (const DetectedMarker& marker : detection.markers) {
      // Ids outside the gate table (a decoy, another track's marker) are no gate.
      if (const auto gate = gates.find(marker.id); gate != gates.end())
        sightings.push_back(GateSighting{gate->second, marker.id, marker.side()});
    }
    // Called for frames without sightings too, so the passage logic also sees the time in which no
    // marker is visible.
    timing.onFrame(kOrigin + engine::fromSeconds(frame.seconds), sightings);
  }
  // The recording ended: passages still open end with their estimated crossings.
  timing.finish();
  // Adds the reader's own count of damaged packets to the failures counted in the loop.
  result.skippedFrames += reader.damagedPackets();
  return result;
}

int runLapEval(const std::vector<std::string>& files, const LapEvalSettings& settings,
               std::ostream& out, std::ostream& errors) {
  const auto begin = std::chrono::steady_clock::now();
  int failed = 0, counted = 0, shortLaps = 0, estimated = 0, passages = 0;
  std::int64_t frames = 0, skipped = 0;
  double video = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const RecordingResult r = evaluateRecording(files[i], int(i) + 1, settings, &out);
    // A file that fails midway is reported here, yet its frames, passages and laps still enter the
    // totals below.
    if (!r.error.empty()) {
      errors << "lap-eval: pilot " << r.pilot << ": " << r.error << '\n';
      ++failed;
    }
    if (r.skippedFrames > 0)
      errors << "lap-eval: " << r.file << ": " << r.skippedFrames
             << " frame(s) could not be decoded and were skipped\n";
    frames += r.frames;
    skipped += r.skippedFrames;
    video += r.videoSeconds;
    passages += int(r.passages.size());
    for (const LapRecord& lap : r.laps) {
      // Estimated laps are a subset of the counted ones, short laps are not: eleven laps with one
      // short and two estimated print as laps 10 (estimated 2), short 1.
      if (lap.flag == LapFlag::shortLap)
        ++shortLaps;
      else
        ++counted;
      if (lap.flag == LapFlag::estimated) ++estimated;
    }
  }
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  char speed[32];
  // Speed is video time over elapsed time: 120 s handled in 8 s prints 15.0.
  std::snprintf(speed, sizeof speed, "%.1f", wall > 0 ? video / wall : 0.0);
  out << "# summary\tfiles " << files.size() << ", unreadable " << failed << ", frames " << frames
      << ", skipped " << skipped << ", video " << fourDecimals(video) << " s, "
      << "passages " << passages << ", laps " << counted << " (estimated " << estimated
      << "), short " << shortLaps << ", " << speed << "x real time, gates " << settings.gates
      << ", min lap " << fourDecimals(secondsOf(settings.minLap)) << " s\n";
  // Skipped frames alone do not make the run fail; only a file with an error does.
  return failed > 0 ? 1 : 0;
}
