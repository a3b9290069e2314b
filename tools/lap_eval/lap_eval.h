#pragma once

#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "app/pages/parts/cam/gate_passages.h"
#include "app/pages/parts/cam/lap_counter.h"

/// How lap-eval times a recording.
struct LapEvalSettings {
  /// Gates of the track; markers of higher gates are no gate.
  int gates = 6;
  /// Start/finish passages sooner than this after a lap began are "short" and not counted.
  std::chrono::nanoseconds minLap = std::chrono::seconds(5);
};

/// One gate passage of a recording and what it meant for the pilot's laps.
struct EvaluatedPassage {
  GatePassage passage;
  /// The crossing on the race clock, which started at the recording's first instant.
  std::chrono::nanoseconds raceTime{0};
  PassageOutcome outcome;
};

/// What one recording gave.
struct RecordingResult {
  int pilot = 0;
  std::string file;
  /// Empty when the file was read to its end; otherwise why it could not be (opened or read).
  std::string error;
  std::int64_t frames = 0;
  /// Frames that could not be decoded and were skipped.
  std::int64_t skippedFrames = 0;
  /// The recording's length: its last frame's presentation time plus one frame.
  double videoSeconds = 0;
  std::vector<EvaluatedPassage> passages;
  /// Every lap recorded after the holeshot, short ones included, in order.
  std::vector<LapRecord> laps;
};

/// Runs the application's marker detection (tracking on), gate passages and lap counting over
/// every frame of `file` in order, as fast as it decodes: each frame is captured at its
/// presentation time, the race clock starts at the file's start, there is no lap target, and the
/// application's marker table names the gates. Frames are fitted to 640 × 480 as the camera
/// plug-in fits them. When `out` is given, each passage and lap line is written as it happens.
RecordingResult evaluateRecording(const std::string& file, int pilot,
                                  const LapEvalSettings& settings, std::ostream* out = nullptr);

/// The lap line: pilot, lap, lap time, crossing (seconds, four decimals) and flag ("", "short" or
/// "estimated"), by tabs.
std::string lapLine(int pilot, const LapRecord& lap);
/// A comment line (starting with '#') written before a lap's line when its time is in doubt (a
/// late holeshot); empty when it is not.
std::string lapDoubtLine(int pilot, const LapRecord& lap);
/// A passage line, starting with '#'.
std::string passageLine(int pilot, const EvaluatedPassage& passage);

/// Evaluates `files` (file i is pilot i, from 1) and writes their lines and a summary line
/// (starting with '#') to `out`; unreadable files are reported on `errors`. Returns the exit
/// code: 0, or 1 when a file could not be read to its end.
int runLapEval(const std::vector<std::string>& files, const LapEvalSettings& settings,
               std::ostream& out, std::ostream& errors);
