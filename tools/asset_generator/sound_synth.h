#pragma once

#include <utility>
#include <vector>

// A tiny additive synthesiser for the sound effects: tones built from partials under an
// attack/decay envelope, noise bursts and sweeps, mixed into one mono track.
namespace sound_synth {

/// Partials as (frequency ratio, amplitude) pairs.
using Timbre = std::vector<std::pair<double, double>>;

/// A bright struck bell: slightly inharmonic partials.
Timbre bell();
/// A square-ish beep: odd harmonics.
Timbre beep();
/// A brass-like tone: all harmonics, falling gently.
Timbre brass();

struct Envelope {
  double attack_s = 0.005;
  /// Exponential decay time constant after the attack; 0 holds the level.
  double decay_s = 0;
  /// Linear fade at the end of the note.
  double release_s = 0.02;
};

class Track {
 public:
  Track(double seconds, int sampleRate);

  /// Adds a note of `freq` Hz from `start_s` for `length_s`.
  void tone(double start_s, double length_s, double freq, double amplitude, const Timbre& timbre,
            const Envelope& envelope, double vibratoHz = 0);
  /// Adds white noise, high-passed by a first difference when `bright`, under the envelope.
  void noise(double start_s, double length_s, double amplitude, const Envelope& envelope,
             bool bright);
  /// Adds a sine whose frequency glides from `fromHz` to `toHz`.
  void sweep(double start_s, double length_s, double fromHz, double toHz, double amplitude,
             const Envelope& envelope);
  /// Scales the whole track so its loudest sample sits at `peakDb` dBFS.
  void normalise(double peakDb);

  const std::vector<float>& samples() const { return samples_; }
  int sampleRate() const { return rate_; }

 private:
  double level(const Envelope& e, double t, double length) const;

  int rate_;
  std::vector<float> samples_;
};

}  // namespace sound_synth
