/*
 * Runs a file through Qt Multimedia and turns its asynchronous signals into a plain result struct.
 * Each probe connects handlers that fill in the result and quit a local event loop, starts the
 * work, then blocks in that loop until success, an error or the time limit. Failure is reported in
 * the result rather than thrown, so callers check `loaded` or `finished` before trusting the other
 * fields.
 */
#include "media_probe.h"

#include <QAudioBuffer>
#include <QAudioDecoder>
#include <QAudioOutput>
#include <QEventLoop>
#include <QMediaMetaData>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cmath>

PlayerProbe probeWithPlayer(const QString& file) {
  PlayerProbe probe;
  QMediaPlayer player;
  // As in the application, sound goes to an audio output; without one the backend leaves the
  // audio stream unconnected and fails.
  QAudioOutput output;
  player.setAudioOutput(&output);
  // Declared after the player so that it is destroyed first; as the context object of every
  // connection it takes the handlers with it before the player is torn down.
  QEventLoop loop;
  // The backend may report the length only after the media is loaded, so wait for both.
  auto settled = [&] {
    const auto status = player.mediaStatus();
    return status == QMediaPlayer::InvalidMedia ||
           (status == QMediaPlayer::LoadedMedia && player.duration() > 0);
  };
  QObject::connect(&player, &QMediaPlayer::mediaStatusChanged, &loop, [&] {
    if (settled()) loop.quit();
  });
  QObject::connect(&player, &QMediaPlayer::durationChanged, &loop, [&] {
    if (settled()) loop.quit();
  });
  QObject::connect(&player, &QMediaPlayer::errorOccurred, &loop,
                   [&](QMediaPlayer::Error, const QString& text) {
                     // Never left empty, because `loaded` below treats an empty error as success.
                     probe.error = text.isEmpty() ? QStringLiteral("media error") : text;
                     loop.quit();
                   });
  QTimer::singleShot(kDecoderSafetyLimit, &loop, [&] {
    probe.error = QStringLiteral("no answer from the media backend");
    loop.quit();
  });
  player.setSource(QUrl::fromLocalFile(file));
  // The state may already be final once the source is set; a quit sent before exec has no effect,
  // so waiting then could last until the time limit.
  if (!settled()) loop.exec();
  probe.loaded = player.mediaStatus() == QMediaPlayer::LoadedMedia && probe.error.isEmpty();
  // The player reports milliseconds.
  probe.seconds = player.duration() / 1000.0;
  probe.hasAudio = player.hasAudio();
  probe.hasVideo = player.hasVideo();
  probe.resolution = player.metaData().value(QMediaMetaData::Resolution).toSize();
  return probe;
}

namespace {

// Scales each format by its negative full scale, so Int16 -32768 gives exactly 1.0 and 32767 just
// under it. An unhandled format yields 0, which reads as silence.
double bufferPeak(const QAudioBuffer& buffer) {
  const QAudioFormat format = buffer.format();
  const int samples = buffer.sampleCount();
  double peak = 0;
  switch (format.sampleFormat()) {
    case QAudioFormat::Float: {
      const float* data = buffer.constData<float>();
      for (int i = 0; i < samples; ++i)
        peak = std::max(peak, static_cast<double>(std::abs(data[i])));
      break;
    }
    case QAudioFormat::Int16: {
      const qint16* data = buffer.constData<qint16>();
      for (int i = 0; i < samples; ++i) peak = std::max(peak, std::abs(data[i]) / 32768.0);
      break;
    }
    case QAudioFormat::Int32: {
      const qint32* data = buffer.constData<qint32>();
      for (int i = 0; i < samples; ++i)
        peak = std::max(peak, std::abs(static_cast<double>(data[i])) / 2147483648.0);
      break;
    }
    case QAudioFormat::UInt8: {
      const quint8* data = buffer.constData<quint8>();
      // Unsigned samples rest at 128, so 0 gives 1.0 and 128 gives 0.
      for (int i = 0; i < samples; ++i) peak = std::max(peak, std::abs(data[i] - 128.0) / 128.0);
      break;
    }
    default:
      break;
  }
  return peak;
}

}  // namespace

DecodeProbe decodeAudio(const QString& file) {
  DecodeProbe probe;
  QAudioDecoder decoder;
  QEventLoop loop;
  qint64 frames = 0;
  int rate = 0;
  QObject::connect(&decoder, &QAudioDecoder::bufferReady, &loop, [&] {
    const QAudioBuffer buffer = decoder.read();
    if (!buffer.isValid()) return;
    // A frame holds one sample per channel, so counting frames keeps the length independent of the
    // channel count.
    frames += buffer.frameCount();
    rate = buffer.format().sampleRate();
    probe.peak = std::max(probe.peak, bufferPeak(buffer));
  });
  QObject::connect(&decoder, &QAudioDecoder::finished, &loop, [&] {
    probe.finished = true;
    loop.quit();
  });
  QObject::connect(&decoder, qOverload<QAudioDecoder::Error>(&QAudioDecoder::error), &loop,
                   [&](QAudioDecoder::Error) {
                     probe.error = decoder.errorString();
                     loop.quit();
                   });
  QTimer::singleShot(kDecoderSafetyLimit, &loop, [&] {
    probe.error = QStringLiteral("no answer from the audio decoder");
    loop.quit();
  });
  // Ask for one plain sample format so the peak can be read whatever the stream holds.
  QAudioFormat format;
  format.setSampleFormat(QAudioFormat::Int16);
  format.setSampleRate(44100);
  format.setChannelCount(1);
  decoder.setAudioFormat(format);
  decoder.setSource(QUrl::fromLocalFile(file));
  decoder.start();
  loop.exec();
  // For example 22050 frames at 44100 Hz give 0.5 s. With no valid buffer the rate stays 0 and the
  // length keeps its default of 0.
  if (rate > 0) probe.seconds = static_cast<double>(frames) / rate;
  return probe;
}
