#include "asset_generator/sound_maker.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>

#include "asset_generator/ffmpeg_pipe.h"

namespace {

using sound_synth::Envelope;
using sound_synth::Track;

constexpr int kRate = 44100;
// Every effect peaks at the same level, so none jumps out of the mix.
constexpr double kPeakDb = -1.0;

double note(int semitonesFromA4) {
  return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0);
}

// A short, dry tick: a bright noise transient over a high blip and a soft low body.
Track buttonClick() {
  Track t(0.15, kRate);
  t.noise(0, 0.012, 0.6, {0.0005, 0.003, 0.004}, true);
  t.tone(0, 0.09, 2400, 0.55, sound_synth::bell(), {0.001, 0.014, 0.02});
  t.tone(0, 0.12, 190, 0.7, {{1.0, 1.0}}, {0.002, 0.025, 0.03});
  return t;
}

// A single clear ping for each counted gate.
Track gatePing() {
  Track t(0.45, kRate);
  t.tone(0, 0.45, note(22), 1.0, sound_synth::bell(), {0.002, 0.11, 0.08});
  return t;
}

// The first start-gate passage: two rising struck notes, longer and warmer than the ping.
Track firstGateChime() {
  Track t(0.9, kRate);
  t.tone(0, 0.9, note(19), 0.85, sound_synth::bell(), {0.002, 0.22, 0.15});
  t.tone(0.12, 0.78, note(26), 1.0, sound_synth::bell(), {0.002, 0.25, 0.15});
  return t;
}

// Three beeps a second apart and a long, higher "go" on the fourth second, in step with the
// countdown pictures.
Track startCountdown() {
  Track t(4.0, kRate);
  for (int i = 0; i < 3; ++i)
    t.tone(i * 1.0, 0.2, note(12), 0.8, sound_synth::beep(), {0.003, 0, 0.03});
  t.tone(3.0, 0.95, note(24), 0.8, sound_synth::beep(), {0.003, 0.9, 0.25});
  t.tone(3.0, 0.95, note(12), 0.45, sound_synth::beep(), {0.003, 0.9, 0.25});
  return t;
}

// The lap target reached: a rising brass call ending on a held, shimmering chord.
Track lapFanfare() {
  Track t(2.4, kRate);
  const auto brass = sound_synth::brass();
  const int call[] = {-2, 3, 7};  // G4, C5, E5
  for (int i = 0; i < 3; ++i) t.tone(i * 0.16, 0.17, note(call[i]), 0.7, brass, {0.02, 0, 0.04});
  const Envelope held{0.03, 1.1, 0.5};
  t.tone(0.48, 1.9, note(10), 0.75, brass, held, 5.5);  // G5
  t.tone(0.48, 1.9, note(7), 0.45, brass, held, 5.0);   // E5
  t.tone(0.48, 1.9, note(3), 0.4, brass, held, 4.5);    // C5
  t.tone(0.48, 1.6, note(34), 0.25, sound_synth::bell(), {0.002, 0.4, 0.3});
  return t;
}

// The end of a race: a short whoosh rising into one struck chord that rings out.
Track finishSting() {
  Track t(1.6, kRate);
  t.noise(0, 0.36, 0.35, {0.3, 0, 0.03}, true);
  t.sweep(0, 0.36, 300, 1400, 0.25, {0.3, 0, 0.03});
  const Envelope ring{0.004, 0.45, 0.3};
  const int chord[] = {-9, -5, -2, 3};  // C4 E4 G4 C5
  for (int n : chord) t.tone(0.34, 1.26, note(n), 0.5, sound_synth::brass(), ring);
  t.tone(0.34, 1.26, note(15), 0.3, sound_synth::bell(), ring);
  return t;
}

}  // namespace

std::vector<SoundSpec> soundCatalog() {
  return {
      {QStringLiteral("sounds/btn.mp3"), buttonClick},
      {QStringLiteral("sounds/MarkerSound.mp3"), gatePing},
      {QStringLiteral("sounds/FristMarkerSound.mp3"), firstGateChime},
      {QStringLiteral("sounds/start.mp3"), startCountdown},
      {QStringLiteral("sounds/CompleteSound.mp3"), lapFanfare},
      {QStringLiteral("sounds/finish.mp3"), finishSting},
  };
}

bool makeSound(const SoundSpec& item, const QString& file, QString* error) {
  Track track = item.synth();
  track.normalise(kPeakDb);
  const auto& samples = track.samples();
  QDir().mkpath(QFileInfo(file).absolutePath());
  bool sent = false;
  return runFfmpeg(
      {QStringLiteral("-f"), QStringLiteral("f32le"), QStringLiteral("-ar"),
       QString::number(track.sampleRate()), QStringLiteral("-ac"), QStringLiteral("1"),
       QStringLiteral("-i"), QStringLiteral("-"), QStringLiteral("-c:a"),
       QStringLiteral("libmp3lame"), QStringLiteral("-b:a"), QStringLiteral("128k"),
       QStringLiteral("-map_metadata"), QStringLiteral("-1"), QStringLiteral("-fflags"),
       QStringLiteral("+bitexact"), QStringLiteral("-id3v2_version"), QStringLiteral("0"), file},
      [&](QByteArray& chunk) {
        if (sent) return false;
        chunk = QByteArray(reinterpret_cast<const char*>(samples.data()),
                           static_cast<qsizetype>(samples.size() * sizeof(float)));
        sent = true;
        return true;
      },
      error);
}
