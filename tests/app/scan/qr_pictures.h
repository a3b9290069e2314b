#pragma once

#include <qrencode.h>

#include <QImage>
#include <QPainter>
#include <QTransform>
#include <QVideoFrame>
#include <cstring>
#include <memory>

namespace scan_test {

/// A QR code of `text` from libqrencode, `module` pixels per module, with a four-module white
/// quiet zone, as 8-bit grey.
inline QImage qrPicture(const QByteArray& text, int module = 8) {
  std::unique_ptr<QRcode, void (*)(QRcode*)> code(
      QRcode_encodeString(text.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1), &QRcode_free);
  if (!code) return {};
  const int quiet = 4;
  const int side = (code->width + 2 * quiet) * module;
  QImage image(side, side, QImage::Format_Grayscale8);
  image.fill(255);
  for (int y = 0; y < code->width; ++y) {
    for (int x = 0; x < code->width; ++x) {
      if (!(code->data[y * code->width + x] & 1)) continue;
      for (int dy = 0; dy < module; ++dy) {
        uchar* row = image.scanLine((y + quiet) * module + dy);
        std::memset(row + (x + quiet) * module, 0, module);
      }
    }
  }
  return image;
}

/// `picture` placed at `at` on a mid-grey `size` canvas, turned by `degrees` about its centre.
inline QImage onCanvas(const QImage& picture, QSize size, QPointF at, double degrees = 0) {
  QImage canvas(size, QImage::Format_RGB32);
  canvas.fill(QColor(120, 120, 120));
  QPainter p(&canvas);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const QPointF centre = at + QPointF(picture.width() / 2.0, picture.height() / 2.0);
  p.translate(centre);
  p.rotate(degrees);
  p.drawImage(QPointF(-picture.width() / 2.0, -picture.height() / 2.0), picture);
  return canvas.convertToFormat(QImage::Format_Grayscale8);
}

/// A box blur of `radius` pixels, run twice (close to a Gaussian), on an 8-bit grey picture.
inline QImage blurred(const QImage& grey, int radius) {
  QImage out = grey.convertToFormat(QImage::Format_Grayscale8);
  const int w = out.width(), h = out.height();
  for (int pass = 0; pass < 4; ++pass) {
    const bool horizontal = pass % 2 == 0;
    const QImage src = out;
    for (int y = 0; y < h; ++y) {
      uchar* dst = out.scanLine(y);
      for (int x = 0; x < w; ++x) {
        int sum = 0, n = 0;
        for (int k = -radius; k <= radius; ++k) {
          const int sx = horizontal ? std::clamp(x + k, 0, w - 1) : x;
          const int sy = horizontal ? y : std::clamp(y + k, 0, h - 1);
          sum += src.constScanLine(sy)[sx];
          ++n;
        }
        dst[x] = uchar(sum / n);
      }
    }
  }
  return out;
}

/// A video frame of `format` whose luma (or colour) carries the grey picture `grey`. Chroma is
/// neutral. Covers the planar, semi-planar and packed YUV layouts and a 32-bit RGB one.
inline QVideoFrame frameOf(const QImage& grey, QVideoFrameFormat::PixelFormat format) {
  const QImage g = grey.convertToFormat(QImage::Format_Grayscale8);
  QVideoFrame frame(QVideoFrameFormat(g.size(), format));
  if (!frame.map(QVideoFrame::WriteOnly)) return {};
  const int w = g.width(), h = g.height();
  using F = QVideoFrameFormat;
  for (int plane = 0; plane < frame.planeCount(); ++plane) {
    uchar* bits = frame.bits(plane);
    const int stride = frame.bytesPerLine(plane);
    const int rows = plane == 0 ? h : (format == F::Format_YUV422P ? h : (h + 1) / 2);
    if (plane > 0) {
      std::memset(bits, 128, std::size_t(stride) * rows);
      continue;
    }
    for (int y = 0; y < h; ++y) {
      const uchar* src = g.constScanLine(y);
      uchar* dst = bits + std::size_t(y) * stride;
      for (int x = 0; x < w; ++x) {
        switch (format) {
          case F::Format_YUYV:
            dst[2 * x] = src[x];
            dst[2 * x + 1] = 128;
            break;
          case F::Format_UYVY:
            dst[2 * x] = 128;
            dst[2 * x + 1] = src[x];
            break;
          case F::Format_BGRA8888:
            dst[4 * x] = dst[4 * x + 1] = dst[4 * x + 2] = src[x];
            dst[4 * x + 3] = 255;
            break;
          default:  // one luma byte per pixel
            dst[x] = src[x];
        }
      }
    }
  }
  frame.unmap();
  return frame;
}

}  // namespace scan_test
