/*
 * Renders each catalogued scene frame by frame into one reused image and streams the raw pixels to
 * ffmpeg, which encodes them as H.264. A scene is built once for a clip at the fixed frame size,
 * then asked to paint itself at successive times. The encoder side drives the loop: it calls back
 * for one frame at a time until told there are no more.
 */
#include "asset_generator/clip_maker.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <cmath>

#include "asset_generator/clip_scenes.h"
#include "asset_generator/ffmpeg_pipe.h"
#include "asset_generator/paint_kit.h"

namespace {

// Size and rate feed both the painting and the ffmpeg arguments, so the two cannot drift apart.
// Width and height must stay even for yuv420p.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kFps = 30;

}  // namespace

std::vector<ClipSpec> clipCatalog() {
  return {
      {QStringLiteral("videos/logo.mov"), 7.0, makeLogoReveal},
      {QStringLiteral("videos/logo2.mov"), 3.6, makeLogoSting},
      {QStringLiteral("videos/cutTo1.mov"), 7.0, makeSlashWipe},
      {QStringLiteral("videos/cutTo2.mov"), 7.0, makeLaneStreaks},
      {QStringLiteral("videos/cutTo3.mov"), 7.0, makeGateTunnel},
  };
}

bool makeClip(const ClipSpec& item, const QString& file, QString* error) {
  const QSizeF size(kWidth, kHeight);
  std::unique_ptr<ClipScene> scene = item.make(size);
  // Rounding keeps a product that lands just under a whole number from losing a frame; 3.6 seconds
  // gives 108 frames and 7 seconds gives 210.
  const int frames = static_cast<int>(std::lround(item.seconds * kFps));
  // ffmpeg does not create missing folders itself.
  QDir().mkpath(QFileInfo(file).absolutePath());
  // On little-endian machines RGB32 lies in memory as blue, green, red, alpha, which matches the
  // bgra input format. Rows are 7680 bytes with no padding, as raw video requires.
  QImage frame(kWidth, kHeight, QImage::Format_RGB32);
  int index = 0;
  // Raw video has no header, so format, size and rate must come before the input; the second pixel
  // format applies to the output.
  return runFfmpeg(
      {QStringLiteral("-f"),         QStringLiteral("rawvideo"),
       QStringLiteral("-pix_fmt"),   QStringLiteral("bgra"),
       QStringLiteral("-s"),         QStringLiteral("%1x%2").arg(kWidth).arg(kHeight),
       QStringLiteral("-r"),         QString::number(kFps),
       QStringLiteral("-i"),         QStringLiteral("-"),
       QStringLiteral("-an"),        QStringLiteral("-c:v"),
       QStringLiteral("libx264"),    QStringLiteral("-preset"),
       QStringLiteral("slow"),       QStringLiteral("-tune"),
       QStringLiteral("animation"),  QStringLiteral("-crf"),
       QStringLiteral("20"),         QStringLiteral("-pix_fmt"),
       QStringLiteral("yuv420p"),    QStringLiteral("-movflags"),
       QStringLiteral("+faststart"), QStringLiteral("-map_metadata"),
       QStringLiteral("-1"),         QStringLiteral("-fflags"),
       QStringLiteral("+bitexact"),  file},
      [&](QByteArray& chunk) {
        if (index >= frames) return false;
        // The image still holds the previous frame, so it is cleared first.
        frame.fill(Qt::black);
        {
          // The inner scope ends the painter before the pixels are read.
          QPainter painter(&frame);
          paint_kit::prepare(painter);
          // Time comes from the index, not from a running sum, so no error builds up; a 7 second
          // clip ends at 209/30, about 6.97.
          scene->paint(painter, size, static_cast<double>(index) / kFps);
        }
        ++index;
        // The frame's bytes go out before the next paint reuses the buffer.
        chunk = QByteArray(reinterpret_cast<const char*>(frame.constBits()),
                           static_cast<qsizetype>(frame.sizeInBytes()));
        return true;
      },
      error);
}
