/*
 * Draws the service's pictures in memory and encodes them as PNG. The seeded painters hash a text
 * and take hues or pattern bits from the result, so the same seed gives the same picture on each
 * run and nothing needs to be stored. Each painter starts from blank, draws with a QPainter of its
 * own and returns the image; drawDrone is shared by the entry, title and default pictures. The
 * functions keep no state between calls.
 */
#include "picture_painter.h"

#include <qrencode.h>

#include <QBuffer>
#include <QLinearGradient>
#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <functional>
#include <memory>

namespace standin {
namespace {

// FNV-1a: a stable spread of seeds into colours and patterns.
uint32_t hashOf(const std::string& text) {
  uint32_t h = 2166136261u;
  // The unsigned product wraps at 32 bits by definition, which the hash relies on. The loop
  // variable is unsigned so that bytes above 127 give the same result whether or not plain char is
  // signed.
  for (unsigned char c : text) h = (h ^ c) * 16777619u;
  return h;
}

QColor seedColour(uint32_t hash, int saturation, int value) {
  // The hash chooses the hue alone; saturation and value come from the caller, which keeps the
  // contrast between two colours under its control.
  return QColor::fromHsv(static_cast<int>(hash % 360), saturation, value);
}

QImage blank(int width, int height, const QColor& fill) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds uninitialised pixels, so it has to be filled before anything is drawn on
  // it.
  image.fill(fill);
  return image;
}

// Draws around `centre` with arms reaching `size` along each axis. The rotors add 0.45 of that, so
// size 70 reaches about 103 pixels from the centre, pen included, and fits a picture 300 high.
// Save and restore leave the caller's pen, brush and transform as they were.
void drawDrone(QPainter& p, QPointF centre, double size, const QColor& colour) {
  p.save();
  p.translate(centre);
  p.setPen(QPen(colour, size * 0.08, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(-size, -size), QPointF(size, size));
  p.drawLine(QPointF(-size, size), QPointF(size, -size));
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(colour, size * 0.05));
  for (const QPointF corner : {QPointF(-1, -1), QPointF(1, -1), QPointF(-1, 1), QPointF(1, 1)}) {
    p.drawEllipse(corner * size, size * 0.45, size * 0.45);
  }
  p.setBrush(colour);
  p.drawRoundedRect(QRectF(-size * 0.3, -size * 0.22, size * 0.6, size * 0.44), 6, 6);
  p.restore();
}

}  // namespace

QImage paintAvatar(const std::string& seed) {
  const uint32_t h = hashOf(seed);
  QImage image = blank(200, 200, seedColour(h, 150, 200));
  QPainter p(&image);
  p.setPen(Qt::NoPen);
  // Shifting the same hash gives the pattern a hue of its own, and the low saturation keeps it
  // pale against the background.
  p.setBrush(seedColour(h >> 9, 60, 250));
  // A 5 × 5 pattern mirrored about the middle column, from 15 bits of the hash.
  const uint32_t bits = hashOf(seed + "#pattern");
  for (int row = 0; row < 5; ++row) {
    for (int col = 0; col < 3; ++col) {
      // Row 1, column 2 reads bit 5. Three columns are enough, since column 0 is repeated at 4 and
      // column 1 at 3; column 2 is its own mirror and is painted twice in place. Five cells of 30
      // leave a margin of 25 on each side.
      if (!((bits >> (row * 3 + col)) & 1u)) continue;
      p.drawRect(25 + col * 30, 25 + row * 30, 30, 30);
      p.drawRect(25 + (4 - col) * 30, 25 + row * 30, 30, 30);
    }
  }
  return image;
}

QImage paintEntryPicture(const std::string& seed) {
  const uint32_t h = hashOf(seed);
  QImage image = blank(400, 300, Qt::black);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 400, 300);
  sky.setColorAt(0, seedColour(h, 120, 230));
  sky.setColorAt(1, seedColour(h >> 7, 200, 90));
  p.fillRect(image.rect(), sky);
  drawDrone(p, QPointF(200, 150), 70, QColor(25, 25, 35));
  return image;
}

