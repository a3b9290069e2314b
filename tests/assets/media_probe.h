#pragma once

#include <QSize>
#include <QString>
#include <chrono>

// Opens a file through the application's media stack (Qt Multimedia) and reports what the
// decoder found. Both probes wait on the real decoder in a local event loop, bounded by a
// generous safety limit so a wedged backend fails the test instead of hanging it.

inline constexpr std::chrono::milliseconds kDecoderSafetyLimit{60'000};

struct PlayerProbe {
  bool loaded = false;
  QString error;
  double seconds = 0;
  bool hasAudio = false;
  bool hasVideo = false;
  QSize resolution;
};

struct DecodeProbe {
  bool finished = false;
  QString error;
  double seconds = 0;
  /// Largest absolute sample value, full scale = 1.
  double peak = 0;
};

/// Loads `file` into a QMediaPlayer and waits until it is loaded or fails.
PlayerProbe probeWithPlayer(const QString& file);

/// Decodes the whole of `file` with QAudioDecoder, measuring its length and peak level.
DecodeProbe decodeAudio(const QString& file);
