#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "asset_generator/sound_synth.h"

/// One sound effect: where it goes and how to synthesise it.
struct SoundSpec {
  /// Path relative to the assets folder, e.g. "sounds/btn.mp3".
  QString path;
  std::function<sound_synth::Track()> synth;
};

/// The six effects the camera page plays.
std::vector<SoundSpec> soundCatalog();

/// Synthesises `item`, normalises it and encodes it to MP3 at `file` through ffmpeg.
bool makeSound(const SoundSpec& item, const QString& file, QString* error);
