/*
 * Runs one ffmpeg process per call and pulls its standard input from a callback, so callers can
 * produce data a chunk at a time. The call blocks until ffmpeg has exited, and only a normal exit
 * with code 0 counts as success.
 */
#include "asset_generator/ffmpeg_pipe.h"

#include <QProcess>

bool runFfmpeg(const QStringList& arguments, const std::function<bool(QByteArray&)>& next,
               QString* error) {
  QProcess ffmpeg;
  ffmpeg.setProcessChannelMode(QProcess::SeparateChannels);
  ffmpeg.start(QStringLiteral("ffmpeg"),
               QStringList{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                           QStringLiteral("error"), QStringLiteral("-y")} +
                   arguments);
  if (!ffmpeg.waitForStarted()) {
    if (error) *error = QStringLiteral("cannot start ffmpeg: ") + ffmpeg.errorString();
    return false;
  }
  QByteArray chunk;
  while (next(chunk)) {
    ffmpeg.write(chunk);
    // Keep at most one chunk queued, so a long clip never sits in memory whole.
    while (ffmpeg.bytesToWrite() > 0 && ffmpeg.state() == QProcess::Running)
      ffmpeg.waitForBytesWritten(-1);
    // Once ffmpeg has stopped, asking for more chunks is pointless; the exit check below decides
    // the result.
    if (ffmpeg.state() != QProcess::Running) break;
  }
  // Signals end of input; ffmpeg reading from the pipe would otherwise keep waiting for more.
  ffmpeg.closeWriteChannel();
  ffmpeg.waitForFinished(-1);
  if (ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0) return true;
  if (error)
    *error = QStringLiteral("ffmpeg failed (%1): %2")
                 .arg(ffmpeg.exitCode())
                 .arg(QString::fromUtf8(ffmpeg.readAllStandardError()).trimmed());
  return false;
}