QImage paintCompetitionPicture(int id) {
  const uint32_t h = hashOf("competition" + std::to_string(id));
  QImage image = blank(800, 450, Qt::black);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient ground(0, 0, 800, 450);
  ground.setColorAt(0, QColor(0x18, 0x35, 0x77));
  ground.setColorAt(1, seedColour(h, 180, 160));
  p.fillRect(image.rect(), ground);
  for (int i = 0; i < 6; ++i) {
    p.setPen(QPen(QColor(255, 255, 255, 40 + i * 25), 6 + i * 2, Qt::SolidLine, Qt::RoundCap));
    QPainterPath streak;
    // Starts and ends 50 pixels outside the picture, so the round line ends are not seen. Later
    // streaks are wider and less transparent, from alpha 40 to 165.
    streak.moveTo(-50, 380 - i * 45);
    streak.cubicTo(250, 300 - i * 60, 500, 460 - i * 50, 850, 200 - i * 30);
    p.drawPath(streak);
  }
  drawDrone(p, QPointF(600, 140), 55, QColor(255, 255, 255, 230));
  return image;
}

QImage paintDefaultPicture() {
  QImage image = blank(400, 300, QColor(0xE4, 0xE6, 0xEB));
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  drawDrone(p, QPointF(200, 150), 60, QColor(0xA0, 0xA4, 0xAE));
  return image;
}

QImage paintTrack(const QPainterPath& path, const std::vector<double>& gates) {
  constexpr double kScale = 2.0;
  QImage image = blank(650 * kScale, 500 * kScale, QColor(0x12, 0x2B, 0x1E));
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // From here on coordinates are in the design box, and pen widths scale as well: the road of 34
  // becomes 68 pixels wide.
  p.scale(kScale, kScale);
  p.setPen(QPen(QColor(0x3A, 0x3F, 0x47), 34, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(path);
  p.setPen(QPen(QColor(255, 255, 255, 200), 2, Qt::DashLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(path);
  // Gates sit where the given fractions of the lap fall along the path.
  for (size_t i = 0; i < gates.size(); ++i) {
    // Qt accepts fractions from 0 to 1 only, so values outside are pulled to the nearer end of the
    // path.
    const double at = std::clamp(gates[i], 0.0, 1.0);
    const QPointF centre = path.pointAtPercent(at);
    const double angle = path.angleAtPercent(at);
    p.save();
    p.translate(centre);
    // Qt gives path angles counter-clockwise but rotates the painter clockwise, hence the minus.
    // Afterwards x runs along the track and y across it.
    p.rotate(-angle);
    // The bar goes to the first entry by position in the list, whatever its fraction is. Its 8
    // rows of 5 span 40, a little more than the road.
    if (i == 0) {
      // Start/finish: a checkered bar across the track.
      for (int k = 0; k < 8; ++k) {
        p.fillRect(QRectF(k % 2 ? -4 : 0, -20 + k * 5, 4, 5), Qt::white);
        p.fillRect(QRectF(k % 2 ? 0 : -4, -20 + k * 5, 4, 5), Qt::black);
      }
    } else {
      p.setPen(QPen(QColor(0xFE, 0xA2, 0x07), 4, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(0, -22), QPointF(0, 22));
    }
    p.restore();
  }
  return image;
}

QImage paintQrCode(const std::string& text) {
  // Version 0 lets the library choose the smallest symbol that holds the text, and the last
  // argument keeps upper and lower case apart. The library allocates the result, so the pointer
  // carries QRcode_free as its deleter.
  std::unique_ptr<QRcode, std::function<void(QRcode*)>> code(
      QRcode_encodeString(text.c_str(), 0, QR_ECLEVEL_M, QR_MODE_8, 1), QRcode_free);
  if (!code) return {};
  constexpr int kModule = 8;
  constexpr int kQuiet = 4;
  // The smallest symbol has 21 modules: (21 + 8) * 8 gives 232 pixels a side.
  const int side = (code->width + 2 * kQuiet) * kModule;
  QImage image = blank(side, side, Qt::white);
  QPainter p(&image);
  for (int y = 0; y < code->width; ++y) {
    for (int x = 0; x < code->width; ++x) {
      // The lowest bit of each byte says whether the module is dark; the other bits describe its
      // role and are ignored.
      if (code->data[y * code->width + x] & 1) {
        p.fillRect((x + kQuiet) * kModule, (y + kQuiet) * kModule, kModule, kModule, Qt::black);
      }
    }
  }
  return image;
}

std::string pngBytes(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // Light compression: pictures are made on request, and speed matters more than size here.
  image.save(&buffer, "PNG", 70);
  return bytes.toStdString();
}

}  // namespace standin
