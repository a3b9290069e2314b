#pragma once

#include <QPointF>
#include <QSize>
#include <QString>
#include <QStringList>
#include <array>
#include <deque>
#include <map>
#include <optional>
#include <vector>

#include "app/pages/parts/cam/lap_counter.h"
#include "engine/core/scheduler.h"

/// What the timing overlay of one camera view shows, kept apart from painting so that it can be
/// checked without a scene: the markers read lately, how many frames the view reads and drops,
/// the last gate passed and the pilot's last laps. All instants are on the steady clock the
/// scheduler gives (`Scheduler::steadyNow`), virtual in tests.
///
/// A marker's outline stays shown `kHold` after the frame that last showed it was read, so an
/// outline does not flicker when a frame or two miss it, and is gone soon after the marker left
/// the picture. Rates count the frames read and dropped in the last `kRateWindow`.
class TimingOverlayState {
 public:
  static constexpr engine::Millis kHold{150};
  static constexpr engine::Millis kRateWindow{1000};
  static constexpr std::size_t kLapsShown = 3;

  /// One marker read in a frame: its id, the gate it stands for (empty when the id is no gate
  /// of the marker table) and its corners in frame pixels.
  struct Marker {
    int id = -1;
    QString gate;
    std::array<QPointF, 4> corners{};
  };
  /// A marker still shown, with the instant the frame that last showed it was read.
  struct Outline {
    Marker marker;
    engine::SteadyTime lastSeen{0};
  };

  /// A frame of `frameSize` pixels was read at `now`; `markers` are those detection found in it
  /// (none when detection did not run).
  void onFrameRead(engine::SteadyTime now, QSize frameSize, const std::vector<Marker>& markers);
  /// `count` frames were dropped at `now`: never fetched, or refused while the previous one was
  /// still being converted.
  void onDropped(engine::SteadyTime now, long long count);
  /// A gate passage of the pilot ended; `outcome` says which laps it recorded.
  void onPassage(const QString& gate, const PassageOutcome& outcome);
  /// The race started over: the last gate and the laps are forgotten (frame counts stay).
  void clearRace();

  /// The outlines to show at `now`, by marker id.
  std::vector<Outline> outlines(engine::SteadyTime now) const;
  /// When the outlines shown at `now` next change by themselves (the first to expire); none when
  /// no outline is shown.
  std::optional<engine::SteadyTime> nextExpiry(engine::SteadyTime now) const;
  /// The size of the last frame read (the outlines' coordinates are in its pixels).
  QSize frameSize() const { return frameSize_; }
  /// Frames read, and dropped, in the `kRateWindow` up to `now`, per second.
  double framesReadPerSecond(engine::SteadyTime now) const;
  double framesDroppedPerSecond(engine::SteadyTime now) const;
  long long framesRead() const { return framesRead_; }
  long long framesDropped() const { return framesDropped_; }
  /// The gate of the last passage (none before the first, and after a restart).
  const std::optional<QString>& lastGate() const { return lastGate_; }
  /// The pilot's last laps (the holeshot is no lap), short ones included, oldest first; at most
  /// `kLapsShown`.
  const std::deque<LapRecord>& lastLaps() const { return laps_; }

  /// The overlay's text at `now`, one entry a line: the frame rates, the last gate, the laps.
  QStringList lines(engine::SteadyTime now) const;
  /// "lap 4  12.345 s", with " short" or " estimated" after a flagged lap.
  static QString lapText(const LapRecord& lap);

 private:
  static double perSecond(const std::deque<std::pair<engine::SteadyTime, long long>>& events,
                          engine::SteadyTime now);
  static void prune(std::deque<std::pair<engine::SteadyTime, long long>>& events,
                    engine::SteadyTime now);

  std::map<int, Outline> outlines_;
  QSize frameSize_;
  std::deque<std::pair<engine::SteadyTime, long long>> reads_;  // (instant, frames)
  std::deque<std::pair<engine::SteadyTime, long long>> drops_;
  long long framesRead_ = 0;
  long long framesDropped_ = 0;
  std::optional<QString> lastGate_;
  std::deque<LapRecord> laps_;
};
