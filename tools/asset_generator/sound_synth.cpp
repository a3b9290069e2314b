/*
 * Mixes additive tones, noise bursts and frequency glides into one mono float buffer whose length
 * is fixed at construction. Each generator turns seconds into sample indices, shapes its signal
 * with the shared level() envelope and adds it to what is already there, so sounds may overlap.
 * Whatever runs past the end of the buffer is dropped. normalise() scales the finished mix, so it
 * belongs after the last generator call.
 */
#include "asset_generator/sound_synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "asset_generator/paint_kit.h"

namespace sound_synth {

Timbre bell() {
  return {{1.0, 1.0}, {2.0, 0.35}, {2.76, 0.22}, {4.07, 0.12}, {5.4, 0.06}};
}

Timbre beep() {
  return {{1.0, 1.0}, {3.0, 0.28}, {5.0, 0.12}, {7.0, 0.05}};
}

Timbre brass() {
  Timbre t;
  // Amplitudes fall as n^-0.9: about 0.54 for the second harmonic and 0.13 for the tenth.
  for (int n = 1; n <= 10; ++n) t.emplace_back(n, std::pow(n, -0.9));
  return t;
}

Track::Track(double seconds, int sampleRate)
    : rate_(sampleRate), samples_(static_cast<size_t>(std::ceil(seconds * sampleRate)), 0.0f) {}

double Track::level(const Envelope& e, double t, double length) const {
  // Attack, decay and release are factors of one product, so a note shorter than attack plus
  // release never reaches full level. With a 0.005 s attack, t = 0.0025 gives 0.5.
  double v = e.attack_s > 0 ? std::min(1.0, t / e.attack_s) : 1.0;
  if (e.decay_s > 0 && t > e.attack_s) v *= std::exp(-(t - e.attack_s) / e.decay_s);
  const double left = length - t;
  if (e.release_s > 0 && left < e.release_s) v *= std::max(0.0, left / e.release_s);
  return v;
}

void Track::tone(double start_s, double length_s, double freq, double amplitude,
                 const Timbre& timbre, const Envelope& envelope, double vibratoHz) {
  const size_t first = static_cast<size_t>(start_s * rate_);
  const size_t count = static_cast<size_t>(length_s * rate_);
  const double nyquist = rate_ / 2.0;
  // Dividing by the amplitude sum (1.45 for beep) keeps timbres comparable in loudness; the timbre
  // therefore needs at least one partial.
  double norm = 0;
  for (const auto& [ratio, amp] : timbre) norm += amp;
  // Time as the oscillators see it: it runs slightly fast and slow under the vibrato, so every
  // partial bends together and the pitch never drifts.
  double warped = 0;
  for (size_t i = 0; i < count && first + i < samples_.size(); ++i) {
    const double t = static_cast<double>(i) / rate_;
    // A gentle vibrato that sets in after a quarter second, as a held brass note does.
    const double wobble = vibratoHz > 0 ? 0.004 * std::min(1.0, std::max(0.0, t - 0.25) * 4) *
                                              std::sin(2 * std::numbers::pi * vibratoHz * t)
                                        : 0;
    double v = 0;
    for (const auto& [ratio, amp] : timbre) {
      const double f = freq * ratio;
      // A partial at or above half the sample rate would fold back as a false lower pitch: at
      // 44100 Hz, ratio 7 of a 4000 Hz beep is 28000 Hz.
      if (f >= nyquist) continue;
      // Higher partials die away faster, which keeps struck tones from sounding buzzy.
      const double fade = std::exp(-t * (ratio - 1) * 1.5);
      v += amp * fade * std::sin(2 * std::numbers::pi * f * warped);
    }
    warped += (1 + wobble) / rate_;
    samples_[first + i] += static_cast<float>(amplitude * level(envelope, t, length_s) * v / norm);
  }
}

void Track::noise(double start_s, double length_s, double amplitude, const Envelope& envelope,
                  bool bright) {
  paint_kit::Rng rng(static_cast<uint32_t>(start_s * 1000 + length_s * 7919 + 17));
  const size_t first = static_cast<size_t>(start_s * rate_);
  const size_t count = static_cast<size_t>(length_s * rate_);
  double previous = 0;
  for (size_t i = 0; i < count && first + i < samples_.size(); ++i) {
    const double t = static_cast<double>(i) / rate_;
    const double white = rng.range(-1, 1);
    // Neighbouring values differ by up to 2, so halving returns the result to -1..1.
    const double v = bright ? (white - previous) * 0.5 : white;
    previous = white;
    samples_[first + i] += static_cast<float>(amplitude * level(envelope, t, length_s) * v);
  }
}

void Track::sweep(double start_s, double length_s, double fromHz, double toHz, double amplitude,
                  const Envelope& envelope) {
  const size_t first = static_cast<size_t>(start_s * rate_);
  const size_t count = static_cast<size_t>(length_s * rate_);
  double phase = 0;
  for (size_t i = 0; i < count && first + i < samples_.size(); ++i) {
    const double t = static_cast<double>(i) / rate_;
    // The glide covers equal pitch ratios in equal times: 400 to 1600 Hz passes 800 Hz halfway.
    // Both ends must be above zero.
    const double f = fromHz * std::pow(toHz / fromHz, t / length_s);
    // Phase is summed step by step because the frequency changes; computing it as f times t would
    // give the wrong pitch.
    phase += 2 * std::numbers::pi * f / rate_;
    samples_[first + i] +=
        static_cast<float>(amplitude * level(envelope, t, length_s) * std::sin(phase));
  }
}

void Track::normalise(double peakDb) {
  float peak = 0;
  for (float s : samples_) peak = std::max(peak, std::abs(s));
  // A silent track stays as it is, which also avoids dividing by zero.
  if (peak <= 0) return;
  const float gain = static_cast<float>(std::pow(10.0, peakDb / 20.0) / peak);
  for (float& s : samples_) s *= gain;
}

}  // namespace sound_synth
